// The desktop the viewer's window is on, as the end-to-end cases meet it: where programs started
// there connect, the window found and read back, input from the desktop's own devices, and its
// own ways to resize, hide and close a window. Each desktop is one implementation of it; what a
// desktop cannot do, or does otherwise, is said here once with its reason, and the cases ask only
// that, never which desktop they are on.
// Desktops: x (the test display, no window manager), openbox (an Xvfb of its own under openbox),
// sway, mutter and kwin (each headless, the viewer an X client of their XWayland).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "picture.h"
#include "process.h"

namespace e2e {

// A mouse button: X's number for it, and Linux's input code (BTN_LEFT ...).
struct Button {
    unsigned int x;
    int code;
};
inline constexpr Button leftButton{1, 0x110};
inline constexpr Button rightButton{3, 0x111};
inline constexpr Button middleButton{2, 0x112};

// A key of a US keyboard: X's keysym for it, and Linux's input code (KEY_ENTER ...).
struct Key {
    const char* name;
    unsigned long keysym;
    int code;
};
extern const Key enterKey;
extern const Key escapeKey;
// Keys the viewer does nothing with: letters, digits, function keys, editing and arrow keys.
extern const std::vector<Key> otherKeys;

class Desktop {
public:
    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    virtual ~Desktop() = default;

    // Empty once the desktop is up; otherwise what went wrong.
    const std::string& problem() const { return problem_; }
    // The X display that programs started on the desktop connect to.
    const std::string& xDisplay() const { return xDisplay_; }

    // The viewer's window, shown, of the program `owner` started, once there is one: the calls
    // below act on it. False at the deadline (looked for at least once).
    virtual bool findWindow(pid_t owner, Clock::duration timeout) = 0;
    // No window with the viewer's title is left, by the deadline: a killed viewer's window goes
    // only once the server has read that its connection closed, and under load the one of the
    // case before can still be there, showing its last frame.
    virtual bool waitUntilNoWindow(Clock::duration timeout) = 0;
    // What the window shows now.
    virtual Screenshot grab() = 0;

    // Pointer positions are in the window's own pixels.
    virtual void movePointer(int x, int y) = 0;
    virtual void press(Button button) = 0;
    virtual void release(Button button) = 0;
    // A press and release of the key.
    virtual void tap(const Key& key) = 0;
    // Moves in steps of a few pixels, apart enough that the program sees many motion events.
    void moveInSteps(int x0, int y0, int x1, int y1);
    // Presses `button` at (x0, y0), moves in steps to (x1, y1), releases. The pointer moves
    // inside first: under XWayland a press counts where the pointer has moved, not where it
    // entered.
    void drag(Button button, int x0, int y0, int x1, int y1);

    // The window's client area resized, as the desktop's own commands or its program do; false
    // if the desktop refused.
    virtual bool resize(int width, int height) = 0;
    // The window hidden (minimised, or unmapped where there is no window manager), and shown and
    // focused again; each waits until it has happened and says whether it did.
    virtual bool hide() = 0;
    virtual bool show() = 0;
    // The window closed as the desktop's user closes it; false if the desktop refused.
    virtual bool close() = 0;
    // The pointer taken away with whatever it holds, as a mouse unplugged mid-drag, and another
    // plugged in. The Wayland desktops' devices can be; XTest's pointer is the X server's own.
    virtual bool canUnplugPointer() const { return false; }
    virtual void unplugPointer() {}

    // The window's frame, or the window where nothing frames it, is where the program asks. sway
    // puts a floating window in the middle of its output instead.
    virtual bool keepsPlace() const { return true; }
    // A window manager puts a frame with a title bar round the window. sway is configured
    // without borders; a bare X server has no manager.
    virtual bool frames() const = 0;
    // What the desktop shows, in words, for a case that failed on it; empty where it cannot say.
    virtual std::string describe() { return {}; }

protected:
    std::string problem_;
    std::string xDisplay_;
};

// The desktops' names.
extern const std::vector<std::string> desktops;
// The desktop named on the test binary's command line, made at the first call.
Desktop& desktop();
// A desktop by its name, or nullptr if there is none of that name.
std::unique_ptr<Desktop> makeDesktop(const std::string& name);
std::unique_ptr<Desktop> makeXDesktop(const std::string& name);
std::unique_ptr<Desktop> makeWaylandDesktop(const std::string& name);

}  // namespace e2e
