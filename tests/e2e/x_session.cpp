// The X side of the cases: an Xvfb of their own, and a client connection that finds windows,
// reads them back, asks their window manager, and sends XTest input.
#include "x_session.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace e2e {

// Starts an Xvfb on a display number the server picks, and drives any X display as an ordinary
// client. The session's methods share one connection and find windows by walking the tree from the
// root. Free helpers read trees and properties and build client messages. Window manager requests
// go to the root as messages, while pointer and key input goes through XTest. Input and state
// changes end in a sync, so the server has processed them on return, though the program under test
// may not have reacted yet. Waiting methods therefore poll for the result.
XServer::XServer()
    : process_(systemProgram({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp", "-noreset"},
                             std::nullopt))
{
    // Because of -displayfd 1, Xvfb writes its display number and a newline to standard output
    // once it is ready for clients. Waiting for the newline keeps a half-written number from being
    // taken: "99\n" gives the name ":99".
    if (!waitUntil([this] { return process_.standardOutput().find('\n') != std::string::npos; },
                   10s)) {
        // The name stays empty here, which is how callers tell that the server failed.
        problem_ = "Xvfb did not start: " + process_.standardError();
        return;
    }
    name_ = ":" + process_.standardOutput().substr(0, process_.standardOutput().find('\n'));
}

namespace {
// A window that went away while being looked at is not a reason to end the driver.
int ignoreErrors(::Display* /*display*/, XErrorEvent* /*error*/)
{
    return 0;
}

// A window's place in the tree: its parent (0 if it has gone) and its children.
struct TreeNode {
    Window parent = 0;
    std::vector<Window> children;
};

// One round trip to the server. If the window has gone, the query fails and the node keeps parent
// 0 and no children, so walks simply stop there. Children come in stacking order, bottom first.
TreeNode nodeOf(::Display* dpy, Window w)
{
    Window root = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    TreeNode node;
    // The list is null for a window without children, but the parent has still been filled in.
    if (XQueryTree(dpy, w, &root, &node.parent, &children, &count) != 0 && children != nullptr) {
        node.children.assign(children, children + count);
        XFree(children);
    }
    return node;
}

// A client message about window `w`, with up to five 32-bit items.
XEvent clientMessage(::Display* dpy, Window w, const char* message, const std::vector<long>& data)
{
    // Zeroed first, so items the caller does not give are sent as 0. Xlib wants 32-bit items as
    // long, whatever the size of long.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(dpy, message, False);
    event.xclient.format = 32;
    for (size_t i = 0; i < data.size() && i < 5; ++i) {
        event.xclient.data.l[i] = data[i];
    }
    return event;
}

// A request about window `w` to the window manager, which listens on the root.
void sendToRoot(::Display* dpy, Window w, const char* message, const std::vector<long>& data)
{
    XEvent event = clientMessage(dpy, w, message, data);
    // A window manager selects for substructure redirection on the root, so this mask delivers the
    // message to it. With no manager running, the request has no effect.
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(dpy, False);
}

// A window's property of this type, as bytes; empty if it has none. Items of 32-bit properties
// come as one long each, as Xlib hands them out.
std::vector<unsigned char> propertyOf(::Display* dpy, Window w, const char* name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned char> bytes;
    // The limit counts 32-bit units, so at most 256 items of a 32-bit property are read and
    // anything longer is cut off.
    constexpr long maxLongs = 256;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, maxLongs, False, type,
                           &actualType, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (actualType == type) {
            // Format 32 items occupy a whole long in memory, 8 bytes where long is 64 bits, so
            // format / 8 would copy only half of them there.
            const size_t itemSize = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
            bytes.assign(data, data + count * itemSize);
        }
        XFree(data);
    }
    return bytes;
}

// The first item of a 32-bit property (a window, a number), if the window has it.
std::optional<unsigned long> firstItem(::Display* dpy, Window w, const char* name, Atom type)
{
    const std::vector<unsigned char> bytes = propertyOf(dpy, w, name, type);
    if (bytes.size() < sizeof(long)) {
        return std::nullopt;
    }
    // Copied rather than cast, since the byte vector holds plain bytes and not longs.
    unsigned long item = 0;
    std::memcpy(&item, bytes.data(), sizeof item);
    return item;
}

// The source that _NET_* requests name: a pager, which a window manager always obeys.
constexpr long fromPager = 2;
}  // namespace

XSession::XSession(const std::optional<std::string>& name)
    : dpy_(XOpenDisplay(name ? name->c_str() : nullptr))
{
    if (dpy_ == nullptr) {
        // Throwing from the constructor means the destructor never runs, so XCloseDisplay is not
        // called on a null display.
        throw std::runtime_error("cannot open the test display; run the tests under Xvfb");
    }
    // Xlib's default handler ends the process on an error such as BadWindow. This handler is
    // process-wide, not tied to this connection, so failures must be noticed from return values or
    // from outputs left at their initial values.
    XSetErrorHandler(ignoreErrors);
}

XSession::~XSession()
{
    XCloseDisplay(dpy_);
}

std::string XSession::title(Window w)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(dpy_, w, &name) != 0 && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

Window XSession::waitForWindow(const std::string& wanted, Clock::duration timeout)
{
    // A manager's frame can bear its client's title (mutter's does): the client is the innermost
    // of the windows so titled.
    const auto innermost = [&](Window from) {
        // A depth-first walk with its own stack. Taking from the back visits the topmost sibling
        // first, so of two unrelated windows with the same title the upper one is found.
        Window found = 0;
        std::vector<Window> pending{from};
        while (!pending.empty()) {
            const Window w = pending.back();
            pending.pop_back();
            XWindowAttributes a{};
            if (w != DefaultRootWindow(dpy_) && title(w) == wanted &&
                XGetWindowAttributes(dpy_, w, &a) != 0 && a.map_state == IsViewable) {
                // Dropping the pending windows limits the rest of the walk to this window's
                // descendants. A deeper match then replaces this one: a titled frame gives way to
                // the titled client inside it.
                found = w;
                pending.clear();
            }
            const std::vector<Window> children = nodeOf(dpy_, w).children;
            pending.insert(pending.end(), children.begin(), children.end());
        }
        return found;
    };
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (const Window w = innermost(DefaultRootWindow(dpy_)); w != 0) {
            return w;
        }
        // Checked only after a look, so a timeout of 0 still looks once; waitUntilNoWindow relies
        // on that.
        if (Clock::now() >= deadline) {
            return 0;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

bool XSession::waitUntilNoWindow(const std::string& unwanted, Clock::duration timeout)
{
    return waitUntil([&] { return waitForWindow(unwanted, 0s) == 0; }, timeout);
}

XWindowAttributes XSession::geometry(Window w)
{
    XWindowAttributes a{};
    XGetWindowAttributes(dpy_, w, &a);
    Window child = 0;
    // The attributes give x and y relative to the parent, which under a manager may be the frame.
    // This overwrites them with root coordinates and leaves the size as it was.
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &a.x, &a.y, &child);
    return a;
}

Window XSession::frame(Window w)
{
    // Climbs until the parent is the root. A window that has gone has parent 0 and is returned
    // itself, so it counts as unframed.
    for (;;) {
        const Window parent = nodeOf(dpy_, w).parent;
        if (parent == 0 || parent == DefaultRootWindow(dpy_)) {
            return w;
        }
        w = parent;
    }
}

XSession::Extents XSession::frameExtents(Window w)
{
    const std::vector<unsigned char> bytes = propertyOf(dpy_, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // The property holds left, right, top and bottom in that order, the same as Extents. Fewer
    // than four items leaves all of them 0.
    std::vector<long> items(4, 0);
    if (bytes.size() >= items.size() * sizeof(long)) {
        std::memcpy(items.data(), bytes.data(), items.size() * sizeof(long));
    }
    return {static_cast<int>(items[0]), static_cast<int>(items[1]), static_cast<int>(items[2]),
            static_cast<int>(items[3])};
}

bool XSession::framed(Window w)
{
    const Extents drawn = frameExtents(w);
    return frame(w) != w || drawn.left > 0 || drawn.right > 0 || drawn.top > 0 || drawn.bottom > 0;
}

Pixel XSession::outerCorner(Window w)
{
    const XWindowAttributes at = geometry(w);
    const Extents drawn = frameExtents(w);
    // With extents of 1 on the left and 24 on top, a client area at 101,124 has its outer corner
    // at 100,100. Where the property is absent this is the window's own corner.
    return {at.x - drawn.left, at.y - drawn.top};
}

std::string XSession::windowManagerName()
{
    // The manager's check window names itself on the root and on itself; a stale one does not.
    const auto check =
        firstItem(dpy_, DefaultRootWindow(dpy_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    // The root's property can outlive the manager that set it. The window it names must carry the
    // same property pointing to itself; if that window has gone, the second lookup is empty,
    // compares unequal, and no name is given.
    if (!check || firstItem(dpy_, *check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) != check) {
        return "";
    }
    const auto name =
        propertyOf(dpy_, *check, "_NET_WM_NAME", XInternAtom(dpy_, "UTF8_STRING", False));
    return {name.begin(), name.end()};
}

bool XSession::waitForWindowManagerToFrame(Clock::duration timeout, std::string& seen)
{
    // An ordinary window, not override-redirect, so that a manager may intercept its mapping and
    // reparent it. Being reparented is the sign waited for.
    const Window probe = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 10, 10, 0, 0, 0);
    XStoreName(dpy_, probe, "window manager probe");
    XMapWindow(dpy_, probe);
    sync();
    const bool managed = waitUntil([&] { return frame(probe) != probe; }, timeout);
    if (!managed) {
        // Taken before the probe is destroyed, so the description can show the probe and what
        // became of it.
        seen = describeScreen();
    }
    XDestroyWindow(dpy_, probe);
    sync();
    return managed;
}

std::string XSession::describeScreen()
{
    const auto id = [](Window w) {
        std::ostringstream text;
        text << "0x" << std::hex << w;
        return text.str();
    };
    const Window owner = XGetSelectionOwner(dpy_, XInternAtom(dpy_, "WM_S0", False));
    const std::string manager = windowManagerName();
    std::ostringstream said;
    said << "the window manager's selection "
         << (owner == None ? "held by none" : "held by " + id(owner)) << ", "
         << (manager.empty() ? "no manager names itself" : "the manager is " + manager)
         << "; top-level windows:";
    for (const Window w : nodeOf(dpy_, DefaultRootWindow(dpy_)).children) {
        XWindowAttributes a{};
        // The window may have gone since the root's children were listed.
        if (XGetWindowAttributes(dpy_, w, &a) == 0) {
            continue;
        }
        said << " " << id(w) << " " << a.width << "x" << a.height
             << (a.map_state == IsViewable ? " mapped" : " unmapped")
             << (a.override_redirect != 0 ? " override-redirect" : "");
        if (const std::string name = title(w); !name.empty()) {
            said << " \"" << name << "\"";
        }
        const std::vector<Window> children = nodeOf(dpy_, w).children;
        for (size_t i = 0; i < children.size(); ++i) {
            said << (i == 0 ? " holding " : ", ") << id(children[i]) << " \"" << title(children[i])
                 << "\"";
        }
        said << ";";
    }
    return said.str();
}

std::string XSession::describeFocus(Window w)
{
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focused, &revert);
    const XWindowAttributes a = geometry(w);
    const Pixel at = pointer(w);
    std::ostringstream said;
    said << "the keys go to ";
    if (focused == w) {
        said << "the window";
    } else if (focused == PointerRoot) {
        said << "the window under the pointer";
    } else if (focused == None) {
        said << "no window";
    } else {
        // Back to decimal, or the sizes and positions below would print in hex: 250 as fa.
        said << "0x" << std::hex << focused << std::dec << ", not the window";
    }
    said << "; the window " << a.width << "x" << a.height << " at " << a.x << "," << a.y
         << (a.map_state == IsViewable ? " mapped" : " unmapped") << ", the pointer at " << at.x
         << "," << at.y << " in it";
    return said.str();
}

GlVisual XSession::glVisual(Window w)
{
    // Some platforms draw into a child window that covers the top-level window whole.
    for (;;) {
        const XWindowAttributes outer = geometry(w);
        Window inner = 0;
        for (const Window child : nodeOf(dpy_, w).children) {
            XWindowAttributes a{};
            // Uses the raw attributes, since the test needs the child's position within its
            // parent; geometry would give root coordinates. Only a child at 0,0 with exactly the
            // parent's size counts, and the loop then looks inside it in turn.
            if (XGetWindowAttributes(dpy_, child, &a) != 0 && a.x == 0 && a.y == 0 &&
                a.width == outer.width && a.height == outer.height) {
                inner = child;
            }
        }
        if (inner == 0) {
            break;
        }
        w = inner;
    }
    GlVisual result;
    XWindowAttributes a{};
    if (XGetWindowAttributes(dpy_, w, &a) == 0) {
        return result;
    }
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(a.visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(dpy_, VisualIDMask, &wanted, &count);
    if (info == nullptr) {
        return result;
    }
    int usesGl = 0;
    int rgba = 0;
    int doubleBuffered = 0;
    int depth = 0;
    // glXGetConfig returns 0 on success. The chain stops at the first failure, and values not
    // reached stay 0.
    result.found = glXGetConfig(dpy_, info, GLX_USE_GL, &usesGl) == 0 && usesGl != 0 &&
                   glXGetConfig(dpy_, info, GLX_RGBA, &rgba) == 0 &&
                   glXGetConfig(dpy_, info, GLX_DOUBLEBUFFER, &doubleBuffered) == 0 &&
                   glXGetConfig(dpy_, info, GLX_DEPTH_SIZE, &depth) == 0;
    result.rgba = rgba != 0;
    result.doubleBuffered = doubleBuffered != 0;
    result.depthBits = depth;
    XFree(info);
    return result;
}

Screenshot XSession::grab(Window w)
{
    Screenshot shot;
    XWindowAttributes a{};
    if (XGetWindowAttributes(dpy_, w, &a) == 0) {
        return shot;
    }
    XImage* image = XGetImage(dpy_, w, 0, 0, static_cast<unsigned int>(a.width),
                              static_cast<unsigned int>(a.height), AllPlanes, ZPixmap);
    // XGetImage fails if the window is not viewable or lies partly off the screen, for example.
    // The caller then gets a Screenshot with nothing filled in.
    if (image == nullptr) {
        return shot;
    }
    shot.width = a.width;
    shot.height = a.height;
    shot.pixels.reserve(static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
    // 24-bit TrueColor: eight bits a channel under the visual's masks.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        // Moves the mask down to bit 0 and counts the steps. For mask 0xff00 the shift is 8 and
        // the mask becomes 0xff, so pixel 0x123456 gives 0x34, or 52. The test for 0 keeps an
        // empty mask from looping forever.
        while (mask != 0 && (mask & 1U) == 0) {
            mask >>= 1U;
            ++shift;
        }
        return static_cast<int>((pixel >> static_cast<unsigned>(shift)) & mask);
    };
    // Pixels are stored row by row from the top, so x,y is at index y * width + x.
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            shot.pixels.push_back({channel(p, image->red_mask), channel(p, image->green_mask),
                                   channel(p, image->blue_mask)});
        }
    }
    XDestroyImage(image);
    return shot;
}

void XSession::focus(Window w)
{
    // The server refuses focus to a window that is not viewable, so callers wait until it is shown
    // first. If the window is later hidden, the keys go to whichever window is under the pointer.
    XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime);
    sync();
}

void XSession::movePointer(Window w, int x, int y)
{
    const XWindowAttributes a = geometry(w);
    // XTest takes screen coordinates: for a window at 50,50, the point 60,200 becomes 110,250.
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), a.x + x, a.y + y, CurrentTime);
    sync();
}

Pixel XSession::pointer(Window w)
{
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    // Stays at -1,-1 if the query fails.
    Pixel at{-1, -1};
    unsigned int buttons = 0;
    XQueryPointer(dpy_, w, &root, &child, &rootX, &rootY, &at.x, &at.y, &buttons);
    return at;
}

void XSession::pressButton(unsigned int button)
{
    XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
    sync();
}

void XSession::releaseButton(unsigned int button)
{
    XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
    sync();
}

void XSession::tapKey(unsigned long keysym)
{
    // XTest presses physical keys, so the keysym is mapped to a keycode. No modifier is pressed
    // with it.
    const KeyCode code = XKeysymToKeycode(dpy_, keysym);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    sync();
}

void XSession::resize(Window w, unsigned int width, unsigned int height)
{
    XResizeWindow(dpy_, w, width, height);
    sync();
}

void XSession::askToClose(Window w)
{
    XEvent event = clientMessage(
        dpy_, w, "WM_PROTOCOLS",
        {static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False)), CurrentTime});
    // With an empty event mask the server delivers the event to the client that created the
    // window, so this works without a manager.
    XSendEvent(dpy_, w, False, NoEventMask, &event);
    sync();
}

void XSession::unmap(Window w)
{
    XUnmapWindow(dpy_, w);
    sync();
}

void XSession::map(Window w)
{
    XMapWindow(dpy_, w);
    sync();
}

void XSession::iconify(Window w)
{
    // Sends a request to the root for a manager to act on, so without one the window stays as it
    // is.
    XIconifyWindow(dpy_, w, DefaultScreen(dpy_));
    sync();
}

void XSession::activate(Window w)
{
    sendToRoot(dpy_, w, "_NET_ACTIVE_WINDOW", {fromPager, CurrentTime, 0});
}

void XSession::closeThroughWindowManager(Window w)
{
    // Here the time comes before the source, the reverse of _NET_ACTIVE_WINDOW.
    sendToRoot(dpy_, w, "_NET_CLOSE_WINDOW", {CurrentTime, fromPager});
}

bool XSession::waitUntilShown(Window w, bool shown, Clock::duration timeout)
{
    const auto isShown = [&] {
        XWindowAttributes a{};
        // Viewable means the window and all its ancestors are mapped, so a client in an unmapped
        // frame is not shown.
        if (XGetWindowAttributes(dpy_, w, &a) == 0 || a.map_state != IsViewable) {
            return false;
        }
        // A window manager may map the frame before it moves it into place: shown means on top
        // where the window is.
        const XWindowAttributes at = geometry(w);
        int x = 0;
        int y = 0;
        Window top = 0;
        // Asks which child of the root lies at the window's centre, 175,175 for a 250x250 window
        // at 50,50. That child is a top-level window, so it is compared with the frame and not
        // with the client.
        XTranslateCoordinates(dpy_, DefaultRootWindow(dpy_), DefaultRootWindow(dpy_),
                              at.x + at.width / 2, at.y + at.height / 2, &x, &y, &top);
        return top == frame(w);
    };
    // Waiting for false also succeeds when the window is gone or another covers its centre, not
    // only when it is unmapped.
    return waitUntil([&] { return isShown() == shown; }, timeout);
}

void XSession::sync()
{
    // Waits until the server has handled all requests sent so far. False keeps queued events
    // instead of discarding them.
    XSync(dpy_, False);
}

}  // namespace e2e
