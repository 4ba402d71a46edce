// What the end-to-end cases share: pictures described by probes at model coordinates, the
// expectations they are awaited with on the desktop's grabs, frames counted through the X server,
// and a fixture that starts the viewer under test on the desktop.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "desktop.h"
#include "target.h"
#include "x_session.h"

namespace e2e {

// Lit: a face lit at the probe's cosine to the light; Model: anything but the background; Shaded:
// the model lit, neither background nor flat.
enum class Expect : std::uint8_t { Background, Lit, Flat, Model, Shaded };

struct Probe {
    const char* what = nullptr;
    double x = 0.0;  // model units in the plane z = 0
    double y = 0.0;
    Expect expect = Expect::Background;
    double facing = 1.0;  // for Lit: the cosine of the face's normal with the light (1: squarely)
};

// One line per probe that does not hold; empty when all do.
std::string failures(const Screenshot& shot, const std::vector<Probe>& probes);

// The frame as it first appears: seen straight along its Z axis, a square outline.
extern const std::vector<Probe> straightLit;
// Turned 45 degrees about the vertical axis.
extern const std::vector<Probe> turnedAboutY;
// A point on the model in that picture, lit.
extern const Probe turnedMiddle;
// Turned 45 degrees about the horizontal axis: the same picture on its side.
extern const std::vector<Probe> turnedAboutX;
// Each block's top and inner edges where the aspect-correct projection puts them, at any size.
extern const std::vector<Probe> squareBlocks;
// Tipped 20 degrees towards the viewer about the horizontal axis: the front blocks' tops seen.
extern const std::vector<Probe> tippedDown20;
// Then turned 30 degrees about the model's own vertical axis (turned first, then tipped).
extern const std::vector<Probe> tippedDown20TurnedRight30;

// The sizes the resizing cases give the window: wider than high, and higher than wide.
struct WindowSize {
    int width, height;
};
void PrintTo(const WindowSize& size, std::ostream* os);
extern const std::vector<WindowSize> resizedSizes;
std::string sizeName(const ::testing::TestParamInfo<WindowSize>& tested);

int differingPixels(const Screenshot& a, const Screenshot& b);

// Writes the grab beside the test's other artefacts and says where, for a failure message.
std::string keep(const Screenshot& shot, const std::string& what);

// Grabs the viewer's window from the desktop until `wanted` holds or the target's patience runs
// out; `last` keeps the final grab.
bool awaitPicture(const std::function<bool(const Screenshot&)>& wanted, Screenshot& last);
// What the desktop shows of the viewer's window, awaited until the probes hold; on failure says
// which pixels were wrong and keeps the grab.
Screenshot expectPicture(const std::vector<Probe>& probes, const std::string& what);
Screenshot expectSamePicture(const Screenshot& wanted, const std::string& what);
// Enter twice, waiting for the model drawn flat at the probe's point between and for the probe to
// hold after: then every event sent before has been handled, and the picture returned is final.
Screenshot roundTripThroughEnter(const Probe& lighted = {"top right block", 2.0, 2.0, Expect::Lit});
// The process ends within a few seconds of `what`, with status 0.
void expectExitWithStatusZero(Process& process, const std::string& what);

// Damage reports, from the server, each time the viewer puts a frame into its window.
class FrameCounter {
public:
    FrameCounter(::Display* dpy, Window w);
    ~FrameCounter();
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;

    bool available() const { return available_; }
    // Damage reports received since the last call.
    int take();
    // Waits until at least one report has come since the last call.
    bool waitForFrame(Clock::duration timeout = 5s);

private:
    ::Display* dpy_;
    bool available_ = false;
    int event_ = 0;
    unsigned long damage_ = 0;
};

// After Enter's frame has been seen, two seconds without input draw no frame into the window that
// `frames` watches and spend none of the process's CPU time.
void expectIdleAfterEnter(FrameCounter& frames, const Process& process);

// The viewer under test, started on the desktop and found there; nothing is asserted until a
// case asks. `x()` is the X side of its window, for what only X tells (its title, its visual, the
// frame round it, the frames drawn into it).
class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(desktop().problem(), "") << "the desktop is not up"; }
    // Starts the target with these further arguments, environment variables and closed
    // standard streams, and waits for its window; false if none appeared.
    bool start(const std::vector<std::string>& arguments = {},
               const std::vector<std::pair<std::string, std::string>>& environment = {},
               const std::vector<int>& closed = {});
    XSession& x() { return *session; }
    bool stillRunning() { return !viewer->waitForExit(0s).has_value(); }
    // The window titled as the program titles it, 250 by 250, at (50, 50) where the desktop keeps
    // the place asked for.
    void expectTheFixedWindow();
    // Escape, then the viewer's exit status, expected 0.
    void expectEscapeEndsWithStatusZero();

    std::unique_ptr<XSession> session;
    std::unique_ptr<Process> viewer;
    Window window = 0;
};

// The viewer started plainly, its first frame seen, and nothing on its standard output or its
// standard error at the end of each case.
class ViewerTest : public ViewerFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    Screenshot first;
};

}  // namespace e2e
