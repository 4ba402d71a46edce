// End to end under a real window manager (openbox), on an X server of the cases' own: the frame
// the manager puts around the window, input through it, and its close and minimise commands.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "viewer_fixture.h"

namespace e2e {
namespace {

class UnderWindowManager : public ViewerTest {
protected:
    // One server and one manager for the suite: each case starts a viewer of its own under them.
    static void SetUpTestSuite()
    {
        server = std::make_unique<XServer>();
        if (server->name().empty()) {
            problem = server->problem();
            return;
        }
        display = server->name();
        // The system's own configuration, not whatever the user running the tests has made.
        manager = std::make_unique<Process>(systemProgram(
            {"openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"}, display));
        XSession probe(display);
        if (!probe.waitForWindowManagerToFrame(60s)) {
            const auto status = manager->waitForExit(0s);
            problem = "openbox did not start managing windows (" +
                      (status ? "it ended, wait status " + std::to_string(*status)
                              : std::string("it is still running")) +
                      "): " + manager->standardError();
        }
    }

    static void TearDownTestSuite()
    {
        manager.reset();
        server.reset();
    }

    void SetUp() override
    {
        ASSERT_EQ(problem, "");
        ViewerTest::SetUp();
    }

    std::optional<std::string> displayName() override { return display; }

    static std::unique_ptr<XServer> server;
    static std::unique_ptr<Process> manager;
    static std::string display;
    static std::string problem;
};

std::unique_ptr<XServer> UnderWindowManager::server;
std::unique_ptr<Process> UnderWindowManager::manager;
std::string UnderWindowManager::display;
std::string UnderWindowManager::problem;

TEST_F(UnderWindowManager, FramesTheTitledWindowWithTheFrameAtItsPlace)
{
    EXPECT_EQ(x().windowManagerName(), "Openbox");
    EXPECT_EQ(x().title(window), viewerTitle);
    const Window frame = x().frame(window);
    EXPECT_NE(frame, window) << "the manager put no frame around the window";
    const XWindowAttributes outer = x().geometry(frame);
    const XWindowAttributes client = x().geometry(window);
    if (target().managerFrameAtRequestedPlace()) {
        EXPECT_EQ(outer.x, 50);
        EXPECT_EQ(outer.y, 50);
    } else {
        expectPlacedAt(window, 50, 50);
    }
    EXPECT_EQ(client.width, 250);
    EXPECT_EQ(client.height, 250);
    EXPECT_GT(client.y, outer.y) << "the client area is not below the frame's title bar";
}

TEST_F(UnderWindowManager, DragAndEnterWorkThroughTheManager)
{
    x().drag(window, Button1, 60, 200, 105, 200);
    roundTripThroughEnter(turnedMiddle);
    expectPicture(turnedAboutY, "turned 45");
}

TEST_F(UnderWindowManager, ClosingThroughTheManagerEndsWithStatusZero)
{
    x().closeThroughWindowManager(window);
    expectExitWithStatusZero("the manager closed the window");
}

// Minimised mid-drag, the window never sees the button's release; the drag must end with it.
TEST_F(UnderWindowManager, MinimisingMidDragEndsTheDrag)
{
    expectHidingMidDragEndsTheDrag([this] { x().iconify(window); },
                                   [this] { x().activate(window); });
}

}  // namespace
}  // namespace e2e
