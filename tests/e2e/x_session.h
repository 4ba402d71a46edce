// The X side of the cases: an X server of their own, and a client connection to a display that
// finds the viewer's window, reads it back, asks its window manager and sends XTest input.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "picture.h"
#include "process.h"

namespace e2e {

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
    // How far the frame its manager says it drew round the window reaches beyond it on each side
    // (_NET_FRAME_EXTENTS), all 0 where none says.
    struct Extents {
        int left, right, top, bottom;
    };
    Extents frameExtents(Window w);
    // Whether a manager has put its frame round the window: the window is inside a frame window
    // of the manager's, or the manager says how far a frame drawn beside it reaches, as where the
    // compositor draws the frames itself (KWin 6.7 puts no X window round XWayland's windows).
    bool framed(Window w);
    // The top left corner of the window as the desktop shows it, with that frame.
    Pixel outerCorner(Window w);
    // The name of the running window manager (_NET_SUPPORTING_WM_CHECK), empty if none says.
    std::string windowManagerName();
    // Maps a small window of the session's own and waits until a manager has framed it: a
    // manager can name itself well before it manages windows (on its first start it may be
    // building the font cache). Where none has by the deadline, `seen` says what the screen
    // showed then.
    bool waitForWindowManagerToFrame(Clock::duration timeout, std::string& seen);
    // The screen as a case that failed on it describes it: who holds the window manager's
    // selection, the manager that names itself, and each top-level window (its size, whether it
    // is mapped, its title) with the windows it holds.
    std::string describeScreen();
    // Where the keys go and where the pointer is, against the window `w`.
    std::string describeFocus(Window w);
    // The visual of the window the program draws into: the innermost window that fills `w`.
    GlVisual glVisual(Window w);
    Screenshot grab(Window w);

    void focus(Window w);
    // Pointer position in the window's own pixels.
    void movePointer(Window w, int x, int y);
    Pixel pointer(Window w);
    void pressButton(unsigned int button);
    void releaseButton(unsigned int button);
    // A press and release of the key with this keysym.
    void tapKey(unsigned long keysym);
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
