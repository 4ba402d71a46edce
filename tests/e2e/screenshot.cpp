// Takes the README's picture: starts the viewer, turns the model a little with a real drag and
// writes what the window shows as a PNG. Usage: screenshot VIEWER OUTPUT.png
#include <cstdio>
#include <string>

#include "desktop.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s VIEWER OUTPUT.png\n", argv[0]);
        return 2;
    }
    using namespace e2e;
    const auto desktop = makeDesktop("x");
    if (!desktop->problem().empty()) {
        std::fprintf(stderr, "%s\n", desktop->problem().c_str());
        return 1;
    }
    Process viewer({argv[1]}, desktop->xDisplay());
    if (!desktop->findWindow(viewer.pid(), 10s)) {
        std::fprintf(stderr, "no viewer window appeared\n");
        return 1;
    }
    const Grab grab = [&] { return desktop->grab(); };
    Screenshot shot;
    const auto drawn = [](const Screenshot& s) { return near(colourAt(s, 2.0, 2.0), lit); };
    if (!waitForPicture(grab, drawn, shot)) {
        std::fprintf(stderr, "the viewer drew no frame\n");
        return 1;
    }
    // 30 degrees about Y and 20 about X, so that all three directions of rods show.
    desktop->drag(leftButton, 100, 100, 130, 120);
    const Screenshot straight = shot;
    const auto turned = [&straight](const Screenshot& s) {
        if (s.pixels.size() != straight.pixels.size()) {
            return false;
        }
        size_t changed = 0;
        for (size_t i = 0; i < s.pixels.size(); ++i) {
            changed += near(s.pixels[i], straight.pixels[i]) ? 0U : 1U;
        }
        return changed > s.pixels.size() / 20;
    };
    if (!waitForPicture(grab, turned, shot)) {
        std::fprintf(stderr, "the drag did not turn the model\n");
        return 1;
    }
    if (!writePng(shot, argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
