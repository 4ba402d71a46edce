// The Wayland desktops: sway, GNOME's mutter and KDE's KWin, each headless in a runtime folder of
// its own (mutter and KWin with a session bus of their own too), running the viewer through
// XWayland. Input comes from the seat's own devices, held by a helper as long as the desktop runs.
#include <X11/Xlib.h>
#include <linux/input-event-codes.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "desktop.h"
#include "x_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A window as sway has it: its id, its place on the output and its size in pixels, whether it is
// on a workspace that shows, and the process that owns it.
struct View {
    long id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    long pid = 0;
};

// The headless output, in pixels: room for the window at its largest in the cases.
constexpr int outputWidth = 800;
constexpr int outputHeight = 600;

// The compositor's configuration: XWayland from the start, windows without borders, and the
// viewer's window floating, so that it keeps the size it asks for (tiled, it would fill the
// output).
std::string configuration(const std::string& title)
{
    return "xwayland force\n"
           "output * resolution " +
           std::to_string(outputWidth) + "x" + std::to_string(outputHeight) +
           " position 0 0\n"
           "default_border none\n"
           "default_floating_border none\n"
           "for_window [title=\"^" +
           title + "$\"] floating enable\n";
}

// A node of the compositor's tree, as the jq program below prints it.
std::optional<View> parseView(const std::string& line)
{
    std::istringstream words(line);
    View v;
    std::string visible;
    if (!(words >> v.id >> v.x >> v.y >> v.width >> v.height >> visible >> v.pid)) {
        return std::nullopt;
    }
    v.visible = visible == "true";
    return v;
}

// Windows (not workspaces or outputs) with this title, or this id, one line each.
constexpr const char* viewsProgram =
    R"jq(.. | objects | select((.type == "con" or .type == "floating_con") and .pid != null)
       | select(if $id == 0 then .name == $title else .id == $id end)
       | "\(.id) \(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height) \(.visible) \(.pid)")jq";

// The compositor's tree read with that program, for a title or an id ($0), the program in $1.
constexpr const char* viewsByTitle =
    R"(swaymsg -r -t get_tree | jq -r --arg title "$0" --argjson id 0 "$1")";
constexpr const char* viewById =
    R"(swaymsg -r -t get_tree | jq -r --arg title "" --argjson id "$0" "$1")";

// A binary PPM (P6) image with 8 bits a channel, as grim writes it.
Screenshot parsePpm(const std::string& data)
{
    Screenshot shot;
    std::istringstream in(data);
    std::string magic;
    int maximum = 0;
    if (!(in >> magic >> shot.width >> shot.height >> maximum) || magic != "P6" || maximum != 255) {
        return {};
    }
    in.get();
    const auto start = static_cast<size_t>(in.tellg());
    const size_t count = static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height);
    if (data.size() < start + 3 * count) {
        return {};
    }
    shot.pixels.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto byte = [&](size_t k) {
            return static_cast<unsigned char>(data[start + 3 * i + k]);
        };
        shot.pixels.push_back({byte(0), byte(1), byte(2)});
    }
    return shot;
}

// The output's pixels are read back as the compositor composes them, the pointer's image with
// them. X windows show the cursor of the root unless they set one of their own, as the viewer does
// not: an empty one, for as long as the connection that made it is open.
::Display* hideCursor(const std::string& display)
{
    ::Display* dpy = XOpenDisplay(display.c_str());
    if (dpy == nullptr) {
        return nullptr;
    }
    const Window root = DefaultRootWindow(dpy);
    char nothing = 0;
    const Pixmap empty = XCreateBitmapFromData(dpy, root, &nothing, 1, 1);
    XColor black{};
    const Cursor none = XCreatePixmapCursor(dpy, empty, empty, &black, &black, 0, 0);
    XDefineCursor(dpy, root, none);
    XFreePixmap(dpy, empty);
    XSync(dpy, False);
    return dpy;
}

// What the Wayland desktops share: a runtime folder of their own, the compositor started in it,
// and the devices. The devices are a helper that holds a pointer and a keyboard of the seat and
// takes one command a line, answering "ok" once the compositor has handled it (wayland_input.cpp,
// mutter_input.py): "move X Y" on the output, "button CODE 0|1", "key CODE 0|1", and "unplug 0 0"
// to take them away, as a mouse unplugged, and plug in new ones.
class Compositor : public Desktop {
public:
    Compositor()
    {
        if (std::string(WAYLAND_INPUT).empty()) {
            problem_ = "the cases were built without the Wayland desktops (the wayland preset, or "
                       "-DTEST_WAYLAND=ON)";
            return;
        }
        // A write to devices that have gone fails instead of ending the test program.
        std::signal(SIGPIPE, SIG_IGN);
        std::string dir = (fs::temp_directory_path() / "desktop-XXXXXX").string();
        if (mkdtemp(dir.data()) == nullptr) {
            problem_ = "no runtime folder for the compositor";
            return;
        }
        runtimeDir_ = dir;
        environment_ = {{"XDG_RUNTIME_DIR", runtimeDir_}};
    }
    ~Compositor() override
    {
        devices_.reset();
        compositor_.reset();
        if (!runtimeDir_.empty()) {
            std::error_code ignored;
            fs::remove_all(runtimeDir_, ignored);
        }
    }
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    void press(Button button) override { input("button " + std::to_string(button.code) + " 1"); }
    void release(Button button) override { input("button " + std::to_string(button.code) + " 0"); }
    void tap(const Key& key) override
    {
        input("key " + std::to_string(key.code) + " 1");
        input("key " + std::to_string(key.code) + " 0");
    }
    bool canUnplugPointer() const override { return true; }
    void unplugPointer() override { input("unplug 0 0"); }

protected:
    // A program of the session's, with its environment.
    Launch inSession(std::vector<std::string> command) const
    {
        Launch launch = systemProgram(std::move(command), std::nullopt);
        launch.environment = environment_;
        launch.withheld.insert(launch.withheld.end(),
                               {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DBUS_SESSION_BUS_ADDRESS"});
        return launch;
    }
    // Runs one of the session's programs to its end: its standard output, or nullopt if it failed.
    std::optional<std::string> run(const std::vector<std::string>& command) const
    {
        Process program(inSession(command));
        const auto status = program.waitForExit(10s);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
            return std::nullopt;
        }
        return program.standardOutput();
    }
    // A script the compositor runs: it says where XWayland, its key and the session bus are, in
    // files of the runtime folder. As mutter's and KWin's session it lasts until the desktop is
    // dropped, as their session ends with it; sway runs it as a program of a session of its own.
    std::string sessionScript(bool lasting) const
    {
        std::string script = runtimeDir_ + "/session";
        std::ofstream(script)
            << "#!/bin/sh\n"
               "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$XDG_RUNTIME_DIR/bus\"\n"
               "echo \"$XAUTHORITY\" > \"$XDG_RUNTIME_DIR/authority\"\n"
               "echo \"$DISPLAY\" > \"$XDG_RUNTIME_DIR/display.new\"\n"
               "mv \"$XDG_RUNTIME_DIR/display.new\" \"$XDG_RUNTIME_DIR/display\"\n"
            << (lasting ? "exec sleep 1000000\n" : "");
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }
    // The X display (and session bus) that the session script said, once it has.
    bool readSession(const std::string& name)
    {
        waitUntil(
            [&] {
                std::ifstream in(runtimeDir_ + "/display");
                return (std::getline(in, xDisplay_) && !xDisplay_.empty()) ||
                       compositor_->waitForExit(0s).has_value();
            },
            30s);
        std::ifstream bus(runtimeDir_ + "/bus");
        std::string address;
        if (std::getline(bus, address) && !address.empty()) {
            environment_.emplace_back("DBUS_SESSION_BUS_ADDRESS", address);
        }
        // mutter's XWayland (and KWin's before 6.7) lets in only the clients with its key: the
        // cases' own connections, and the programs they start. KWin 6.7 gives none, and needs none.
        std::ifstream authority(runtimeDir_ + "/authority");
        std::string file;
        if (std::getline(authority, file) && !file.empty()) {
            setenv("XAUTHORITY", file.c_str(), 1);
        }
        if (xDisplay_.empty()) {
            problem_ = name + " did not start its session: " + compositor_->standardError();
            return false;
        }
        return true;
    }
    bool startDevices(std::vector<std::string> command)
    {
        Launch devices = inSession(std::move(command));
        devices.input = true;
        devices_ = std::make_unique<Process>(devices);
        if (!waitUntil(
                [&] {
                    return devices_->standardOutput().find("ready\n") != std::string::npos ||
                           devices_->waitForExit(0s).has_value();
                },
                30s) ||
            devices_->standardOutput().find("ready\n") == std::string::npos) {
            problem_ = "no pointer and keyboard for the seat: " + devices_->standardError();
            return false;
        }
        return true;
    }
    // Sends a line to the devices and waits until the compositor has handled it.
    void input(const std::string& line)
    {
        if (!devices_ || !devices_->send(line + "\n")) {
            throw std::runtime_error("the devices are gone: " + line);
        }
        ++handled_;
        const auto answered = [this] {
            const std::string& said = devices_->standardOutput();
            size_t count = 0;
            for (size_t at = said.find("ok\n"); at != std::string::npos;
                 at = said.find("ok\n", at + 1)) {
                ++count;
            }
            return count >= handled_;
        };
        if (!waitUntil(answered, 10s)) {
            throw std::runtime_error("the compositor did not take \"" + line + "\": " +
                                     devices_->standardOutput() + devices_->standardError());
        }
    }
    void moveOnOutput(int x, int y)
    {
        input("move " + std::to_string(std::max(0, x)) + " " + std::to_string(std::max(0, y)));
    }

    std::string runtimeDir_;
    std::vector<std::pair<std::string, std::string>> environment_;
    std::unique_ptr<Process> compositor_;
    std::unique_ptr<Process> devices_;

private:
    size_t handled_ = 0;
};

// sway, started headless with a configuration of the desktop's own; windows are found, resized,
// hidden and closed through its IPC (swaymsg, read with jq), read back as it composes them (grim),
// and the devices are virtual ones of the wlroots protocols (wayland-input).
class Sway : public Compositor {
public:
    Sway()
    {
        if (!problem_.empty()) {
            return;
        }
        const std::string config = runtimeDir_ + "/config";
        std::ofstream(config) << configuration(viewerTitle);
        Launch sway = inSession({"sway", "-c", config});
        sway.environment.insert(sway.environment.end(), {{"WLR_BACKENDS", "headless"},
                                                         {"WLR_RENDERER", "pixman"},
                                                         {"WLR_LIBINPUT_NO_DEVICES", "1"}});
        sway.withheld.emplace_back("SWAYSOCK");
        compositor_ = std::make_unique<Process>(sway);

        // Its sockets: its IPC and the Wayland display, in the runtime folder.
        std::string ipc;
        std::string wayland;
        const bool up = waitUntil(
            [&] {
                for (const auto& entry : fs::directory_iterator(runtimeDir_)) {
                    const std::string name = entry.path().filename().string();
                    if (name.rfind("sway-ipc.", 0) == 0 && entry.path().extension() == ".sock") {
                        ipc = entry.path().string();
                    } else if (name.rfind("wayland-", 0) == 0 &&
                               entry.path().extension() != ".lock") {
                        wayland = name;
                    }
                }
                return (!ipc.empty() && !wayland.empty()) ||
                       compositor_->waitForExit(0s).has_value();
            },
            30s);
        if (!up || ipc.empty() || wayland.empty()) {
            problem_ = "sway did not start: " + compositor_->standardError();
            return;
        }
        environment_.insert(environment_.end(), {{"SWAYSOCK", ipc}, {"WAYLAND_DISPLAY", wayland}});

        // XWayland's display, as the compositor hands it to the programs it starts.
        if (!run({"swaymsg", "exec", sessionScript(false)})) {
            problem_ = "sway takes no commands: " + compositor_->standardError();
            return;
        }
        if (!readSession("sway")) {
            return;
        }
        if (!waitUntil([&] { return (cursorHider_ = hideCursor(xDisplay_)) != nullptr; }, 30s)) {
            problem_ = "XWayland did not start (display \"" + xDisplay_ +
                       "\"): " + compositor_->standardError();
            return;
        }
        startDevices({WAYLAND_INPUT, std::to_string(outputWidth), std::to_string(outputHeight)});
    }
    ~Sway() override
    {
        if (cursorHider_ != nullptr) {
            XCloseDisplay(cursorHider_);
        }
    }
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    bool findWindow(pid_t owner, Clock::duration timeout) override
    {
        const auto found = waitForView(owner, timeout);
        if (found) {
            view_ = *found;
        }
        return found.has_value();
    }
    bool waitUntilNoWindow(Clock::duration timeout) override
    {
        return waitUntil([&] { return !waitForView(0, 0s); }, timeout);
    }
    // What the output shows where the window is now, as the compositor composes it.
    Screenshot grab() override
    {
        refresh();
        const std::string region = std::to_string(view_.x) + "," + std::to_string(view_.y) + " " +
                                   std::to_string(view_.width) + "x" + std::to_string(view_.height);
        return parsePpm(run({"grim", "-t", "ppm", "-g", region, "-"}).value_or(""));
    }
    void movePointer(int x, int y) override { moveOnOutput(view_.x + x, view_.y + y); }
    bool resize(int width, int height) override
    {
        return command("resize set " + std::to_string(width) + " " + std::to_string(height));
    }
    // To the compositor's scratchpad, and shown from there again.
    bool hide() override { return command("move scratchpad") && waitUntilVisible(false); }
    bool show() override { return command("scratchpad show") && waitUntilVisible(true); }
    bool close() override { return command("kill"); }
    bool keepsPlace() const override { return false; }
    bool frames() const override { return false; }

private:
    // The window of the viewer's title, mapped, owned by `pid` (any, if 0), once there is one.
    std::optional<View> waitForView(long pid, Clock::duration timeout) const
    {
        std::optional<View> found;
        waitUntil(
            [&] {
                const auto tree = run({"sh", "-c", viewsByTitle, viewerTitle, viewsProgram});
                std::istringstream lines(tree.value_or(""));
                for (std::string line; std::getline(lines, line);) {
                    found = parseView(line);
                    if (found && (pid == 0 || found->pid == pid)) {
                        return true;
                    }
                }
                found.reset();
                return false;
            },
            timeout);
        return found;
    }
    // The window as it is now, if it is still there.
    bool refresh()
    {
        const auto tree = run({"sh", "-c", viewById, std::to_string(view_.id), viewsProgram});
        const auto now = parseView(tree.value_or(""));
        if (now) {
            view_ = *now;
        }
        return now.has_value();
    }
    bool waitUntilVisible(bool visible)
    {
        return waitUntil([&] { return refresh() && view_.visible == visible; }, 5s);
    }
    // A command of the compositor's for the window, as a user's key binding gives it, or for
    // none in particular; true if the compositor took it.
    bool command(const std::string& what)
    {
        const std::string forWindow = "[con_id=" + std::to_string(view_.id) + "] " + what;
        return run({"swaymsg", what.rfind("scratchpad", 0) == 0 ? what : forWindow}).has_value();
    }

    View view_;
    ::Display* cursorHider_ = nullptr;
};

// A compositor that manages XWayland's windows as an X window manager does (mutter, GNOME Shell,
// KWin): the viewer's window is found, read back, resized, minimised and restored through X, as
// under openbox, and closed with the desktops' Alt+F4.
class XWaylandDesktop : public Compositor {
public:
    bool findWindow(pid_t /*owner*/, Clock::duration timeout) override
    {
        if (!x_) {
            x_ = std::make_unique<XSession>(xDisplay_);
        }
        // For a moment the window is where it was mapped, before the manager frames and places
        // it; mutter's frame bears its title before the window is inside it.
        return waitUntil(
            [&] {
                window_ = x_->waitForWindow(viewerTitle, 0s);
                return window_ != 0 && x_->framed(window_) && x_->waitUntilShown(window_, true, 0s);
            },
            timeout);
    }
    bool waitUntilNoWindow(Clock::duration timeout) override
    {
        if (!x_) {
            x_ = std::make_unique<XSession>(xDisplay_);
        }
        return x_->waitUntilNoWindow(viewerTitle, timeout);
    }
    Screenshot grab() override { return x_->grab(window_); }
    // XWayland hears where the pointer is from the compositor only, and mutter may not tell it of
    // the first moves over a window that has just appeared: a press then goes to whatever X last
    // saw under the pointer. So a move within the window is made again until X sees it there.
    void movePointer(int x, int y) override
    {
        const XWindowAttributes at = x_->geometry(window_);
        moveOnOutput(at.x + x, at.y + y);
        if (x < 0 || y < 0 || x >= at.width || y >= at.height) {
            return;
        }
        constexpr auto patience = 2s;
        constexpr int looksPerMove = 10;
        int looks = 0;
        waitUntil(
            [&] {
                const Pixel seen = x_->pointer(window_);
                if (seen.x == x && seen.y == y) {
                    return true;
                }
                if (++looks % looksPerMove == 0) {
                    moveOnOutput(at.x + x, at.y + y);
                }
                return false;
            },
            patience);
    }
    bool resize(int width, int height) override
    {
        x_->resize(window_, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
        return true;
    }
    bool hide() override
    {
        x_->iconify(window_);
        return x_->waitUntilShown(window_, false);
    }
    bool show() override
    {
        x_->activate(window_);
        return x_->waitUntilShown(window_, true);
    }
    bool close() override
    {
        input("key " + std::to_string(KEY_LEFTALT) + " 1");
        tap(Key{"F4", 0, KEY_F4});
        input("key " + std::to_string(KEY_LEFTALT) + " 0");
        return true;
    }
    bool frames() const override { return true; }

private:
    std::unique_ptr<XSession> x_;
    Window window_ = 0;
};

// GNOME's compositor, mutter, headless with a virtual monitor; input through mutter's RemoteDesktop
// interface on the session bus (mutter_input.py).
class Mutter : public XWaylandDesktop {
public:
    explicit Mutter(const std::string& program)
    {
        if (!problem_.empty()) {
            return;
        }
        // mutter starts XWayland only where X's socket folder is as a booted system's tmpfiles
        // make it, open to all with the sticky bit; a fresh root has none, or the one another
        // XWayland made for itself.
        const fs::path sockets = "/tmp/.X11-unix";
        constexpr fs::perms shared = fs::perms::all | fs::perms::sticky_bit;
        std::error_code ignored;
        fs::create_directory(sockets, ignored);
        if (fs::status(sockets, ignored).permissions() != shared) {
            fs::permissions(sockets, shared, ignored);
        }
        compositor_ = std::make_unique<Process>(inSession(
            {"dbus-run-session", "--", program, "--headless", "--wayland", "--virtual-monitor",
             std::to_string(outputWidth) + "x" + std::to_string(outputHeight), "--",
             sessionScript(true)}));
        if (readSession(program)) {
            startDevices({"python3", MUTTER_INPUT, std::to_string(outputWidth),
                          std::to_string(outputHeight)});
        }
    }
};

// KDE's compositor, KWin, on a virtual output; input through its fake-input protocol
// (wayland_input.cpp), which it offers only with permission checks turned off.
class Kwin : public XWaylandDesktop {
public:
    Kwin()
    {
        if (!problem_.empty()) {
            return;
        }
        const std::string socket = "wayland-desktop";
        Launch kwin = inSession({"dbus-run-session", "--", "kwin_wayland", "--virtual",
                                 "--xwayland", "--width=" + std::to_string(outputWidth),
                                 "--height=" + std::to_string(outputHeight), "--no-lockscreen",
                                 "--socket", socket, "--exit-with-session", sessionScript(true)});
        kwin.environment.emplace_back("KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1");
        compositor_ = std::make_unique<Process>(kwin);
        if (readSession("kwin_wayland")) {
            environment_.emplace_back("WAYLAND_DISPLAY", socket);
            startDevices(
                {WAYLAND_INPUT, std::to_string(outputWidth), std::to_string(outputHeight)});
        }
    }
};

}  // namespace

std::unique_ptr<Desktop> makeWaylandDesktop(const std::string& name)
{
    if (name == "sway") {
        return std::make_unique<Sway>();
    }
    if (name == "mutter") {
        return std::make_unique<Mutter>(name);
    }
    if (name == "kwin") {
        return std::make_unique<Kwin>();
    }
    return nullptr;
}

}  // namespace e2e
