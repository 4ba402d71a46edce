// The outside driver: child process, X client, XTest input, window grabs and PNG output.
#include "x_session.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace e2e {

bool writePng(const Screenshot& shot, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(shot.width),
                 static_cast<png_uint_32>(shot.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(shot.width) * 3U);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const Rgb c = shot.at(x, y);
            const size_t i = static_cast<size_t>(x) * 3U;
            row[i] = static_cast<png_byte>(c.r);
            row[i + 1] = static_cast<png_byte>(c.g);
            row[i + 2] = static_cast<png_byte>(c.b);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

Pixel pixelOf(const Screenshot& shot, double modelX, double modelY)
{
    const double scale = shot.height / 9.0;
    return {static_cast<int>(std::floor(shot.width / 2.0 + modelX * scale)),
            static_cast<int>(std::floor(shot.height / 2.0 - modelY * scale))};
}

Rgb colourAt(const Screenshot& shot, double modelX, double modelY)
{
    const Pixel p = pixelOf(shot, modelX, modelY);
    return shot.at(p.x, p.y);
}

Process::Process(const Launch& launch)
{
    std::vector<char*> argv(launch.command.size() + 1, nullptr);
    std::transform(launch.command.begin(), launch.command.end(), argv.begin(),
                   [](const std::string& word) { return const_cast<char*>(word.c_str()); });
    int out[2];
    int in[2] = {-1, -1};
    // The test's end of the input is closed in every other child, so that its reader sees the end.
    if (pipe(out) != 0 || (launch.input && pipe2(in, O_CLOEXEC) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    // Standard error goes to a file, which never fills up and blocks a program that writes much.
    char errPath[] = "/tmp/e2e-stderr-XXXXXX";
    err_ = mkstemp(errPath);
    if (err_ == -1) {
        throw std::runtime_error("no file for standard error");
    }
    unlink(errPath);
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        setpgid(0, 0);
        if (launch.input) {
            dup2(in[0], STDIN_FILENO);
            close(in[0]);
            close(in[1]);
        }
        dup2(out[1], STDOUT_FILENO);
        dup2(err_, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        close(err_);
        for (const int fd : launch.closed) {
            close(fd);
        }
        if (launch.display) {
            setenv("DISPLAY", launch.display->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        for (const auto& [name, value] : launch.environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        for (const std::string& name : launch.withheld) {
            unsetenv(name.c_str());
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // Also here, so that the group exists before anything might kill it.
    setpgid(pid_, pid_);
    close(out[1]);
    out_ = out[0];
    fcntl(out_, F_SETFL, O_NONBLOCK);
    if (launch.input) {
        close(in[0]);
        in_ = in[1];
    }
}

Process::~Process()
{
    if (!status_) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ != -1) {
        close(out_);
    }
    if (in_ != -1) {
        close(in_);
    }
    close(err_);
}

bool Process::send(const std::string& text)
{
    size_t sent = 0;
    while (in_ != -1 && sent < text.size()) {
        const ssize_t n = write(in_, text.data() + sent, text.size() - sent);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return in_ != -1;
}

void Process::closeStandardOutput()
{
    drain();
    close(out_);
    out_ = -1;
}

void Process::drain()
{
    char buffer[4096];
    ssize_t n = 0;
    while (out_ != -1 && (n = read(out_, buffer, sizeof buffer)) > 0) {
        outText_.append(buffer, static_cast<size_t>(n));
    }
    // At an offset of the test's own: the program's writes move the file's shared one.
    while ((n = pread(err_, buffer, sizeof buffer, static_cast<off_t>(errText_.size()))) > 0) {
        errText_.append(buffer, static_cast<size_t>(n));
    }
}

std::optional<int> Process::waitForExit(Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!status_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            break;
        }
        drain();
        if (Clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    drain();
    return status_;
}

const std::string& Process::standardOutput()
{
    drain();
    return outText_;
}

const std::string& Process::standardError()
{
    drain();
    return errText_;
}

long Process::cpuTicks() const
{
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stol(field);
        } else if (i == 15) {
            stime = std::stol(field);
        }
    }
    return utime + stime;
}

Launch systemProgram(std::vector<std::string> command, std::optional<std::string> display)
{
    return Launch{std::move(command), std::move(display), {}, {"LD_PRELOAD"}, {}};
}

XServer::XServer()
    : process_(systemProgram({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp", "-noreset"},
                             std::nullopt))
{
    if (!waitUntil([this] { return process_.standardOutput().find('\n') != std::string::npos; },
                   10s)) {
        problem_ = "Xvfb did not start: " + process_.standardError();
        return;
    }
    name_ = ":" + process_.standardOutput().substr(0, process_.standardOutput().find('\n'));
}

bool waitUntil(const std::function<bool()>& done, Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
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

TreeNode nodeOf(::Display* dpy, Window w)
{
    Window root = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    TreeNode node;
    if (XQueryTree(dpy, w, &root, &node.parent, &children, &count) != 0 && children != nullptr) {
        node.children.assign(children, children + count);
        XFree(children);
    }
    return node;
}

// A client message about window `w`, with up to five 32-bit items.
XEvent clientMessage(::Display* dpy, Window w, const char* message, const std::vector<long>& data)
{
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
    constexpr long maxLongs = 256;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, maxLongs, False, type,
                           &actualType, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (actualType == type) {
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
        throw std::runtime_error("cannot open the test display; run the tests under Xvfb");
    }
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
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        std::vector<Window> pending{DefaultRootWindow(dpy_)};
        while (!pending.empty()) {
            const Window w = pending.back();
            pending.pop_back();
            XWindowAttributes a{};
            if (w != DefaultRootWindow(dpy_) && title(w) == wanted &&
                XGetWindowAttributes(dpy_, w, &a) != 0 && a.map_state == IsViewable) {
                return w;
            }
            const std::vector<Window> children = nodeOf(dpy_, w).children;
            pending.insert(pending.end(), children.begin(), children.end());
        }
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
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &a.x, &a.y, &child);
    return a;
}

Window XSession::frame(Window w)
{
    for (;;) {
        const Window parent = nodeOf(dpy_, w).parent;
        if (parent == 0 || parent == DefaultRootWindow(dpy_)) {
            return w;
        }
        w = parent;
    }
}

std::string XSession::windowManagerName()
{
    // The manager's check window names itself on the root and on itself; a stale one does not.
    const auto check =
        firstItem(dpy_, DefaultRootWindow(dpy_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (!check || firstItem(dpy_, *check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) != check) {
        return "";
    }
    const auto name =
        propertyOf(dpy_, *check, "_NET_WM_NAME", XInternAtom(dpy_, "UTF8_STRING", False));
    return {name.begin(), name.end()};
}

bool XSession::waitForWindowManagerToFrame(Clock::duration timeout)
{
    const Window probe = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(dpy_, probe);
    sync();
    const bool framed = waitUntil([&] { return frame(probe) != probe; }, timeout);
    XDestroyWindow(dpy_, probe);
    sync();
    return framed;
}

GlVisual XSession::glVisual(Window w)
{
    // Some platforms draw into a child window that covers the top-level window whole.
    for (;;) {
        const XWindowAttributes outer = geometry(w);
        Window inner = 0;
        for (const Window child : nodeOf(dpy_, w).children) {
            XWindowAttributes a{};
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
    if (image == nullptr) {
        return shot;
    }
    shot.width = a.width;
    shot.height = a.height;
    shot.pixels.reserve(static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
    // 24-bit TrueColor: eight bits a channel under the visual's masks.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1U) == 0) {
            mask >>= 1U;
            ++shift;
        }
        return static_cast<int>((pixel >> static_cast<unsigned>(shift)) & mask);
    };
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

bool waitForPicture(const Grab& grab, const std::function<bool(const Screenshot&)>& wanted,
                    Screenshot& last, Clock::duration timeout, Clock::duration pollInterval)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        last = grab();
        if (last.width > 0 && wanted(last)) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

bool XSession::waitForPicture(Window w, const std::function<bool(const Screenshot&)>& wanted,
                              Screenshot& last, Clock::duration timeout)
{
    return e2e::waitForPicture([&] { return grab(w); }, wanted, last, timeout, pollInterval);
}

void XSession::focus(Window w)
{
    XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime);
    sync();
}

void XSession::movePointer(Window w, int x, int y)
{
    const XWindowAttributes a = geometry(w);
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), a.x + x, a.y + y, CurrentTime);
    sync();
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
    const KeyCode code = XKeysymToKeycode(dpy_, keysym);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    sync();
}

void XSession::drag(Window w, unsigned int button, int x0, int y0, int x1, int y1, int step)
{
    movePointer(w, x0, y0);
    pressButton(button);
    moveInSteps(w, x0, y0, x1, y1, step);
    releaseButton(button);
}

std::vector<Pixel> stepsBetween(int x0, int y0, int x1, int y1, int step)
{
    const auto towards = [step](int from, int to) {
        return to > from ? std::min(to, from + step) : std::max(to, from - step);
    };
    std::vector<Pixel> steps;
    for (Pixel at{x0, y0}; at.x != x1 || at.y != y1;) {
        at = {towards(at.x, x1), towards(at.y, y1)};
        steps.push_back(at);
    }
    return steps;
}

void XSession::moveInSteps(Window w, int x0, int y0, int x1, int y1, int step)
{
    for (const Pixel& at : stepsBetween(x0, y0, x1, y1, step)) {
        movePointer(w, at.x, at.y);
        // Apart enough that the motion reaches the viewer as many events.
        std::this_thread::sleep_for(2ms);
    }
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
    XIconifyWindow(dpy_, w, DefaultScreen(dpy_));
    sync();
}

void XSession::activate(Window w)
{
    sendToRoot(dpy_, w, "_NET_ACTIVE_WINDOW", {fromPager, CurrentTime, 0});
}

void XSession::closeThroughWindowManager(Window w)
{
    sendToRoot(dpy_, w, "_NET_CLOSE_WINDOW", {CurrentTime, fromPager});
}

bool XSession::waitUntilShown(Window w, bool shown, Clock::duration timeout)
{
    const auto isShown = [&] {
        XWindowAttributes a{};
        if (XGetWindowAttributes(dpy_, w, &a) == 0 || a.map_state != IsViewable) {
            return false;
        }
        // A window manager may map the frame before it moves it into place: shown means on top
        // where the window is.
        const XWindowAttributes at = geometry(w);
        int x = 0;
        int y = 0;
        Window top = 0;
        XTranslateCoordinates(dpy_, DefaultRootWindow(dpy_), DefaultRootWindow(dpy_),
                              at.x + at.width / 2, at.y + at.height / 2, &x, &y, &top);
        return top == frame(w);
    };
    return waitUntil([&] { return isShown() == shown; }, timeout);
}

void XSession::sync()
{
    XSync(dpy_, False);
}

}  // namespace e2e
