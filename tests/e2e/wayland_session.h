// A Wayland desktop of the cases' own: a headless compositor (sway) that runs X programs through
// XWayland, with a seat whose pointer and keyboard are virtual devices held for as long as it runs
// (wayland-input). The viewer's window is found, driven, resized and closed through the
// compositor, as a Wayland user's devices and key bindings do, and read back through it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "x_session.h"

namespace e2e {

// A window as the compositor has it: its id, its place on the output and its size in pixels,
// whether it is on a workspace that shows, and the process that owns it.
struct View {
    long id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    long pid = 0;
};

class WaylandSession {
public:
    WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;
    ~WaylandSession();

    // Empty when the compositor, XWayland and the devices are up; otherwise what went wrong.
    const std::string& problem() const { return problem_; }
    // XWayland's display: where the X programs the cases start connect.
    const std::string& xDisplay() const { return xDisplay_; }

    // The window of this title, mapped, owned by `pid` (any, if 0), once there is one, or nullopt
    // at the deadline (looked for at least once).
    std::optional<View> waitForView(const std::string& title, long pid, Clock::duration timeout);
    // Waits until no window has this title; says whether that came before the deadline.
    bool waitUntilNoView(const std::string& title, Clock::duration timeout);
    // The window as it is now, if it is still there.
    std::optional<View> view(long id);

    // What the output shows where the window is, as the compositor composes it.
    Screenshot grab(const View& v);

    // Pointer positions are in the window's own pixels. A press comes where the pointer has moved
    // to inside the window: XWayland places its pointer on motion, not on entry.
    void movePointer(const View& v, int x, int y);
    // Buttons and keys by their codes in Linux's input events (BTN_LEFT, KEY_ENTER).
    void pressButton(int button);
    void releaseButton(int button);
    // Moves in steps of at most `step` pixels from (x0, y0) to (x1, y1).
    void moveInSteps(const View& v, int x0, int y0, int x1, int y1, int step = 3);
    // Presses `button` at (x0, y0), moves in steps to (x1, y1), releases.
    void drag(const View& v, int button, int x0, int y0, int x1, int y1, int step = 3);
    // A press and release of the key, on a US keyboard.
    void tapKey(int key);
    // The pointer taken away with what it holds, as a mouse unplugged mid-drag, and another in.
    void unplugPointer();
    // A command of the compositor's for the window ("resize set 500 250", "kill", "move
    // scratchpad"), as a user's key binding gives it; true if the compositor took it.
    bool command(const View& v, const std::string& what);
    // A command of the compositor's for no window in particular ("scratchpad show").
    bool command(const std::string& what);

private:
    // Runs one of the session's programs (swaymsg, grim) to its end: its standard output, or
    // nullopt if it failed.
    std::optional<std::string> run(const std::vector<std::string>& command);
    // Sends a line to the devices and waits until the compositor has handled it.
    void input(const std::string& line);

    std::string problem_;
    std::string runtimeDir_;
    std::string xDisplay_;
    std::vector<std::pair<std::string, std::string>> environment_;
    std::unique_ptr<Process> compositor_;
    ::Display* cursorHider_ = nullptr;
    std::unique_ptr<Process> devices_;
    size_t handled_ = 0;
};

}  // namespace e2e
