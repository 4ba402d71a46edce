// End to end: the built viewer in a real window on the test display, driven with real X input.
#include <gtest/gtest.h>

#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "x_session.h"

namespace e2e {
namespace {

const std::string& title = viewerTitle;

enum class Expect { Background, Lit, Flat, Model };

struct Probe {
    const char* what;
    double x, y;  // model units in the plane z = 0
    Expect expect;
};

std::string failures(const Screenshot& shot, const std::vector<Probe>& probes)
{
    std::string text;
    for (const Probe& p : probes) {
        const Pixel at = pixelOf(shot, p.x, p.y);
        if (at.x < 0 || at.y < 0 || at.x >= shot.width || at.y >= shot.height) {
            text += std::string(p.what) + ": outside the window\n";
            continue;
        }
        const Rgb seen = shot.at(at.x, at.y);
        bool ok = false;
        std::string expected;
        switch (p.expect) {
        case Expect::Background:
            ok = near(seen, background);
            expected = describe(background) + " (background)";
            break;
        case Expect::Lit:
            ok = near(seen, lit);
            expected = describe(lit) + " (a face lit squarely)";
            break;
        case Expect::Flat:
            ok = near(seen, flat);
            expected = describe(flat) + " (flat model colour)";
            break;
        case Expect::Model:
            ok = !near(seen, background);
            expected = "anything but the background";
            break;
        }
        if (!ok) {
            text += std::string(p.what) + " at pixel (" + std::to_string(at.x) + ", " +
                    std::to_string(at.y) + "): expected " + expected + ", saw " + describe(seen) +
                    "\n";
        }
    }
    return text;
}

// The frame as it first appears: seen straight along its Z axis, a square outline.
const std::vector<Probe> straightLit = {
    {"top left corner of the window", -4.4, 4.4, Expect::Background},
    {"hollow centre", 0.0, 0.0, Expect::Background},
    {"inside the outline", 1.0, -1.0, Expect::Background},
    {"right of the frame", 3.2, 2.0, Expect::Background},
    {"above the frame", 0.0, 3.2, Expect::Background},
    {"top right block", 2.0, 2.0, Expect::Lit},
    {"top left block", -2.0, 2.0, Expect::Lit},
    {"bottom left block", -2.0, -2.0, Expect::Lit},
    {"bottom right block", 2.0, -2.0, Expect::Lit},
    {"top rod", 0.0, 2.0, Expect::Model},
    {"left rod", -2.0, 0.0, Expect::Model},
    {"bottom rod", 0.5, -2.0, Expect::Model},
    {"right rod", 2.0, -0.5, Expect::Model},
};

// Turned 45 degrees about the vertical axis: upright rods at x = 0 and +-2.83, blocks' corners
// reaching out to 3.54.
const std::vector<Probe> turnedAboutY = {
    {"front and back upright rods, in the middle", 0.0, 0.0, Expect::Model},
    {"right upright rod", 2.83, 0.0, Expect::Model},
    {"right block's outer corner", 3.2, 2.0, Expect::Model},
    {"between middle and right rods", 1.4, 0.0, Expect::Background},
    {"right of the right rod", 3.5, 0.0, Expect::Background},
    {"above the right block's corner", 3.2, 3.0, Expect::Background},
};

// Turned 45 degrees about the horizontal axis: the same picture on its side.
const std::vector<Probe> turnedAboutX = {
    {"front and back level rods, in the middle", 0.0, 0.0, Expect::Model},
    {"top level rod", 0.0, 2.83, Expect::Model},
    {"top block's outer corner", 2.0, 3.2, Expect::Model},
    {"between middle and top rods", 0.0, 1.4, Expect::Background},
    {"right of the top block", 3.2, 2.0, Expect::Background},
};

// Each block's top and inner edges where the aspect-correct projection puts them.
const std::vector<Probe> squareBlocks = {
    {"top right block", 2.0, 2.0, Expect::Lit},
    {"just inside its top edge", 1.8, 2.4, Expect::Lit},
    {"just above its top edge", 1.8, 2.6, Expect::Background},
    {"just inside its inner edge", 1.6, 2.4, Expect::Lit},
    {"just beyond its inner edge", 1.4, 2.4, Expect::Background},
    {"bottom left block", -2.0, -2.0, Expect::Lit},
    {"just inside its bottom edge", -1.8, -2.4, Expect::Lit},
    {"just below its bottom edge", -1.8, -2.6, Expect::Background},
    {"hollow centre", 0.0, 0.0, Expect::Background},
    {"top rod", 0.0, 2.0, Expect::Model},
};

int differingPixels(const Screenshot& a, const Screenshot& b)
{
    if (a.width != b.width || a.height != b.height) {
        return a.width * a.height + 1;
    }
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        count += near(a.pixels[i], b.pixels[i]) ? 0 : 1;
    }
    return count;
}

std::string artifactPath(const std::string& what)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + "-" + what;
    std::replace(name.begin(), name.end(), '/', '_');
    return std::string(E2E_ARTIFACT_DIR) + "/" + name + ".png";
}

std::string keep(const Screenshot& shot, const std::string& what)
{
    const std::string path = artifactPath(what);
    return writePng(shot, path) ? "screenshot kept at " + path : "screenshot could not be kept";
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer = std::make_unique<Process>(std::vector<std::string>{VIEWER_PATH},
                                           std::string(std::getenv("DISPLAY")));
        window = x.waitForWindow(title, 10s);
        ASSERT_NE(window, 0U) << "no mapped window titled \"" << title << "\" appeared";
        x.focus(window);
        ASSERT_TRUE(x.waitForPicture(
            window, [](const Screenshot& s) { return failures(s, straightLit).empty(); }, first))
            << "first frame:\n"
            << failures(first, straightLit) << keep(first, "first");
    }

    void TearDown() override
    {
        EXPECT_EQ(viewer->standardOutput(), "") << "the viewer wrote to standard output";
    }

    // Waits for the probes to hold; on failure says which pixels were wrong and keeps the grab.
    Screenshot expectPicture(const std::vector<Probe>& probes, const std::string& what)
    {
        Screenshot shot;
        const bool ok = x.waitForPicture(
            window, [&](const Screenshot& s) { return failures(s, probes).empty(); }, shot);
        EXPECT_TRUE(ok) << what << ":\n" << failures(shot, probes) << keep(shot, what);
        return shot;
    }

    Screenshot expectSamePicture(const Screenshot& wanted, const std::string& what)
    {
        Screenshot shot;
        const bool ok = x.waitForPicture(
            window, [&](const Screenshot& s) { return differingPixels(s, wanted) == 0; }, shot);
        EXPECT_TRUE(ok) << what << ": " << differingPixels(shot, wanted)
                        << " pixels differ from the expected picture; " << keep(shot, what);
        return shot;
    }

    bool stillRunning() { return !viewer->waitForExit(0s).has_value(); }

    // Enter twice, waiting for the flat picture between: afterwards every event sent before it
    // has been handled, and the lit picture is back.
    void roundTripThroughEnter()
    {
        x.tapKey(XK_Return);
        expectPicture({{"top right block", 2.0, 2.0, Expect::Flat}}, "flat");
        x.tapKey(XK_Return);
        expectPicture({{"top right block", 2.0, 2.0, Expect::Lit}}, "lit again");
    }

    XSession x;
    std::unique_ptr<Process> viewer;
    Window window = 0;
    Screenshot first;
};

TEST_F(ViewerTest, OpensTheTitledWindowAtItsPlaceAndSize)
{
    const XWindowAttributes g = x.geometry(window);
    EXPECT_EQ(x.title(window), title);
    EXPECT_EQ(g.x, 50);
    EXPECT_EQ(g.y, 50);
    EXPECT_EQ(g.width, 250);
    EXPECT_EQ(g.height, 250);
}

TEST_F(ViewerTest, FirstFrameShadesTheRoundRods)
{
    const Pixel middle = pixelOf(first, 0.0, 2.0);
    const Pixel edge = pixelOf(first, 0.0, 2.2);
    const Rgb m = first.at(middle.x, middle.y);
    const Rgb e = first.at(edge.x, edge.y);
    EXPECT_GT(m.b, e.b + 20) << "rod middle " << describe(m) << ", rod edge " << describe(e) << "; "
                             << keep(first, "rod");
    EXPECT_FALSE(near(e, background)) << "the rod is thinner than expected";
}

TEST_F(ViewerTest, HorizontalDragTurnsAboutTheVerticalAxisAndCarriesOn)
{
    x.drag(window, Button1, 60, 200, 105, 200);
    expectPicture(turnedAboutY, "turned 45");
    // A second drag from elsewhere carries on from 45 to 90, where the outline is square again
    // (a jump to the new press would have left it at -10, a restart at 45).
    x.drag(window, Button1, 30, 100, 75, 100);
    expectPicture(straightLit, "turned 90");
    // Back by 90 pixels: exactly the first picture again.
    x.drag(window, Button1, 200, 30, 110, 30);
    expectSamePicture(first, "turned back");
}

TEST_F(ViewerTest, VerticalDragTurnsAboutTheHorizontalAxis)
{
    x.drag(window, Button1, 200, 60, 200, 105);
    expectPicture(turnedAboutX, "turned down 45");
    x.drag(window, Button1, 100, 150, 100, 105);
    expectSamePicture(first, "turned back up");
}

TEST_F(ViewerTest, MiddleAndRightDragsChangeNothing)
{
    x.drag(window, Button2, 60, 200, 160, 100);
    x.drag(window, Button3, 200, 60, 100, 160);
    roundTripThroughEnter();
    expectSamePicture(first, "after middle and right drags");
}

TEST_F(ViewerTest, EnterDrawsTheModelFlatAndAgainRestoresTheShading)
{
    x.tapKey(XK_Return);
    const Screenshot flatShot = expectPicture({{"top right block", 2.0, 2.0, Expect::Flat},
                                               {"rod edge", 0.0, 2.2, Expect::Flat},
                                               {"hollow centre", 0.0, 0.0, Expect::Background}},
                                              "flat");
    const auto neither =
        std::count_if(flatShot.pixels.begin(), flatShot.pixels.end(),
                      [](const Rgb& p) { return !near(p, background) && !near(p, flat); });
    EXPECT_EQ(neither, 0) << "pixels neither background nor flat colour; "
                          << keep(flatShot, "flat");
    x.tapKey(XK_Return);
    expectSamePicture(first, "lit again");
}

TEST_F(ViewerTest, OtherKeysChangeNothingAndDoNotEndTheProgram)
{
    std::vector<unsigned long> keys = {XK_space, XK_Tab, XK_BackSpace, XK_Delete, XK_Left,
                                       XK_Right, XK_Up,  XK_Down,      XK_Home,   XK_End};
    for (unsigned long k = XK_a; k <= XK_z; ++k) {
        keys.push_back(k);
    }
    for (unsigned long k = XK_0; k <= XK_9; ++k) {
        keys.push_back(k);
    }
    for (unsigned long k = XK_F1; k <= XK_F12; ++k) {
        keys.push_back(k);
    }
    for (const unsigned long key : keys) {
        x.tapKey(key);
    }
    roundTripThroughEnter();
    expectSamePicture(first, "after other keys");
    EXPECT_TRUE(stillRunning());
}

struct WindowSize {
    unsigned int width, height;
};

void PrintTo(const WindowSize& size, std::ostream* os)
{
    *os << size.width << "x" << size.height;
}

class Resized : public ViewerTest, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(Resized, KeepsTheBlocksSquareWhereTheProjectionPutsThem)
{
    x.resize(window, GetParam().width, GetParam().height);
    const Screenshot shot = expectPicture(squareBlocks, "resized");
    EXPECT_EQ(shot.width, static_cast<int>(GetParam().width));
    EXPECT_EQ(shot.height, static_cast<int>(GetParam().height));
}

INSTANTIATE_TEST_SUITE_P(Windows, Resized,
                         ::testing::Values(WindowSize{500, 250}, WindowSize{200, 400}),
                         [](const ::testing::TestParamInfo<WindowSize>& tested) {
                             return std::to_string(tested.param.width) + "x" +
                                    std::to_string(tested.param.height);
                         });

// Damage reports, from the server, each time the viewer puts a frame into its window.
class FrameCounter {
public:
    FrameCounter(::Display* dpy, Window w) : dpy_(dpy)
    {
        int error = 0;
        available_ = XDamageQueryExtension(dpy_, &event_, &error) != 0;
        if (available_) {
            damage_ = XDamageCreate(dpy_, w, XDamageReportRawRectangles);
            XSync(dpy_, False);
        }
    }
    ~FrameCounter()
    {
        if (available_) {
            XDamageDestroy(dpy_, damage_);
        }
    }
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;

    bool available() const { return available_; }
    // Damage reports received since the last call.
    int take()
    {
        XSync(dpy_, False);
        int count = 0;
        while (XPending(dpy_) > 0) {
            XEvent e;
            XNextEvent(dpy_, &e);
            count += e.type == event_ + XDamageNotify ? 1 : 0;
        }
        return count;
    }

private:
    ::Display* dpy_;
    bool available_ = false;
    int event_ = 0;
    Damage damage_ = 0;
};

TEST_F(ViewerTest, IdleDrawsNoFrameAndSpendsNoCpu)
{
    FrameCounter frames(x.display(), window);
    ASSERT_TRUE(frames.available()) << "the test display has no DAMAGE extension";
    frames.take();
    x.tapKey(XK_Return);
    expectPicture({{"top right block", 2.0, 2.0, Expect::Flat}}, "flat");
    ASSERT_GT(frames.take(), 0) << "a frame was drawn but not seen: the count proves nothing";

    std::this_thread::sleep_for(200ms);
    frames.take();
    const long ticksBefore = viewer->cpuTicks();
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(frames.take(), 0) << "frames drawn with no input";
    EXPECT_EQ(viewer->cpuTicks(), ticksBefore) << "CPU time spent with no input";
}

TEST_F(ViewerTest, EscapeEndsTheProgramWithStatusZero)
{
    x.tapKey(XK_Escape);
    const auto status = viewer->waitForExit(5s);
    ASSERT_TRUE(status.has_value()) << "still running after Escape";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(ViewerTest, ClosingTheWindowEndsTheProgram)
{
    x.askToClose(window);
    const auto status = viewer->waitForExit(5s);
    ASSERT_TRUE(status.has_value()) << "still running after the window was closed";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

struct NoDisplay {
    const char* name;
    std::optional<std::string> display;
};

void PrintTo(const NoDisplay& d, std::ostream* os)
{
    *os << d.name;
}

class WithoutDisplay : public ::testing::TestWithParam<NoDisplay> {};

TEST_P(WithoutDisplay, EndsPromptlyWithAnErrorMessage)
{
    Process viewer({VIEWER_PATH}, GetParam().display);
    const auto status = viewer.waitForExit(10s);
    ASSERT_TRUE(status.has_value()) << "still running after 10 s without a display";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_NE(WEXITSTATUS(*status), 0);
    EXPECT_NE(viewer.standardError(), "");
    EXPECT_EQ(viewer.standardOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Displays, WithoutDisplay,
                         ::testing::Values(NoDisplay{"Unset", std::nullopt},
                                           NoDisplay{"NoServerThere", ":4999"}),
                         [](const ::testing::TestParamInfo<NoDisplay>& tested) {
                             return tested.param.name;
                         });

}  // namespace
}  // namespace e2e
