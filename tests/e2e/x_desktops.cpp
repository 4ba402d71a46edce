// The X desktops: the test display with no window manager, and an Xvfb of the cases' own under
// openbox. Input is XTest's; the window is read back from the server.
#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "desktop.h"
#include "target.h"
#include "x_session.h"

namespace e2e {
namespace {

// The test display (DISPLAY, an Xvfb that the test command started), as a program meets it with
// no window manager: nothing frames, places or minimises the window; a program maps and unmaps
// it, and the close a manager would send is WM_DELETE_WINDOW.
class BareX : public Desktop {
public:
    BareX()
    {
        const char* display = std::getenv("DISPLAY");
        xDisplay_ = display != nullptr ? display : "";
        if (xDisplay_.empty()) {
            problem_ = "no DISPLAY: run the cases under Xvfb (scripts/with-xvfb.sh)";
        }
    }

    bool findWindow(pid_t /*owner*/, Clock::duration timeout) override
    {
        // The X side knows no owner: a Windows program's window is Wine's.
        if (!x_) {
            x_ = std::make_unique<XSession>(xDisplay_);
        }
        window_ = x_->waitForWindow(viewerTitle, timeout);
        if (window_ == 0) {
            return false;
        }
        x_->focus(window_);
        return true;
    }
    bool waitUntilNoWindow(Clock::duration timeout) override
    {
        if (!x_) {
            x_ = std::make_unique<XSession>(xDisplay_);
        }
        return x_->waitUntilNoWindow(viewerTitle, timeout);
    }
    Screenshot grab() override { return x_->grab(window_); }
    void movePointer(int x, int y) override { x_->movePointer(window_, x, y); }
    void press(Button button) override { x_->pressButton(button.x); }
    void release(Button button) override { x_->releaseButton(button.x); }
    void tap(const Key& key) override { x_->tapKey(key.keysym); }
    bool resize(int width, int height) override
    {
        if (target().resizedThroughWindows()) {
            return resizeThroughWindows(xDisplay_, width, height);
        }
        x_->resize(window_, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
        return true;
    }
    bool hide() override
    {
        hideWindow();
        return x_->waitUntilShown(window_, false);
    }
    bool show() override
    {
        showWindow();
        if (!x_->waitUntilShown(window_, true)) {
            return false;
        }
        x_->focus(window_);
        return true;
    }
    bool close() override
    {
        x_->askToClose(window_);
        return true;
    }
    std::string describe() override
    {
        if (!x_) {
            return {};
        }
        return x_->describeFocus(window_) + "; " + x_->describeScreen();
    }
    bool frames() const override { return false; }

protected:
    virtual void hideWindow() { x_->unmap(window_); }
    virtual void showWindow() { x_->map(window_); }

    std::unique_ptr<XSession> x_;
    Window window_ = 0;
};

// openbox with the system's own configuration, not whatever the user running the tests has made,
// on a server of its own. It frames the window at the place asked for, and minimises, restores
// and closes it when asked as a pager or the frame's buttons ask.
class Openbox : public BareX {
public:
    Openbox()
    {
        problem_.clear();
        server_ = std::make_unique<XServer>();
        if (server_->name().empty()) {
            problem_ = server_->problem();
            return;
        }
        xDisplay_ = server_->name();
        manager_ = std::make_unique<Process>(systemProgram(
            {"openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"}, xDisplay_));
        XSession probe(xDisplay_);
        std::string seen;
        if (!probe.waitForWindowManagerToFrame(60s, seen) ||
            probe.windowManagerName() != "Openbox") {
            const auto status = manager_->waitForExit(0s);
            problem_ = "openbox did not start managing windows (" +
                       (status ? "it ended, wait status " + std::to_string(*status)
                               : "it is still running, " + manager_->describe()) +
                       "); " + (seen.empty() ? probe.describeScreen() : seen) +
                       " openbox's standard output: \"" + manager_->standardOutput() +
                       "\", its standard error: \"" + manager_->standardError() + "\"";
        }
    }
    ~Openbox() override
    {
        x_.reset();
        manager_.reset();
    }
    Openbox(const Openbox&) = delete;
    Openbox& operator=(const Openbox&) = delete;

    bool close() override
    {
        x_->closeThroughWindowManager(window_);
        return true;
    }
    bool frames() const override { return true; }

private:
    void hideWindow() override { x_->iconify(window_); }
    void showWindow() override { x_->activate(window_); }

    std::unique_ptr<XServer> server_;
    std::unique_ptr<Process> manager_;
};

}  // namespace

std::unique_ptr<Desktop> makeXDesktop(const std::string& name)
{
    if (name == "x") {
        return std::make_unique<BareX>();
    }
    if (name == "openbox") {
        return std::make_unique<Openbox>();
    }
    return nullptr;
}

}  // namespace e2e
