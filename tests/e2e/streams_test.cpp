// End to end: the error line on standard output, and the viewer started with closed standard
// streams or with a reader of its standard output that goes away, as shells and pipelines start
// programs. It must keep its window working and still end with status 0 on Escape.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "viewer_fixture.h"

namespace e2e {
namespace {

using ErrorLine = ViewerFixture;

// Another program may give the window a client area with no width, below what a user can drag
// it to. The projection then has no width and OpenGL rejects it: the frame after it reports
// GL_INVALID_VALUE, once, and the frames after that have nothing to report.
TEST_F(ErrorLine, AClientAreaWithNoWidthIsReportedOnce)
{
    if (!target().clientAreaCanHaveNoWidth()) {
        GTEST_SKIP() << "an X window is at least a pixel wide; the closed-stream and lost-reader "
                        "cases read this build's error lines";
    }
    ASSERT_TRUE(start()) << "no viewer window appeared";
    expectPicture(straightLit, "first");
    resizeThroughWindows(desktop().xDisplay(), 0, 250);
    const std::string line = "Attention, erreur OpenGL 1281" + target().lineEnd();
    EXPECT_TRUE(waitUntil([&] { return viewer->standardOutput() == line; }, target().patience()))
        << "standard output: \"" << viewer->standardOutput() << "\"";
    resizeThroughWindows(desktop().xDisplay(), 250, 250);
    expectPicture(straightLit, "full width again");
    roundTripThroughEnter();
    EXPECT_EQ(viewer->standardOutput(), line);
    expectEscapeEndsWithStatusZero();
}

// A forward-compatible context, in which every fixed-function call fails: each frame leaves an
// OpenGL error, so writes an error line, and with MESA_DEBUG the driver warns on standard error.
const std::vector<std::pair<std::string, std::string>> everyFrameAnError = {
    {"MESA_GL_VERSION_OVERRIDE", "3.2FC"}, {"MESA_DEBUG", "1"}};

class Streams : public ViewerFixture {
protected:
    void SetUp() override
    {
        if (!target().posix()) {
            GTEST_SKIP() << "descriptors and SIGPIPE are matters of a POSIX process";
        }
        ViewerFixture::SetUp();
    }

    // The first frame: in that context only the clear reaches the window.
    void expectFirstFrame()
    {
        Screenshot shot;
        EXPECT_TRUE(awaitPicture(
            [](const Screenshot& s) {
                return near(colourAt(s, 0.0, 0.0), background) &&
                       near(colourAt(s, 2.0, 2.0), background);
            },
            shot))
            << "no frame: " << keep(shot, "first");
    }

    // Enter, and the frame it asks for seen by the server.
    void expectAFrameOnEnter(FrameCounter& frames)
    {
        frames.take();
        desktop().tap(enterKey);
        EXPECT_TRUE(frames.waitForFrame(target().patience())) << "no frame drawn after Enter";
    }
};

struct ClosedStreams {
    const char* name = nullptr;
    std::vector<int> closed;
};

void PrintTo(const ClosedStreams& c, std::ostream* os)
{
    *os << c.name;
}

class StartedWithout : public Streams, public ::testing::WithParamInterface<ClosedStreams> {};

// A descriptor left closed would go to the display connection, and the error line or a driver
// warning would then be written into the X protocol.
TEST_P(StartedWithout, DrawsAndEndsWithEscape)
{
    ASSERT_TRUE(start({}, everyFrameAnError, GetParam().closed)) << "no viewer window appeared";
    expectFirstFrame();
    FrameCounter frames(x().display(), window);
    ASSERT_TRUE(frames.available()) << "the desktop's X server has no DAMAGE extension";
    expectAFrameOnEnter(frames);
    expectAFrameOnEnter(frames);
    expectEscapeEndsWithStatusZero();
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, StartedWithout,
    ::testing::Values(ClosedStreams{"StandardInput", {0}}, ClosedStreams{"StandardOutput", {1}},
                      ClosedStreams{"StandardError", {2}}, ClosedStreams{"AllThree", {0, 1, 2}}),
    [](const ::testing::TestParamInfo<ClosedStreams>& tested) { return tested.param.name; });

// As in `cube-frame-viewer | head -n 1`: once the reader has its line and goes, the lines after
// it are lost, and the window stays.
TEST_F(Streams, AReaderOfStandardOutputGoingAwayCostsTheLinesNotTheWindow)
{
    ASSERT_TRUE(start({}, {everyFrameAnError[0]})) << "no viewer window appeared";
    ASSERT_TRUE(
        waitUntil([this] { return viewer->standardOutput().find('\n') != std::string::npos; },
                  target().patience()))
        << "no error line from the first frame";
    EXPECT_EQ(viewer->standardOutput().rfind("Attention, erreur OpenGL ", 0), 0U)
        << viewer->standardOutput();
    viewer->closeStandardOutput();

    FrameCounter frames(x().display(), window);
    ASSERT_TRUE(frames.available()) << "the desktop's X server has no DAMAGE extension";
    for (int i = 0; i < 3; ++i) {
        expectAFrameOnEnter(frames);
    }
    EXPECT_TRUE(stillRunning()) << "the viewer ended when its reader went away";
    expectEscapeEndsWithStatusZero();
}

}  // namespace
}  // namespace e2e
