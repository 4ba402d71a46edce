// The shared pictures and expectations, the frame counter and the viewer fixture of the
// end-to-end cases.
#include "viewer_fixture.h"

#include <X11/extensions/Xdamage.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace e2e {

// Judges the viewer by what its window shows: probes name points in model units and what each
// should look like, failures() maps them to pixels and returns one line of text for each mismatch,
// and an empty text means a match. The expect functions poll fresh grabs with such a check until
// the target's patience runs out, so a slow frame is waited for rather than failed.
// ViewerFixture::start() has to succeed before anything uses the viewer, session or window, which
// ViewerTest does in its set-up. FrameCounter watches the same window through X damage events, and
// has to be emptied with take() before the input whose frame is awaited.
std::string failures(const Screenshot& shot, const std::vector<Probe>& probes)
{
    std::string text;
    for (const Probe& p : probes) {
        const Pixel at = pixelOf(shot, p.x, p.y);
        // Comes before shot.at(), which needs a pixel inside the picture. A probe that falls
        // outside is a failure even if it expects background, so a picture too small to hold it
        // cannot pass.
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
        case Expect::Lit: {
            const Rgb face = litAt(p.facing);
            ok = near(seen, face);
            expected =
                describe(face) + " (a face lit at a cosine of " + std::to_string(p.facing) + ")";
            break;
        }
        case Expect::Flat:
            ok = near(seen, flat);
            expected = describe(flat) + " (flat model colour)";
            break;
        // Accepts lit and flat colours alike, so it shows where the model is but not whether
        // lighting is on.
        case Expect::Model:
            ok = !near(seen, background);
            expected = "anything but the background";
            break;
        // Stricter than Model: a picture drawn with the lighting off fails here.
        case Expect::Shaded:
            ok = !near(seen, background) && !near(seen, flat);
            expected = "the model lit: neither background nor the flat colour";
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

// Seen straight on, the blocks reach from about 1.5 to 2.5 on each axis. Hence 1.0 lies in the
// hollow, 2.0 in a block or rod, and 3.2 beyond the frame.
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

// Upright rods at x = 0 and +-2.83, blocks' corners reaching out to 3.54.
const std::vector<Probe> turnedAboutY = {
    {"front and back upright rods, in the middle", 0.0, 0.0, Expect::Model},
    {"right upright rod", 2.83, 0.0, Expect::Model},
    {"right block's outer corner", 3.2, 2.0, Expect::Model},
    {"between middle and right rods", 1.4, 0.0, Expect::Background},
    {"right of the right rod", 3.5, 0.0, Expect::Background},
    {"above the right block's corner", 3.2, 3.0, Expect::Background},
};

// The same point as the first probe of turnedAboutY, but it also demands lighting, which Model
// would not notice.
const Probe turnedMiddle = {"front and back upright rods, in the middle", 0.0, 0.0, Expect::Shaded};

// turnedAboutY with the axes swapped: a rod 2 from the axis in both directions shows at 2 times
// the root of 2, 2.83, after an eighth of a turn. The point (3.2, 2.0) tells the two turns apart,
// being model there and background here.
const std::vector<Probe> turnedAboutX = {
    {"front and back level rods, in the middle", 0.0, 0.0, Expect::Model},
    {"top level rod", 0.0, 2.83, Expect::Model},
    {"top block's outer corner", 2.0, 3.2, Expect::Model},
    {"between middle and top rods", 0.0, 1.4, Expect::Background},
    {"right of the top block", 3.2, 2.0, Expect::Background},
};

// Pairs of probes 0.2 apart straddle the block edges near 1.5 and 2.5, so a wrong scale shows.
// Stretched by a tenth, the top edge would move from 2.5 to 2.75 and cover the background probe at
// 2.6; shrunk by a tenth, to 2.25, it would miss the lit one at 2.4.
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

// Cosines of the faces with the light: cos 20 = 0.940 (a front face tipped 20 degrees), sin 20 =
// 0.342 (a top face), cos 30 cos 20 = 0.814 and sin 30 cos 20 = 0.470 (front and side faces turned
// 30 degrees, then tipped 20). Each probe is 3 pixels or more inside its face, and the picture a
// drag the other way or the turns in the other order give has another colour there.
const std::vector<Probe> tippedDown20 = {
    {"front top right block's top face", 2.0, 1.7, Expect::Lit, 0.342},
    {"front top left block's top face", -2.1, 1.7, Expect::Lit, 0.342},
    {"back top right block's top face", 2.0, 3.0, Expect::Lit, 0.342},
    {"front bottom right block's front face", 2.0, -2.4, Expect::Lit, 0.940},
    {"front bottom left block's front face", -2.1, -3.0, Expect::Lit, 0.940},
    {"hollow centre", 0.0, 0.1, Expect::Background},
};

// Turning about the model's upright axis does not change which way a top face points, so those
// stay at 0.342, while the front faces drop from 0.940 to 0.814 and the left faces come into view
// at 0.470.
const std::vector<Probe> tippedDown20TurnedRight30 = {
    {"front bottom left block's left face", -1.1, -3.0, Expect::Lit, 0.470},
    {"front bottom left block's front face", -0.2, -3.0, Expect::Lit, 0.814},
    {"front bottom right block's front face", 3.3, -2.3, Expect::Lit, 0.814},
    {"front top right block's top face", 2.7, 2.1, Expect::Lit, 0.342},
    {"back top left block's top face", -2.8, 2.6, Expect::Lit, 0.342},
    {"front top left block's left face", -1.2, 0.7, Expect::Lit, 0.470},
};

void PrintTo(const WindowSize& size, std::ostream* os)
{
    *os << size.width << "x" << size.height;
}

// One wider than high and one higher than wide, so that either side is the shorter one once.
const std::vector<WindowSize> resizedSizes = {{500, 250}, {200, 400}};

// GoogleTest allows only letters, digits and underscores in a parameter's name; 500 by 250 gives
// "500x250".
std::string sizeName(const ::testing::TestParamInfo<WindowSize>& tested)
{
    return std::to_string(tested.param.width) + "x" + std::to_string(tested.param.height);
}

int differingPixels(const Screenshot& a, const Screenshot& b)
{
    // Pictures of unequal size cannot be compared pixel by pixel. The result is one more than a's
    // pixels, 62501 for 250x250, which no equal-sized pair can reach and which is never mistaken
    // for 0.
    if (a.width != b.width || a.height != b.height) {
        return a.width * a.height + 1;
    }
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        count += near(a.pixels[i], b.pixels[i]) ? 0 : 1;
    }
    return count;
}

std::string keep(const Screenshot& shot, const std::string& what)
{
    // Null outside a running test, so this may only be called from within one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        target().desktop + "-" + info->test_suite_name() + "." + info->name() + "-" + what;
    // Names of parameterised suites and cases contain slashes, which would otherwise be taken for
    // folders in the path.
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string path = std::string(E2E_ARTIFACT_DIR) + "/" + name + ".png";
    return writePng(shot, path) ? "screenshot kept at " + path : "screenshot could not be kept";
}

FrameCounter::FrameCounter(::Display* dpy, Window w) : dpy_(dpy)
{
    int error = 0;
    available_ = XDamageQueryExtension(dpy_, &event_, &error) != 0;
    if (available_) {
        // Raw rectangles are reported for every drawing operation, without the damage having to be
        // subtracted first. One frame may therefore give several events: a count tells some from
        // none, not how many frames.
        damage_ = XDamageCreate(dpy_, w, XDamageReportRawRectangles);
        // Makes sure the server is watching the window before the caller goes on to send input.
        XSync(dpy_, False);
    }
}

// The display connection is borrowed, and must stay open until the counter is gone.
FrameCounter::~FrameCounter()
{
    if (available_) {
        XDamageDestroy(dpy_, damage_);
    }
}

int FrameCounter::take()
{
    // The round trip brings in every event the server sent before its reply; False keeps them in
    // the queue to be counted.
    XSync(dpy_, False);
    int count = 0;
    while (XPending(dpy_) > 0) {
        XEvent e;
        XNextEvent(dpy_, &e);
        // The server assigns extension event numbers at run time, so the type is an offset from
        // the queried base. Other events on this connection are read and dropped.
        count += e.type == event_ + XDamageNotify ? 1 : 0;
    }
    return count;
}

bool FrameCounter::waitForFrame(Clock::duration timeout)
{
    // Damage left over from earlier would satisfy this at once, and the events that end the wait
    // are used up by it.
    return waitUntil([this] { return take() > 0; }, timeout);
}

void expectIdleAfterEnter(FrameCounter& frames, const Process& process)
{
    frames.take();
    desktop().tap(enterKey);
    expectPicture({{"top right block", 2.0, 2.0, Expect::Flat}}, "flat");
    // Without this check, a counter that sees nothing would pass the idle test below.
    ASSERT_GT(frames.take(), 0) << "a frame was drawn but not seen: the count proves nothing";

    // What the compositor or server still has in flight for that frame is let through first.
    constexpr auto settling = 200ms;
    constexpr auto idle = 2s;
    std::this_thread::sleep_for(settling);
    frames.take();
    // Read only after the settling time, so that the work of finishing the frame is not charged to
    // the idle period.
    const long ticksBefore = process.cpuTicks();
    std::this_thread::sleep_for(idle);
    EXPECT_EQ(frames.take(), 0) << "frames drawn with no input";
    // The process's CPU time is read anew from the system, which cppcheck cannot know.
    // cppcheck-suppress knownConditionTrueFalse
    EXPECT_EQ(process.cpuTicks(), ticksBefore) << "CPU time spent with no input";
}

bool ViewerFixture::start(const std::vector<std::string>& arguments,
                          const std::vector<std::pair<std::string, std::string>>& environment,
                          const std::vector<int>& closed)
{
    // The window is later looked up by its title, which one left by an earlier case would match
    // too.
    if (!desktop().waitUntilNoWindow(10s)) {
        ADD_FAILURE() << "a window titled \"" << viewerTitle << "\" is still there from before";
        return false;
    }
    Launch launch{target().command, desktop().xDisplay(), environment, {}, closed};
    launch.command.insert(launch.command.end(), arguments.begin(), arguments.end());
    viewer = std::make_unique<Process>(launch);
    // The process is kept on failure, so that the caller can report what it wrote to standard
    // error.
    if (!desktop().findWindow(viewer->pid(), target().startUp())) {
        return false;
    }
    session = std::make_unique<XSession>(desktop().xDisplay());
    window = session->waitForWindow(viewerTitle, 5s);
    return window != 0;
}

bool awaitPicture(const std::function<bool(const Screenshot&)>& wanted, Screenshot& last)
{
    return waitForPicture([] { return desktop().grab(); }, wanted, last, target().patience());
}

Screenshot expectPicture(const std::vector<Probe>& probes, const std::string& what)
{
    Screenshot shot;
    const bool ok =
        awaitPicture([&](const Screenshot& s) { return failures(s, probes).empty(); }, shot);
    // The message is built only on failure, so a screenshot is written only then. The failure is
    // not fatal: the case goes on with the picture returned.
    EXPECT_TRUE(ok) << what << ":\n" << failures(shot, probes) << keep(shot, what);
    return shot;
}

Screenshot expectSamePicture(const Screenshot& wanted, const std::string& what)
{
    Screenshot shot;
    const bool ok =
        awaitPicture([&](const Screenshot& s) { return differingPixels(s, wanted) == 0; }, shot);
    EXPECT_TRUE(ok) << what << ": " << differingPixels(shot, wanted)
                    << " pixels differ from the expected picture; " << keep(shot, what);
    return shot;
}

Screenshot roundTripThroughEnter(const Probe& lighted)
{
    desktop().tap(enterKey);
    // The flat picture must be seen before the second Enter; otherwise the lit frame from before
    // could be taken for the new one.
    expectPicture({{lighted.what, lighted.x, lighted.y, Expect::Flat}}, "flat");
    desktop().tap(enterKey);
    return expectPicture({lighted}, "lit again");
}

void expectExitWithStatusZero(Process& process, const std::string& what)
{
    const auto status = process.waitForExit(target().patience());
    if (!status) {
        // Leaves only this function, as the assertion below does; the calling case continues. The
        // exit code has meaning only once WIFEXITED holds.
        FAIL() << "still running after " << what;
    }
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << " after " << what;
    EXPECT_EQ(WEXITSTATUS(*status), 0) << "after " << what;
}

void ViewerFixture::expectTheFixedWindow()
{
    const XWindowAttributes g = x().geometry(window);
    EXPECT_EQ(x().title(window), viewerTitle);
    EXPECT_EQ(g.width, 250);
    EXPECT_EQ(g.height, 250);
    // Size and title hold on every desktop, the position only on those that keep the place a
    // program asks for.
    if (!desktop().keepsPlace()) {
        return;
    }
    if (!target().placesFrame()) {
        const Pixel corner = x().outerCorner(window);
        EXPECT_EQ(corner.x, 50);
        EXPECT_EQ(corner.y, 50);
        return;
    }
    const auto placed = placedByWindows(desktop().xDisplay());
    if (!placed) {
        return;
    }
    // Here the frame is at (50, 50) and the client area lies below its caption, so the X window is
    // compared with the client area instead.
    EXPECT_EQ(placed->frame.x, 50);
    EXPECT_EQ(placed->frame.y, 50);
    EXPECT_GT(placed->client.y, placed->frame.y) << "no caption above the client area";
    EXPECT_EQ(g.x, placed->client.x) << "the X window is not where Windows has the client area";
    EXPECT_EQ(g.y, placed->client.y) << "the X window is not where Windows has the client area";
}

void ViewerFixture::expectEscapeEndsWithStatusZero()
{
    desktop().tap(escapeKey);
    expectExitWithStatusZero(*viewer, "Escape");
}

void ViewerTest::SetUp()
{
    ViewerFixture::SetUp();
    // A fatal failure in the base set-up returns only from there, so it has to be asked about
    // before starting a viewer.
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(start()) << "no window titled \"" << viewerTitle
                         << "\" appeared: " << (viewer ? viewer->standardError() : "");
    // The matching picture stays in `first` for the cases to use.
    ASSERT_TRUE(
        awaitPicture([](const Screenshot& s) { return failures(s, straightLit).empty(); }, first))
        << "first frame:\n"
        << failures(first, straightLit) << keep(first, "first");
}

void ViewerTest::TearDown()
{
    // A set-up that failed before the start has said why; there is no viewer to look at.
    if (!viewer) {
        return;
    }
    // Covers the viewer's whole run, so a case that expects output has to build on ViewerFixture
    // instead.
    EXPECT_EQ(viewer->standardOutput(), "") << "the viewer wrote to standard output";
    EXPECT_EQ(viewer->standardError(), "") << "the viewer wrote to standard error";
}

}  // namespace e2e
