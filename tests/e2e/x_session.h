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
// A face at `cosine` to the light: OpenGL's default ambient (0.2 of the scene times 0.2 of the
// material) plus the diffuse model colour by the cosine.
inline Rgb litAt(double cosine)
{
    const auto c = static_cast<float>(cosine);
    return toRgb(0.04F + 0.5F * c, 0.04F + 0.2F * c, 0.04F + 0.6F * c);
}
// A face turned squarely to the light: (138, 61, 163).
inline const Rgb lit = litAt(1.0);

// A point of the model's plane z = 0 in window pixels (top row 0): the projection shows nine
// model units across the window's height, centred, with square pixels.
struct Pixel {
    int x, y;
};
Pixel pixelOf(const Screenshot& shot, double modelX, double modelY);
// The colour at that point.
Rgb colourAt(const Screenshot& shot, double modelX, double modelY);

// The points from (x0, y0) to (x1, y1), the last included and the first not, at most `step`
// pixels apart in each direction.
std::vector<Pixel> stepsBetween(int x0, int y0, int x1, int y1, int step);

// How a program is started: the command, its display, and where its environment and standard
// streams differ from the test's own.
struct Launch {
    std::vector<std::string> command;    // command[0], found on PATH, with the rest as arguments
    std::optional<std::string> display;  // DISPLAY in its environment; nullopt removes it
    std::vector<std::pair<std::string, std::string>> environment;  // further variables it gets
    std::vector<std::string> withheld;  // variables of the test's that it does not inherit
    std::vector<int> closed;  // of its standard streams 0, 1 and 2, those it starts without
    bool input = false;       // its standard input is a pipe that Process::send writes into
};

// A program started as a child process in a process group of its own, its standard output read
// through a pipe and its standard error kept in a file. The group is killed when the process is
// dropped still running, so nothing it started outlives it either.
class Process {
public:
    explicit Process(const Launch& launch);
    Process(const std::vector<std::string>& command, const std::optional<std::string>& display)
        : Process(Launch{command, display, {}, {}, {}})
    {
    }
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    // The wait status once the process has ended within `timeout`, else nullopt.
    std::optional<int> waitForExit(Clock::duration timeout);
    // Everything written so far.
    const std::string& standardOutput();
    const std::string& standardError();
    // Closes the test's end of the program's standard output: its reader goes away.
    void closeStandardOutput();
    // Writes to the program's standard input, where it was started with one.
    bool send(const std::string& text);
    // CPU time spent so far, in clock ticks, from /proc.
    long cpuTicks() const;

private:
    void drain();
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
    std::string errText_;
    std::optional<int> status_;
};

// A program of the system's, not the one under test (an X server, a window manager): started
// without the sanitizer runtime that the tests may preload.
Launch systemProgram(std::vector<std::string> command, std::optional<std::string> display);

// An Xvfb server of the caller's own, on a display number it picks itself, for cases that need
// a display of their own or a second one. It is stopped when dropped.
class XServer {
public:
    XServer();
    // ":N", or empty if the server did not start; then `problem` says why.
    const std::string& name() const { return name_; }
    const std::string& problem() const { return problem_; }

private:
    Process process_;
    std::string name_;
    std::string problem_;
};

// Checks `done` every few milliseconds until it holds or the timeout passes; says which.
bool waitUntil(const std::function<bool()>& done, Clock::duration timeout);

// What a window shows now, however it is read back.
using Grab = std::function<Screenshot()>;
// Grabs until `wanted` holds or the timeout passes; `last` keeps the final grab.
bool waitForPicture(const Grab& grab, const std::function<bool(const Screenshot&)>& wanted,
                    Screenshot& last, Clock::duration timeout = 5s,
                    Clock::duration pollInterval = 10ms);

// How the window's OpenGL drawable was made, as GLX describes its visual.
struct GlVisual {
    bool found = false;  // the visual is one GLX knows
    bool rgba = false;
    bool doubleBuffered = false;
    int depthBits = 0;
};

// A client connection to an X display: the test display, or the one named.
class XSession {
public:
    explicit XSession(const std::optional<std::string>& name = std::nullopt);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    ::Display* display() const { return dpy_; }
    // The mapped window with this title, once there is one, or 0 at the deadline (looked for at
    // least once). Under a window manager that is the client window inside the manager's frame.
    Window waitForWindow(const std::string& wanted, Clock::duration timeout);
    // Waits until no mapped window has this title; says whether that came before the deadline.
    bool waitUntilNoWindow(const std::string& unwanted, Clock::duration timeout);
    std::string title(Window w);
    // Position relative to the root window, and size.
    XWindowAttributes geometry(Window w);
    // The window's top-level ancestor: a window manager's frame around it, or itself.
    Window frame(Window w);
    // The name of the running window manager (_NET_SUPPORTING_WM_CHECK), empty if none says.
    std::string windowManagerName();
    // Maps a small window of the session's own and waits until a manager has framed it: a
    // manager can name itself well before it manages windows (on its first start it may be
    // building the font cache).
    bool waitForWindowManagerToFrame(Clock::duration timeout);
    // The visual of the window the program draws into: the innermost window that fills `w`.
    GlVisual glVisual(Window w);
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
    // Move the pointer from (x0, y0) to (x1, y1) in steps of at most `step` pixels, apart enough
    // in time that the program sees many motion events.
    void moveInSteps(Window w, int x0, int y0, int x1, int y1, int step = 3);
    // Press `button` at (x0, y0), move in steps to (x1, y1), release.
    void drag(Window w, unsigned int button, int x0, int y0, int x1, int y1, int step = 3);
    void resize(Window w, unsigned int width, unsigned int height);
    // Sends WM_DELETE_WINDOW, as a window manager does when the user closes the window.
    void askToClose(Window w);
    // Unmaps and maps the window directly, as a program can without a window manager.
    void unmap(Window w);
    void map(Window w);
    // Asks the window manager, as a pager or a window's buttons do: to minimise the window, to
    // bring it back and give it the focus, and to close it (_NET_CLOSE_WINDOW).
    void iconify(Window w);
    void activate(Window w);
    void closeThroughWindowManager(Window w);
    // The window is shown (viewable, and on top at its place), or not, by the deadline.
    bool waitUntilShown(Window w, bool shown, Clock::duration timeout = 5s);
    void sync();

    // How long the waits sleep between looks.
    Clock::duration pollInterval = 10ms;

private:
    ::Display* dpy_ = nullptr;
};

}  // namespace e2e
