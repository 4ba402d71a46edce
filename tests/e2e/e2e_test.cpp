// End to end: the built viewer in a real window on the test display, driven with real X input.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace e2e {
namespace {

// Drives the viewer with X input and judges it mostly by the pixels its window then shows.
// ViewerTest cases begin with the window up and use `first`, the picture before any input, as the
// one to come back to; ViewerStartedWith cases call start themselves to pass arguments.
// WithoutDisplay needs no window and looks only at how the process ends and what it wrote.
TEST_F(ViewerTest, OpensTheTitledWindowAtItsPlaceAndSize)
{
    expectTheFixedWindow();
}

// The picture alone cannot tell a single-buffered window (the user sees each frame being drawn)
// or one without depth from the right one: GLX can, from the window's visual.
TEST_F(ViewerTest, DrawsIntoADoubleBufferedRgbaWindowWithDepth)
{
    const GlVisual visual = x().glVisual(window);
    // Stops here on failure, as the fields below mean nothing for a visual that was not found.
    ASSERT_TRUE(visual.found) << "the window's visual is not one GLX knows";
    EXPECT_TRUE(visual.doubleBuffered);
    EXPECT_TRUE(visual.rgba);
    EXPECT_GT(visual.depthBits, 0);
}

using ViewerStartedWith = ViewerFixture;

TEST_F(ViewerStartedWith, AGeometryOnTheCommandLineLeavesTheWindowAsItIs)
{
    // If the toolkit's geometry were obeyed, the window would be 100 by 120 pixels at (5, 7).
    ASSERT_TRUE(start({"-geometry", "100x120+5+7"})) << "no viewer window appeared";
    Screenshot shot;
    // `shot` keeps the last grab, so after a timeout the message tells what was wrong with that
    // one.
    EXPECT_TRUE(x().waitForPicture(
        window, [](const Screenshot& s) { return failures(s, straightLit).empty(); }, shot,
        target().patience()))
        << failures(shot, straightLit) << keep(shot, "first");
    expectTheFixedWindow();
}

// The arguments go to the toolkit, -display among them (target.h: what it names).
TEST_F(ViewerStartedWith, ADisplayOnTheCommandLineReachesTheToolkit)
{
    // Where the option names a device, an unknown name must cost only a warning: the model is
    // still drawn.
    if (target().displayNamesADevice()) {
        ASSERT_TRUE(start({"-display", "NOSUCHDEVICE"})) << "no viewer window appeared";
        expectPicture(straightLit, "first");
        EXPECT_NE(viewer->standardError().find("-display"), std::string::npos)
            << "no warning on standard error about the display device: " << viewer->standardError();
    } else {
        // DISPLAY points to a server that is not there, so a window can appear only if the
        // argument wins over the environment.
        ASSERT_TRUE(start({"-display", displayName().value_or("")}, {{"DISPLAY", ":4999"}}))
            << "no viewer window appeared";
        expectPicture(straightLit, "first");
    }
}

TEST_F(ViewerTest, FirstFrameShadesTheRoundRods)
{
    // Both points are on the same rod, 0.2 model units apart: 6 pixels in a window 270 pixels
    // high.
    const Pixel middle = pixelOf(first, 0.0, 2.0);
    const Pixel edge = pixelOf(first, 0.0, 2.2);
    const Rgb m = first.at(middle.x, middle.y);
    const Rgb e = first.at(edge.x, edge.y);
    // Blue changes most with the light, by 0.6 per unit of cosine in litAt, so 20 levels of 255
    // mean a cosine lower by about 0.13.
    EXPECT_GT(m.b, e.b + 20) << "rod middle " << describe(m) << ", rod edge " << describe(e) << "; "
                             << keep(first, "rod");
    // Tells a missed rod from a badly shaded one: background blue is 204, above the 163 of a fully
    // lit face, so the check before would fail for both.
    EXPECT_FALSE(near(e, background)) << "the rod is thinner than expected";
}

TEST_F(ViewerTest, HorizontalDragTurnsAboutTheVerticalAxisAndCarriesOn)
{
    // One degree per pixel: 105 - 60 turns the model by 45. The constant y keeps the other axis
    // out of it.
    x().drag(window, Button1, 60, 200, 105, 200);
    expectPicture(turnedAboutY, "turned 45");
    // A second drag from elsewhere carries on from 45 to 90, where the outline is square again
    // (a jump to the new press would have left it at -10, a restart at 45).
    x().drag(window, Button1, 30, 100, 75, 100);
    expectPicture(straightLit, "turned 90");
    // Back by 90 pixels: exactly the first picture again.
    x().drag(window, Button1, 200, 30, 110, 30);
    expectSamePicture(first, "turned back");
}

// Unmapped mid-drag, the window never sees the button's release: the drag must end anyway, or
// a later drag with another button would turn the model from where the lost one stopped.
TEST_F(ViewerTest, HidingTheWindowMidDragEndsTheDrag)
{
    expectHidingMidDragEndsTheDrag([this] { x().unmap(window); }, [this] { x().map(window); });
}

TEST_F(ViewerTest, VerticalDragTurnsAboutTheHorizontalAxis)
{
    x().drag(window, Button1, 200, 60, 200, 105);
    expectPicture(turnedAboutX, "turned down 45");
    // Starts from another point than the first drag ended at, yet 105 - 150 = -45 must cancel its
    // 45 exactly.
    x().drag(window, Button1, 100, 150, 100, 105);
    expectSamePicture(first, "turned back up");
}

TEST_F(ViewerTest, DragsTurnByTheirDirectionInTheirOrder)
{
    expectDragsTurnByDirectionAndOrder(grab(), [this](int x0, int y0, int x1, int y1) {
        x().drag(window, Button1, x0, y0, x1, y1);
    });
}

TEST_F(ViewerTest, MiddleAndRightDragsChangeNothing)
{
    x().drag(window, Button2, 60, 200, 160, 100);
    x().drag(window, Button3, 200, 60, 100, 160);
    // No change is expected, so there is no new picture to wait for. Input reaches the viewer in
    // order: once it has answered Enter, it has dealt with the drags too.
    roundTripThroughEnter();
    expectSamePicture(first, "after middle and right drags");
}

TEST_F(ViewerTest, EnterDrawsTheModelFlatAndAgainRestoresTheShading)
{
    x().tapKey(XK_Return);
    const Screenshot flatShot = expectPicture({{"top right block", 2.0, 2.0, Expect::Flat},
                                               {"rod edge", 0.0, 2.2, Expect::Flat},
                                               {"hollow centre", 0.0, 0.0, Expect::Background}},
                                              "flat");
    // Three points could match while other parts were still shaded, so the whole window is
    // searched for a third colour.
    const auto neither =
        std::count_if(flatShot.pixels.begin(), flatShot.pixels.end(),
                      [](const Rgb& p) { return !near(p, background) && !near(p, flat); });
    EXPECT_EQ(neither, 0) << "pixels neither background nor flat colour; "
                          << keep(flatShot, "flat");
    x().tapKey(XK_Return);
    expectSamePicture(first, "lit again");
}

TEST_F(ViewerTest, OtherKeysChangeNothingAndDoNotEndTheProgram)
{
    // Return and Escape are left out, since the viewer acts on those.
    std::vector<unsigned long> keys = {XK_space, XK_Tab, XK_BackSpace, XK_Delete, XK_Left,
                                       XK_Right, XK_Up,  XK_Down,      XK_Home,   XK_End};
    // Keysyms of letters, of digits and of function keys each run without gaps (XK_a is 0x61, XK_z
    // 0x7a), which lets these loops count through them.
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
        x().tapKey(key);
    }
    roundTripThroughEnter();
    expectSamePicture(first, "after other keys");
    EXPECT_TRUE(stillRunning());
}

// WithParamInterface adds only the parameter; TestWithParam would bring in GoogleTest's Test base
// a second time beside the fixture's.
class Resized : public ViewerTest, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(Resized, KeepsTheBlocksSquareWhereTheProjectionPutsThem)
{
    resize(GetParam().width, GetParam().height);
    const Screenshot shot = expectPicture(squareBlocks, "resized");
    // pixelOf places model points by the grab's own size, so a picture can match at a size nobody
    // asked for; hence the separate check.
    EXPECT_EQ(shot.width, GetParam().width);
    EXPECT_EQ(shot.height, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Windows, Resized, ::testing::ValuesIn(resizedSizes), sizeName);

TEST_F(ViewerTest, IdleDrawsNoFrameAndSpendsNoCpu)
{
    FrameCounter frames(x().display(), window);
    // Without the extension no frames could be counted, and a count of none would prove nothing.
    ASSERT_TRUE(frames.available()) << "the test display has no DAMAGE extension";
    expectIdleAfterEnter(frames, *viewer, grab(), [this] { x().tapKey(XK_Return); });
}

TEST_F(ViewerTest, EscapeEndsTheProgramWithStatusZero)
{
    expectEscapeEndsWithStatusZero();
}

TEST_F(ViewerTest, ClosingTheWindowEndsTheProgram)
{
    x().askToClose(window);
    expectExitWithStatusZero("the window was closed");
}

struct NoDisplay {
    const char* name;
    // With nullopt, Process removes DISPLAY from the child's environment; a value is set as it
    // stands.
    std::optional<std::string> display;
};

// GoogleTest finds this through the parameter's namespace, so it has to stay beside NoDisplay;
// otherwise failures would show the struct's bytes.
void PrintTo(const NoDisplay& d, std::ostream* os)
{
    *os << d.name;
}

class WithoutDisplay : public ::testing::TestWithParam<NoDisplay> {};

TEST_P(WithoutDisplay, EndsPromptlyWithAnErrorMessage)
{
    Process viewer(target().command, GetParam().display);
    const auto status = viewer.waitForExit(target().startUp());
    // FAIL returns from the case, so `status` holds a value below; the viewer still running is
    // killed by Process's destructor.
    if (!status) {
        FAIL() << "still running without a display";
    }
    // An exit status exists only after a normal exit, not after a signal.
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_NE(WEXITSTATUS(*status), 0);
    // Also catches a command that could not be run: Process's child then exits with 127, which is
    // not zero, but writes nothing.
    EXPECT_NE(viewer.standardError(), "");
    EXPECT_EQ(viewer.standardOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Displays, WithoutDisplay,
                         ::testing::Values(NoDisplay{"Unset", std::nullopt},
                                           NoDisplay{"NoServerThere", ":4999"}),
                         [](const ::testing::TestParamInfo<NoDisplay>& tested) {
                             // Becomes the end of the case's name, so it must be unique here and
                             // hold no spaces or punctuation.
                             return tested.param.name;
                         });

}  // namespace
}  // namespace e2e
