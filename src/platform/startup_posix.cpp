// Start-up on POSIX systems: closed descriptors 0 to 2 and a reader that goes away.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "startup.h"

void protectStandardStreams()
{
    // A descriptor left closed would be handed to the next thing opened, such as the display
    // connection, and the error line would then be written into it.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // Opened on the lowest free descriptor, this one: those below it are open by now.
            open("/dev/null", O_RDWR);
        }
    }
    // The window is the program's work; its report line is worth less than the process.
    std::signal(SIGPIPE, SIG_IGN);
}

// DISPLAY is the toolkit's own here: the X display to open.
void keepToolkitFromForeignDisplay() {}

void showViewState(const int* /*lightingEnabled*/, const int* /*dragging*/,
                   const std::int32_t* /*lastX*/, const std::int32_t* /*lastY*/,
                   const float* /*angleX*/, const float* /*angleY*/)
{
}
