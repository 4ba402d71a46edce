// The outside driver: child process, X client, XTest input, window grabs and PNG output.
#include "x_session.h"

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
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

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

Process::Process(const std::vector<std::string>& command, const std::optional<std::string>& display)
{
    std::vector<char*> argv(command.size() + 1, nullptr);
    std::transform(command.begin(), command.end(), argv.begin(),
                   [](const std::string& word) { return const_cast<char*>(word.c_str()); });
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        if (display) {
            setenv("DISPLAY", display->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
    fcntl(out_, F_SETFL, O_NONBLOCK);
    fcntl(err_, F_SETFL, O_NONBLOCK);
}

Process::~Process()
{
    if (!status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(out_);
    close(err_);
}

void Process::drain()
{
    char buffer[4096];
    for (const auto& [fd, text] : {std::pair{out_, &outText_}, std::pair{err_, &errText_}}) {
        ssize_t n = 0;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
            text->append(buffer, static_cast<size_t>(n));
        }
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

namespace {
// A window that went away while being looked at is not a reason to end the driver.
int ignoreErrors(::Display* /*display*/, XErrorEvent* /*error*/)
{
    return 0;
}
}  // namespace

XSession::XSession() : dpy_(XOpenDisplay(nullptr))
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
    while (Clock::now() < deadline) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count) != 0) {
            for (unsigned int i = 0; i < count && found == 0; ++i) {
                XWindowAttributes a{};
                if (title(children[i]) == wanted && XGetWindowAttributes(dpy_, children[i], &a) &&
                    a.map_state == IsViewable) {
                    found = children[i];
                }
            }
            XFree(children);
        }
        if (found != 0) {
            return found;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return 0;
}

XWindowAttributes XSession::geometry(Window w)
{
    XWindowAttributes a{};
    XGetWindowAttributes(dpy_, w, &a);
    Window child = 0;
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &a.x, &a.y, &child);
    return a;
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

bool XSession::waitForPicture(Window w, const std::function<bool(const Screenshot&)>& wanted,
                              Screenshot& last, Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        last = grab(w);
        if (last.width > 0 && wanted(last)) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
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
    int x = x0;
    int y = y0;
    while (x != x1 || y != y1) {
        const auto towards = [step](int from, int to) {
            return to > from ? std::min(to, from + step) : std::max(to, from - step);
        };
        x = towards(x, x1);
        y = towards(y, y1);
        movePointer(w, x, y);
        // Apart enough that the motion reaches the viewer as many events.
        std::this_thread::sleep_for(2ms);
    }
    releaseButton(button);
}

void XSession::resize(Window w, unsigned int width, unsigned int height)
{
    XResizeWindow(dpy_, w, width, height);
    sync();
}

void XSession::askToClose(Window w)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, w, False, NoEventMask, &event);
    sync();
}

void XSession::sync()
{
    XSync(dpy_, False);
}

}  // namespace e2e
