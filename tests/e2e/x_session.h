// Drives the built viewer from outside, as a user does: starts it on the test display, finds its
// window, sends real input through XTest and reads what the window shows.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "colour.h"

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What a window showed, top row first.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

bool writePng(const Screenshot& shot, const std::string& path);

// What the viewer shows, as seen from outside its window.
inline const std::string viewerTitle = "Gestion clavier";
inline constexpr Rgb background{204, 204, 204};  // 0.8 grey
inline constexpr Rgb flat{128, 51, 153};         // (0.5, 0.2, 0.6), lighting off
// A face turned squarely to the light: OpenGL's default ambient (0.2 of the scene times 0.2 of
// the material) plus the full diffuse model colour.
inline constexpr Rgb lit{138, 61, 163};

// A point of the model's plane z = 0 in window pixels (top row 0): the projection shows nine
// model units across the window's height, centred, with square pixels.
struct Pixel {
    int x, y;
};
Pixel pixelOf(const Screenshot& shot, double modelX, double modelY);
// The colour at that point.
Rgb colourAt(const Screenshot& shot, double modelX, double modelY);

// A program started as a child process, its standard output and error captured. Killed when
// dropped if it is still running.
class Process {
public:
    // Starts command[0] with the rest as its arguments; `display` replaces DISPLAY in its
    // environment, nullopt removes it.
    Process(const std::vector<std::string>& command, const std::optional<std::string>& display);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    // The wait status once the process has ended within `timeout`, else nullopt.
    std::optional<int> waitForExit(Clock::duration timeout);
    // Everything written so far.
    const std::string& standardOutput();
    const std::string& standardError();
    // CPU time spent so far, in clock ticks, from /proc.
    long cpuTicks() const;

private:
    void drain();
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
    std::string errText_;
    std::optional<int> status_;
};

// A client connection to the test display.
class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    ::Display* display() const { return dpy_; }
    // The top-level window with this title, once it is mapped, or 0 at the deadline.
    Window waitForWindow(const std::string& wanted, Clock::duration timeout);
    std::string title(Window w);
    // Position relative to the root window, and size.
    XWindowAttributes geometry(Window w);
    Screenshot grab(Window w);
    // Grabs until `wanted` holds or the timeout passes; `last` keeps the final grab.
    bool waitForPicture(Window w, const std::function<bool(const Screenshot&)>& wanted,
                        Screenshot& last, Clock::duration timeout = 5s);

    void focus(Window w);
    // Pointer position in the window's own pixels.
    void movePointer(Window w, int x, int y);
    void pressButton(unsigned int button);
    void releaseButton(unsigned int button);
    // A press and release of the key with this keysym.
    void tapKey(unsigned long keysym);
    // Press `button` at (x0, y0), move in steps of at most `step` pixels to (x1, y1), release.
    void drag(Window w, unsigned int button, int x0, int y0, int x1, int y1, int step = 3);
    void resize(Window w, unsigned int width, unsigned int height);
    // Sends WM_DELETE_WINDOW, as a window manager does when the user closes the window.
    void askToClose(Window w);
    void sync();

    // How long the waits sleep between looks.
    Clock::duration pollInterval = 10ms;

private:
    ::Display* dpy_ = nullptr;
};

}  // namespace e2e
