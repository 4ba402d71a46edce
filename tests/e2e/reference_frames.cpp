// Draws the frames that the web page is compared with: the native viewer in a real window on the
// current display, after each of a few inputs, each from a fresh start, written as PNGs named for
// the input. Usage: reference-frames VIEWER DIR
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "x_session.h"

namespace {

using namespace e2e;

struct Frame {
    const char* name;
    std::function<void(XSession&, Window)> input;
};

// Input that turns the model is in window pixels from the top left, as a user drags.
const std::vector<Frame> frames = {
    {"first", [](XSession&, Window) {}},
    {"right30", [](XSession& x, Window w) { x.drag(w, Button1, 100, 100, 130, 100); }},
    {"down20", [](XSession& x, Window w) { x.drag(w, Button1, 100, 100, 100, 120); }},
    {"wide500x250", [](XSession& x, Window w) { x.resize(w, 500, 250); }},
    {"tall250x400", [](XSession& x, Window w) { x.resize(w, 250, 400); }},
    {"both400x300", [](XSession& x, Window w) { x.resize(w, 400, 300); }},
};

bool allFlat(const Screenshot& s)
{
    return std::all_of(s.pixels.begin(), s.pixels.end(),
                       [](const Rgb& p) { return near(p, background) || near(p, flat); });
}

bool shaded(const Screenshot& s)
{
    return !allFlat(s);
}

// Enter twice, seeing the model drawn flat between: every input sent before has then been
// handled, and the frame after is final. Returns the flat frame in `flatShot`.
bool settle(XSession& x, Window w, Screenshot& flatShot, Screenshot& litShot)
{
    x.tapKey(XK_Return);
    if (!x.waitForPicture(w, allFlat, flatShot)) {
        return false;
    }
    x.tapKey(XK_Return);
    return x.waitForPicture(w, shaded, litShot);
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s VIEWER DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[2];
    XSession x;
    for (const Frame& frame : frames) {
        // The viewer of the frame before may not have left the display yet.
        if (!x.waitUntilNoWindow(viewerTitle, std::chrono::seconds(10))) {
            std::fprintf(stderr, "the viewer before this one still has its window\n");
            return 1;
        }
        Process viewer({argv[1]}, std::string(std::getenv("DISPLAY")));
        const Window window = x.waitForWindow(viewerTitle, std::chrono::seconds(10));
        if (window == 0) {
            std::fprintf(stderr, "no viewer window appeared\n");
            return 1;
        }
        x.focus(window);
        Screenshot shot;
        if (!x.waitForPicture(window, shaded, shot)) {
            std::fprintf(stderr, "the viewer drew no frame\n");
            return 1;
        }
        frame.input(x, window);
        Screenshot flatShot;
        if (!settle(x, window, flatShot, shot)) {
            std::fprintf(stderr, "%s: Enter did not switch the lighting off and on\n", frame.name);
            return 1;
        }
        if (!write(shot, dir + "/" + frame.name + ".png") ||
            (frame.name == std::string("first") && !write(flatShot, dir + "/flat.png"))) {
            return 1;
        }
    }
    return 0;
}
