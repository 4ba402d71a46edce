// The Wayland desktop of the cases: sway started headless with a configuration of the session's
// own, its IPC (swaymsg, read with jq) for windows and commands, grim for pixels, and the virtual
// devices of wayland-input for input.
#include "wayland_session.h"

#include <X11/Xlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

namespace fs = std::filesystem;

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
}  // namespace

WaylandSession::WaylandSession()
{
    // A write to devices that have gone fails instead of ending the test program.
    std::signal(SIGPIPE, SIG_IGN);
    std::string dir = (fs::temp_directory_path() / "wayland-session-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        problem_ = "no runtime folder for the compositor";
        return;
    }
    runtimeDir_ = dir;
    const std::string config = runtimeDir_ + "/config";
    std::ofstream(config) << configuration(viewerTitle);
    environment_ = {{"XDG_RUNTIME_DIR", runtimeDir_}};

    Launch sway = systemProgram({"sway", "-c", config}, std::nullopt);
    sway.environment = environment_;
    sway.environment.insert(sway.environment.end(), {{"WLR_BACKENDS", "headless"},
                                                     {"WLR_RENDERER", "pixman"},
                                                     {"WLR_LIBINPUT_NO_DEVICES", "1"}});
    sway.withheld.insert(sway.withheld.end(), {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK"});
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
                } else if (name.rfind("wayland-", 0) == 0 && entry.path().extension() != ".lock") {
                    wayland = name;
                }
            }
            return (!ipc.empty() && !wayland.empty()) || compositor_->waitForExit(0s).has_value();
        },
        30s);
    if (!up || ipc.empty() || wayland.empty()) {
        problem_ = "sway did not start: " + compositor_->standardError();
        return;
    }
    environment_.insert(environment_.end(), {{"SWAYSOCK", ipc}, {"WAYLAND_DISPLAY", wayland}});

    // XWayland's display, as the compositor hands it to the programs it starts.
    const std::string displayFile = runtimeDir_ + "/display";
    if (!run({"swaymsg", "exec", "echo \"$DISPLAY\" > " + displayFile})) {
        problem_ = "sway takes no commands: " + compositor_->standardError();
        return;
    }
    waitUntil(
        [&] {
            std::ifstream in(displayFile);
            return std::getline(in, xDisplay_) && !xDisplay_.empty();
        },
        10s);
    if (xDisplay_.empty() ||
        !waitUntil([&] { return (cursorHider_ = hideCursor(xDisplay_)) != nullptr; }, 30s)) {
        problem_ = "XWayland did not start (display \"" + xDisplay_ +
                   "\"): " + compositor_->standardError();
        return;
    }

    Launch devices = systemProgram(
        {WAYLAND_INPUT, std::to_string(outputWidth), std::to_string(outputHeight)}, std::nullopt);
    devices.environment = environment_;
    devices.input = true;
    devices_ = std::make_unique<Process>(devices);
    if (!waitUntil(
            [&] {
                return devices_->standardOutput().find("ready\n") != std::string::npos ||
                       devices_->waitForExit(0s).has_value();
            },
            10s) ||
        devices_->standardOutput().find("ready\n") == std::string::npos) {
        problem_ = "no virtual pointer and keyboard: " + devices_->standardError();
    }
}

WaylandSession::~WaylandSession()
{
    if (cursorHider_ != nullptr) {
        XCloseDisplay(cursorHider_);
    }
    devices_.reset();
    compositor_.reset();
    if (!runtimeDir_.empty()) {
        std::error_code ignored;
        fs::remove_all(runtimeDir_, ignored);
    }
}

std::optional<std::string> WaylandSession::run(const std::vector<std::string>& command)
{
    Launch launch = systemProgram(command, std::nullopt);
    launch.environment = environment_;
    Process program(launch);
    const auto status = program.waitForExit(10s);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        return std::nullopt;
    }
    return program.standardOutput();
}

std::optional<View> WaylandSession::waitForView(const std::string& title, long pid,
                                                Clock::duration timeout)
{
    std::optional<View> found;
    waitUntil(
        [&] {
            const auto tree = run({"sh", "-c", viewsByTitle, title, viewsProgram});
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

bool WaylandSession::waitUntilNoView(const std::string& title, Clock::duration timeout)
{
    return waitUntil([&] { return !waitForView(title, 0, 0s); }, timeout);
}

std::optional<View> WaylandSession::view(long id)
{
    const auto tree = run({"sh", "-c", viewById, std::to_string(id), viewsProgram});
    return parseView(tree.value_or(""));
}

Screenshot WaylandSession::grab(const View& v)
{
    const std::string region = std::to_string(v.x) + "," + std::to_string(v.y) + " " +
                               std::to_string(v.width) + "x" + std::to_string(v.height);
    return parsePpm(run({"grim", "-t", "ppm", "-g", region, "-"}).value_or(""));
}

void WaylandSession::input(const std::string& line)
{
    if (!devices_ || !devices_->send(line + "\n")) {
        throw std::runtime_error("the virtual devices are gone: " + line);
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
        throw std::runtime_error("the compositor did not take \"" + line +
                                 "\": " + devices_->standardOutput() + devices_->standardError());
    }
}

void WaylandSession::movePointer(const View& v, int x, int y)
{
    input("move " + std::to_string(std::max(0, v.x + x)) + " " +
          std::to_string(std::max(0, v.y + y)));
}

void WaylandSession::pressButton(int button)
{
    input("button " + std::to_string(button) + " 1");
}

void WaylandSession::releaseButton(int button)
{
    input("button " + std::to_string(button) + " 0");
}

void WaylandSession::moveInSteps(const View& v, int x0, int y0, int x1, int y1, int step)
{
    for (const Pixel& at : stepsBetween(x0, y0, x1, y1, step)) {
        movePointer(v, at.x, at.y);
    }
}

void WaylandSession::drag(const View& v, int button, int x0, int y0, int x1, int y1, int step)
{
    constexpr int inside = 2;  // pixels moved inside the window before the press
    movePointer(v, x0 + inside, y0);
    movePointer(v, x0, y0);
    pressButton(button);
    moveInSteps(v, x0, y0, x1, y1, step);
    releaseButton(button);
}

void WaylandSession::tapKey(int key)
{
    input("key " + std::to_string(key) + " 1");
    input("key " + std::to_string(key) + " 0");
}

void WaylandSession::unplugPointer()
{
    input("unplug 0 0");
}

bool WaylandSession::command(const View& v, const std::string& what)
{
    return command("[con_id=" + std::to_string(v.id) + "] " + what);
}

bool WaylandSession::command(const std::string& what)
{
    return run({"swaymsg", what}).has_value();
}

}  // namespace e2e
