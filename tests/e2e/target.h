// The program the end-to-end cases start, and the ways its builds legitimately differ as seen
// from outside. Every such difference is stated here and nowhere else.
// Usage: e2e_tests [GoogleTest flags] [--desktop NAME] [--windows --client-area EXE | --emulated]
//                  -- COMMAND [ARGS...]   (desktop.h names the desktops; x by default)
#pragma once

#include <string>
#include <vector>

#include "picture.h"
#include "process.h"

namespace e2e {

struct Target {
    // The desktop the program is started on (desktop.h).
    std::string desktop = "x";
    // The program, behind any launcher that runs it (Wine for the Windows build).
    std::vector<std::string> command;
    // The Windows build, run under Wine.
    bool windows = false;
    // For the Windows build: a Windows program, run under Wine beside it, that says where Windows
    // has the viewer's frame and client area, and sets its client area to any size
    // (client-area TITLE [WIDTH HEIGHT]).
    std::string clientArea;

    // Windows puts a window's frame, not its client area, where the program asks; with Wine and
    // no window manager, the client area is the X window, as far in as the frame's border and
    // caption are in Wine's metrics, which differ from one Wine to the next: Windows says where.
    // Under a window manager, Wine keeps Windows' placement, the client area where it is without
    // a manager, and the manager's frame goes round it.
    bool placesFrame() const { return windows; }
    // Wine (10) does not follow a resize of its window from the X side without a window manager:
    // the window is resized through Windows instead, as when a user drags its frame.
    bool resizedThroughWindows() const { return windows; }
    // A window hidden mid-drag reaches the program at once. Wine tells a Windows program of a
    // minimise only once it reads the manager's change, if the window has not been restored by
    // then, and of a bare unmap not at all: what the cases would show there is Wine's timing.
    bool seesHidingAtOnce() const { return !windows; }
    // The build for another architecture, run by qemu's user-mode emulator. An emulated LLVM
    // compiles each shader the driver needs into an empty cache: the first frame comes seconds
    // after the window, and a frame that needs a new shader (Enter's) up to a second or two
    // after the key. Nothing is waited for by a factor: what is expected is awaited, for longer.
    bool emulated = false;

    // Time allowed from the start to the window: Wine starts its own services first.
    Clock::duration startUp() const { return emulated ? 60s : windows ? 30s : 10s; }
    // Time allowed for an awaited picture, frame, line or exit to come.
    Clock::duration patience() const { return emulated ? 30s : 5s; }
    // Closed descriptors 0 to 2 and SIGPIPE belong to POSIX processes: a Windows program has
    // neither.
    bool posix() const { return !windows; }
    // On Windows -display names a display device, and the environment's DISPLAY is kept from the
    // toolkit: a device that does not exist is warned about, and the window opens on the screen
    // there is. Elsewhere -display names the X display and wins over DISPLAY.
    bool displayNamesADevice() const { return windows; }
    // Another program may give a Windows window a client area of no width, below what a user can
    // drag it to; an X window is at least a pixel wide.
    bool clientAreaCanHaveNoWidth() const { return windows; }
    // A console program on Windows ends a text line with CR LF.
    std::string lineEnd() const { return windows ? "\r\n" : "\n"; }
};

// The target named on the test binary's command line; until then a native program's defaults.
const Target& target();
Target& chosenTarget();

// For the Windows build, through the helper: the client area sized (below what a user can drag it
// to, too), and where Windows has the frame's and the client area's top left.
bool resizeThroughWindows(const std::string& display, int width, int height);
struct WindowsPlacement {
    Pixel frame, client;
};
std::optional<WindowsPlacement> placedByWindows(const std::string& display);

}  // namespace e2e
