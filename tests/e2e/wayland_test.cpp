// End to end on a Wayland desktop: the viewer as an X client of XWayland under a headless
// compositor of the cases' own, its window found, driven, resized, hidden and closed through the
// compositor, with input from the seat's own devices, and its pixels read through the compositor.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>
#include <sys/wait.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "viewer_fixture.h"
#include "wayland_session.h"

namespace e2e {
namespace {

class UnderWaylandCompositor : public ::testing::Test {
public:
    WaylandSession& desktop() { return *session; }
    // The window shows, or does not, by the deadline.
    bool waitUntilVisible(bool visible)
    {
        return waitUntil(
            [&] {
                const auto now = session->view(view.id);
                if (now) {
                    view = *now;
                }
                return now && now->visible == visible;
            },
            5s);
    }
    View view;

protected:
    // One compositor for the suite: each case starts a viewer of its own under it.
    static void SetUpTestSuite() { session = std::make_unique<WaylandSession>(); }
    static void TearDownTestSuite() { session.reset(); }

    void SetUp() override
    {
        ASSERT_EQ(session->problem(), "");
        // The window of the case before goes once its connection has been read to its end.
        ASSERT_TRUE(session->waitUntilNoView(viewerTitle, 10s))
            << "a window titled \"" << viewerTitle << "\" is still there from before";
        viewer =
            std::make_unique<Process>(Launch{target().command, session->xDisplay(), {}, {}, {}});
        const auto found = session->waitForView(viewerTitle, viewer->pid(), target().startUp());
        if (!found) {
            FAIL() << "no window titled \"" << viewerTitle
                   << "\" appeared: " << viewer->standardError();
        }
        view = *found;
        ASSERT_TRUE(waitForPicture(
            grab(), [](const Screenshot& s) { return failures(s, straightLit).empty(); }, first))
            << "first frame:\n"
            << failures(first, straightLit) << keep(first, "first");
    }

    void TearDown() override
    {
        if (!viewer) {
            return;
        }
        EXPECT_EQ(viewer->standardOutput(), "") << "the viewer wrote to standard output";
        EXPECT_EQ(viewer->standardError(), "") << "the viewer wrote to standard error";
    }

    // The window as it shows now, where the compositor has it now.
    Grab grab()
    {
        return [this] {
            if (const auto now = session->view(view.id)) {
                view = *now;
            }
            return session->grab(view);
        };
    }
    Screenshot roundTripThroughEnter(const Probe& lighted = {"top right block", 2.0, 2.0,
                                                             Expect::Lit})
    {
        const auto enter = [this] { desktop().tapKey(KEY_ENTER); };
        return e2e::roundTripThroughEnter(grab(), enter, lighted);
    }

    static std::unique_ptr<WaylandSession> session;
    std::unique_ptr<Process> viewer;
    Screenshot first;
};

std::unique_ptr<WaylandSession> UnderWaylandCompositor::session;

// Its place is the compositor's; its title and size are the program's own.
TEST_F(UnderWaylandCompositor, ShowsTheTitledWindowAtItsOwnSize)
{
    EXPECT_EQ(view.width, 250);
    EXPECT_EQ(view.height, 250);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(first.width, 250);
    EXPECT_EQ(first.height, 250);
}

TEST_F(UnderWaylandCompositor, DragRightTurnsAboutTheVerticalAxisAndCarriesOn)
{
    desktop().drag(view, BTN_LEFT, 60, 200, 105, 200);
    expectPicture(grab(), turnedAboutY, "turned 45");
    desktop().drag(view, BTN_LEFT, 30, 100, 75, 100);
    expectPicture(grab(), straightLit, "turned 90");
    desktop().drag(view, BTN_LEFT, 200, 30, 110, 30);
    expectSamePicture(grab(), first, "turned back");
}

TEST_F(UnderWaylandCompositor, DragDownTurnsAboutTheHorizontalAxis)
{
    desktop().drag(view, BTN_LEFT, 200, 60, 200, 105);
    expectPicture(grab(), turnedAboutX, "turned down 45");
    desktop().drag(view, BTN_LEFT, 100, 150, 100, 105);
    expectSamePicture(grab(), first, "turned back up");
}

TEST_F(UnderWaylandCompositor, DragsTurnByTheirDirectionInTheirOrder)
{
    expectDragsTurnByDirectionAndOrder(grab(), [this](int x0, int y0, int x1, int y1) {
        desktop().drag(view, BTN_LEFT, x0, y0, x1, y1);
    });
}

TEST_F(UnderWaylandCompositor, EnterDrawsTheModelFlatAndAgainRestoresTheShading)
{
    desktop().tapKey(KEY_ENTER);
    const Screenshot flatShot = expectPicture(grab(),
                                              {{"top right block", 2.0, 2.0, Expect::Flat},
                                               {"rod edge", 0.0, 2.2, Expect::Flat},
                                               {"hollow centre", 0.0, 0.0, Expect::Background}},
                                              "flat");
    for (const Rgb& p : flatShot.pixels) {
        ASSERT_TRUE(near(p, background) || near(p, flat))
            << describe(p) << " is neither background nor flat colour; " << keep(flatShot, "flat");
    }
    desktop().tapKey(KEY_ENTER);
    expectSamePicture(grab(), first, "lit again");
}

TEST_F(UnderWaylandCompositor, OtherKeysChangeNothing)
{
    for (const int key : {KEY_SPACE, KEY_A, KEY_Z, KEY_1, KEY_TAB, KEY_BACKSPACE, KEY_DELETE,
                          KEY_LEFT, KEY_UP, KEY_HOME, KEY_F1, KEY_F12}) {
        desktop().tapKey(key);
    }
    roundTripThroughEnter();
    expectSamePicture(grab(), first, "after other keys");
    EXPECT_FALSE(viewer->waitForExit(0s).has_value()) << "a key that does nothing ended it";
}

class ResizedByTheCompositor : public UnderWaylandCompositor,
                               public ::testing::WithParamInterface<WindowSize> {};

TEST_P(ResizedByTheCompositor, KeepsTheBlocksSquare)
{
    ASSERT_TRUE(desktop().command(view, "resize set " + std::to_string(GetParam().width) + " " +
                                            std::to_string(GetParam().height)));
    const Screenshot shot = expectPicture(grab(), squareBlocks, "resized");
    EXPECT_EQ(shot.width, GetParam().width);
    EXPECT_EQ(shot.height, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizedByTheCompositor, ::testing::ValuesIn(resizedSizes),
                         sizeName);

TEST_F(UnderWaylandCompositor, ClosedByTheCompositorEndsWithStatusZero)
{
    ASSERT_TRUE(desktop().command(view, "kill"));
    expectExitWithStatusZero(*viewer, "the compositor closed the window");
}

TEST_F(UnderWaylandCompositor, EscapeEndsWithStatusZero)
{
    desktop().tapKey(KEY_ESC);
    expectExitWithStatusZero(*viewer, "Escape");
}

// A drag cut short: the window hidden with the button held, or the pointer itself gone.
struct CutShort {
    const char* name;
    std::function<void(UnderWaylandCompositor&)> cut;
};

void PrintTo(const CutShort& c, std::ostream* os)
{
    *os << c.name;
}

class DragCutShort : public UnderWaylandCompositor,
                     public ::testing::WithParamInterface<CutShort> {};

// A left drag of 45 pixels is cut short and its button's release never reaches the window; then
// a right drag must leave the picture as the left drag left it (no drag latched on), and a new
// left drag goes on from there as usual.
TEST_P(DragCutShort, LeavesNoDragLatchedOn)
{
    desktop().movePointer(view, 62, 200);
    desktop().movePointer(view, 60, 200);
    desktop().pressButton(BTN_LEFT);
    desktop().moveInSteps(view, 60, 200, 105, 200);
    roundTripThroughEnter(turnedMiddle);
    const Screenshot turned = expectPicture(grab(), turnedAboutY, "turned 45");
    GetParam().cut(*this);
    if (HasFatalFailure()) {
        return;
    }
    desktop().drag(view, BTN_RIGHT, 60, 100, 160, 150);
    roundTripThroughEnter(turnedMiddle);
    expectSamePicture(grab(), turned, "after a right drag");
    desktop().drag(view, BTN_LEFT, 30, 100, 75, 100);
    expectPicture(grab(), straightLit, "turned 90");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DragCutShort,
    ::testing::Values(
        // To the compositor's scratchpad, released there, and shown again.
        CutShort{"WindowHidden",
                 [](UnderWaylandCompositor& c) {
                     ASSERT_TRUE(c.desktop().command(c.view, "move scratchpad"));
                     ASSERT_TRUE(c.waitUntilVisible(false)) << "the window was not hidden";
                     c.desktop().releaseButton(BTN_LEFT);
                     ASSERT_TRUE(c.desktop().command(c.view, "scratchpad show"));
                     ASSERT_TRUE(c.waitUntilVisible(true)) << "the window was not shown again";
                 }},
        // Unplugged with the button held; another pointer comes.
        CutShort{"PointerGone", [](UnderWaylandCompositor& c) { c.desktop().unplugPointer(); }}),
    [](const ::testing::TestParamInfo<CutShort>& tested) {
        return std::string(tested.param.name);
    });

TEST_F(UnderWaylandCompositor, IdleDrawsNoFrameAndSpendsNoCpu)
{
    XSession x(session->xDisplay());
    const Window window = x.waitForWindow(viewerTitle, 5s);
    ASSERT_NE(window, 0U) << "XWayland has no window titled \"" << viewerTitle << "\"";
    FrameCounter frames(x.display(), window);
    ASSERT_TRUE(frames.available()) << "XWayland has no DAMAGE extension";
    expectIdleAfterEnter(frames, *viewer, grab(), [this] { desktop().tapKey(KEY_ENTER); });
}

}  // namespace
}  // namespace e2e
