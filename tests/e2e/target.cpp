// The target the end-to-end cases start, as its command line named it, and the Windows helper
// that says where Windows has its window.
// GoogleTest before the X11 headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "target.h"

namespace e2e {

Target& chosenTarget()
{
    static Target chosen;
    return chosen;
}

const Target& target()
{
    return chosenTarget();
}

namespace {
// The Windows helper, about the viewer's window: what it wrote, and whether it ended well.
std::pair<bool, std::string> askWindows(const std::vector<std::string>& arguments,
                                        const std::string& display)
{
    std::vector<std::string> command = {"wine", target().clientArea, viewerTitle};
    command.insert(command.end(), arguments.begin(), arguments.end());
    Process helper(command, display);
    const auto status = helper.waitForExit(target().startUp());
    return {status && *status == 0, helper.standardOutput() + helper.standardError()};
}
}  // namespace

bool resizeThroughWindows(const std::string& display, int width, int height)
{
    const auto [done, said] = askWindows({std::to_string(width), std::to_string(height)}, display);
    EXPECT_TRUE(done) << "the client area was not sized " << width << "x" << height << ": " << said;
    return done;
}

std::optional<WindowsPlacement> placedByWindows(const std::string& display)
{
    const auto [done, said] = askWindows({}, display);
    WindowsPlacement placed{};
    if (!done || std::sscanf(said.c_str(), "frame %d %d client %d %d", &placed.frame.x,
                             &placed.frame.y, &placed.client.x, &placed.client.y) != 4) {
        ADD_FAILURE() << "Windows did not say where the window is: " << said;
        return std::nullopt;
    }
    return placed;
}

}  // namespace e2e
