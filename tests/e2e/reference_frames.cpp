// Draws the frames that the web page is compared with: the native viewer in a real window on the
// current display, after each of a few inputs, each from a fresh start, written as PNGs named for
// the input. With --traced, each viewer runs under apitrace, its calls kept as NAME.trace, and is
// ended by Escape so that the trace is whole. Usage: reference-frames VIEWER DIR [--traced]
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "desktop.h"

namespace {

using namespace e2e;

struct Frame {
    const char* name = nullptr;
    std::function<void(Desktop&)> input;
};

// Input that turns the model is in window pixels from the top left, as a user drags.
const std::vector<Frame> frames = {
    {"first", [](Desktop&) {}},
    {"right30", [](Desktop& d) { d.drag(leftButton, 100, 100, 130, 100); }},
    {"down20", [](Desktop& d) { d.drag(leftButton, 100, 100, 100, 120); }},
    {"wide500x250", [](Desktop& d) { d.resize(500, 250); }},
    {"tall250x400", [](Desktop& d) { d.resize(250, 400); }},
    {"both400x300", [](Desktop& d) { d.resize(400, 300); }},
    // In a window that is not square, a pixel down is still a degree.
    {"wide500x250down20",
     [](Desktop& d) {
         d.resize(500, 250);
         d.drag(leftButton, 100, 100, 100, 120);
     }},
};

// The frames are made while other work may load the machine (CI's other legs): a picture that
// comes is taken at once, so waiting long costs only a run that fails.
constexpr auto patience = 30s;

bool flatOrBackground(const Rgb& p)
{
    return near(p, background) || near(p, flat);
}

bool allFlat(const Screenshot& s)
{
    return std::all_of(s.pixels.begin(), s.pixels.end(), flatOrBackground);
}

bool shaded(const Screenshot& s)
{
    return !allFlat(s);
}

// The viewer's own first frame: cleared to the background out to every edge, the model lit. A
// window it has not drawn in yet shows the screen under it, black, which is neither flat nor
// background either; input sent then comes before the first frame, and a resize then leaves that
// frame drawn at the window's first size (Mesa takes the size when the context is made current
// and after each swap), the rest of the window black.
bool firstDrawn(const Screenshot& s)
{
    for (int x = 0; x < s.width; ++x) {
        if (!near(s.at(x, 0), background) || !near(s.at(x, s.height - 1), background)) {
            return false;
        }
    }
    for (int y = 0; y < s.height; ++y) {
        if (!near(s.at(0, y), background) || !near(s.at(s.width - 1, y), background)) {
            return false;
        }
    }
    return s.width > 0 && shaded(s);
}

// Pixels of a picture that the flat model and the background do not account for.
std::ptrdiff_t notFlat(const Screenshot& s)
{
    return std::count_if(s.pixels.begin(), s.pixels.end(),
                         [](const Rgb& p) { return !flatOrBackground(p); });
}

// Enter twice, seeing the model drawn flat between: every input sent before has then been
// handled, and the frame after is final. Returns the flat frame in `flatShot`.
bool settle(Desktop& d, const char* name, Screenshot& flatShot, Screenshot& litShot)
{
    const Grab grab = [&d] { return d.grab(); };
    d.tap(enterKey);
    if (!waitForPicture(grab, allFlat, flatShot, patience)) {
        std::fprintf(stderr,
                     "%s: Enter did not switch the lighting off (the window showed %dx%d, %td "
                     "pixels in it neither flat nor background; %s)\n",
                     name, flatShot.width, flatShot.height, notFlat(flatShot),
                     d.describe().c_str());
        return false;
    }
    d.tap(enterKey);
    if (!waitForPicture(grab, shaded, litShot, patience)) {
        std::fprintf(stderr, "%s: Enter did not switch the lighting on again (%s)\n", name,
                     d.describe().c_str());
        return false;
    }
    return true;
}

bool write(const Screenshot& shot, const std::string& path)
{
    if (!writePng(shot, path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool traced = argc == 4 && argv[3] == std::string("--traced");
    if (argc != 3 && !traced) {
        std::fprintf(stderr, "usage: %s VIEWER DIR [--traced]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[2];
    const auto desktop = makeDesktop("x");
    if (!desktop->problem().empty()) {
        std::fprintf(stderr, "%s\n", desktop->problem().c_str());
        return 1;
    }
    for (const Frame& frame : frames) {
        // The viewer of the frame before may not have left the display yet.
        if (!desktop->waitUntilNoWindow(10s)) {
            std::fprintf(stderr, "the viewer before this one still has its window\n");
            return 1;
        }
        std::vector<std::string> command = {argv[1]};
        if (traced) {
            command.insert(command.begin(),
                           {"apitrace", "trace", "--output", dir + "/" + frame.name + ".trace"});
        }
        Process viewer(command, desktop->xDisplay());
        if (!desktop->findWindow(viewer.pid(), 10s)) {
            std::fprintf(stderr, "no viewer window appeared\n");
            return 1;
        }
        Screenshot shot;
        if (!waitForPicture([&] { return desktop->grab(); }, firstDrawn, shot, patience)) {
            std::fprintf(stderr, "the viewer drew no frame\n");
            return 1;
        }
        frame.input(*desktop);
        Screenshot flatShot;
        if (!settle(*desktop, frame.name, flatShot, shot)) {
            return 1;
        }
        if (!write(shot, dir + "/" + frame.name + ".png") ||
            (frame.name == std::string("first") && !write(flatShot, dir + "/flat.png"))) {
            return 1;
        }
        if (traced) {
            desktop->tap(escapeKey);
            const auto status = viewer.waitForExit(patience);
            if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
                std::fprintf(stderr, "%s: the traced viewer did not end at Escape: %s\n",
                             frame.name, viewer.standardError().c_str());
                return 1;
            }
        }
    }
    return 0;
}
