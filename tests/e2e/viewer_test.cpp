// End to end: the built viewer in a real window on the chosen desktop, driven with the desktop's
// own input and read back from it. Every case runs on every desktop that can show it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace e2e {
namespace {

TEST_F(ViewerTest, OpensTheTitledWindowAtItsPlaceAndSize)
{
    expectTheFixedWindow();
    if (desktop().frames()) {
        EXPECT_TRUE(x().framed(window)) << "the desktop put no frame round the window";
        EXPECT_GT(x().frameExtents(window).top, 0) << "the desktop drew no title bar above it";
    }
}

// The picture alone cannot tell a single-buffered window (the user sees each frame being drawn)
// or one without depth from the right one: GLX can, from the window's visual.
TEST_F(ViewerTest, DrawsIntoADoubleBufferedRgbaWindowWithDepth)
{
    const GlVisual visual = x().glVisual(window);
    ASSERT_TRUE(visual.found) << "the window's visual is not one GLX knows";
    EXPECT_TRUE(visual.doubleBuffered);
    EXPECT_TRUE(visual.rgba);
    EXPECT_GT(visual.depthBits, 0);
}

using ViewerStartedWith = ViewerFixture;

TEST_F(ViewerStartedWith, AGeometryOnTheCommandLineLeavesTheWindowAsItIs)
{
    ASSERT_TRUE(start({"-geometry", "100x120+5+7"})) << "no viewer window appeared";
    expectPicture(straightLit, "first");
    expectTheFixedWindow();
}

// The arguments go to the toolkit, -display among them (target.h: what it names).
TEST_F(ViewerStartedWith, ADisplayOnTheCommandLineReachesTheToolkit)
{
    if (target().displayNamesADevice()) {
        ASSERT_TRUE(start({"-display", "NOSUCHDEVICE"})) << "no viewer window appeared";
        expectPicture(straightLit, "first");
        EXPECT_NE(viewer->standardError().find("-display"), std::string::npos)
            << "no warning on standard error about the display device: " << viewer->standardError();
    } else {
        ASSERT_TRUE(start({"-display", desktop().xDisplay()}, {{"DISPLAY", ":4999"}}))
            << "no viewer window appeared";
        expectPicture(straightLit, "first");
    }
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
    desktop().drag(leftButton, 60, 200, 105, 200);
    expectPicture(turnedAboutY, "turned 45");
    // A second drag from elsewhere carries on from 45 to 90, where the outline is square again
    // (a jump to the new press would have left it at -10, a restart at 45).
    desktop().drag(leftButton, 30, 100, 75, 100);
    expectPicture(straightLit, "turned 90");
    // Back by 90 pixels: exactly the first picture again.
    desktop().drag(leftButton, 200, 30, 110, 30);
    expectSamePicture(first, "turned back");
}

TEST_F(ViewerTest, VerticalDragTurnsAboutTheHorizontalAxis)
{
    desktop().drag(leftButton, 200, 60, 200, 105);
    expectPicture(turnedAboutX, "turned down 45");
    desktop().drag(leftButton, 100, 150, 100, 105);
    expectSamePicture(first, "turned back up");
}

// A drag down of 20 pixels, then one right of 30: the pictures after each show which way a drag
// turns and in which order the two turns apply, which a drag on one axis to 45 degrees does not
// (the frame is symmetric: tipped up or down, turned before or after, it looks the same there).
TEST_F(ViewerTest, DragsTurnByTheirDirectionInTheirOrder)
{
    desktop().drag(leftButton, 100, 100, 100, 120);
    expectPicture(tippedDown20, "down 20");
    desktop().drag(leftButton, 100, 100, 130, 100);
    expectPicture(tippedDown20TurnedRight30, "down 20 and right 30");
}

TEST_F(ViewerTest, MiddleAndRightDragsChangeNothing)
{
    desktop().drag(middleButton, 60, 200, 160, 100);
    desktop().drag(rightButton, 200, 60, 100, 160);
    roundTripThroughEnter();
    expectSamePicture(first, "after middle and right drags");
}

TEST_F(ViewerTest, EnterDrawsTheModelFlatAndAgainRestoresTheShading)
{
    desktop().tap(enterKey);
    const Screenshot flatShot = expectPicture({{"top right block", 2.0, 2.0, Expect::Flat},
                                               {"rod edge", 0.0, 2.2, Expect::Flat},
                                               {"hollow centre", 0.0, 0.0, Expect::Background}},
                                              "flat");
    const auto neither =
        std::count_if(flatShot.pixels.begin(), flatShot.pixels.end(),
                      [](const Rgb& p) { return !near(p, background) && !near(p, flat); });
    EXPECT_EQ(neither, 0) << "pixels neither background nor flat colour; "
                          << keep(flatShot, "flat");
    desktop().tap(enterKey);
    expectSamePicture(first, "lit again");
}

TEST_F(ViewerTest, OtherKeysChangeNothingAndDoNotEndTheProgram)
{
    for (const Key& key : otherKeys) {
        desktop().tap(key);
    }
    roundTripThroughEnter();
    expectSamePicture(first, "after other keys");
    EXPECT_TRUE(stillRunning());
}

class Resized : public ViewerTest, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(Resized, KeepsTheBlocksSquareWhereTheProjectionPutsThem)
{
    const WindowSize size = GetParam();
    ASSERT_TRUE(desktop().resize(size.width, size.height));
    // The blocks are square at the old size too: the window must have its new size first.
    Screenshot shot;
    EXPECT_TRUE(awaitPicture(
        [&](const Screenshot& s) { return s.width == size.width && s.height == size.height; },
        shot))
        << "the window is " << shot.width << "x" << shot.height;
    expectPicture(squareBlocks, "resized");
}

INSTANTIATE_TEST_SUITE_P(Windows, Resized, ::testing::ValuesIn(resizedSizes), sizeName);

TEST_F(ViewerTest, IdleDrawsNoFrameAndSpendsNoCpu)
{
    FrameCounter frames(x().display(), window);
    ASSERT_TRUE(frames.available()) << "the desktop's X server has no DAMAGE extension";
    expectIdleAfterEnter(frames, *viewer);
}

TEST_F(ViewerTest, EscapeEndsTheProgramWithStatusZero)
{
    expectEscapeEndsWithStatusZero();
}

TEST_F(ViewerTest, ClosingTheWindowEndsTheProgramWithStatusZero)
{
    ASSERT_TRUE(desktop().close()) << "the desktop did not take the close";
    expectExitWithStatusZero(*viewer, "the window was closed");
}

// A drag cut short, its button's release never reaching the window: the window hidden with the
// button held and released meanwhile, or the pointer itself gone.
struct CutShort {
    const char* name = nullptr;
    std::function<std::string()> impossible;  // why the desktop or the target cannot, or empty
    std::function<void()> cut;
};

void PrintTo(const CutShort& c, std::ostream* os)
{
    *os << c.name;
}

class DragCutShort : public ViewerTest, public ::testing::WithParamInterface<CutShort> {
protected:
    void SetUp() override
    {
        if (const std::string why = GetParam().impossible(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        ViewerTest::SetUp();
    }
};

// After a left drag of 45 pixels cut short, a right drag must leave the picture as the left drag
// left it (no drag latched on, which would turn the model from where the lost one stopped), and
// a new left drag goes on from there as usual.
TEST_P(DragCutShort, LeavesNoDragLatchedOn)
{
    desktop().movePointer(62, 200);
    desktop().movePointer(60, 200);
    desktop().press(leftButton);
    desktop().moveInSteps(60, 200, 105, 200);
    roundTripThroughEnter(turnedMiddle);
    const Screenshot turned = expectPicture(turnedAboutY, "turned 45");
    GetParam().cut();
    if (HasFatalFailure()) {
        return;
    }
    desktop().drag(rightButton, 60, 100, 160, 150);
    roundTripThroughEnter(turnedMiddle);
    expectSamePicture(turned, "after a right drag");
    desktop().drag(leftButton, 30, 100, 75, 100);
    expectPicture(straightLit, "turned 90");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DragCutShort,
    ::testing::Values(
        CutShort{"WindowHidden",
                 [] {
                     return target().seesHidingAtOnce()
                                ? ""
                                : "the window's hiding reaches this build only through its "
                                  "launcher's own timing";
                 },
                 [] {
                     ASSERT_TRUE(desktop().hide()) << "the window was not hidden";
                     desktop().release(leftButton);
                     ASSERT_TRUE(desktop().show()) << "the window was not shown again";
                 }},
        CutShort{"PointerGone",
                 [] {
                     return desktop().canUnplugPointer()
                                ? ""
                                : "this desktop's pointer cannot be unplugged (desktop.h)";
                 },
                 [] { desktop().unplugPointer(); }}),
    [](const ::testing::TestParamInfo<CutShort>& tested) {
        return std::string(tested.param.name);
    });

struct NoDisplay {
    const char* name = nullptr;
    std::optional<std::string> display;
};

void PrintTo(const NoDisplay& d, std::ostream* os)
{
    *os << d.name;
}

class WithoutDisplay : public ::testing::TestWithParam<NoDisplay> {};

TEST_P(WithoutDisplay, EndsPromptlyWithAnErrorMessage)
{
    Process viewer(target().command, GetParam().display);
    const auto status = viewer.waitForExit(target().startUp());
    if (!status) {
        FAIL() << "still running without a display";
    }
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
