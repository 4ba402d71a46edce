// Standard output redirected into a pipe for the length of one call.
#include "stdout_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

// Points the standard output descriptor at a pipe while the work runs, then restores it and reads
// the pipe; flushing first keeps text buffered earlier out of the result.
std::string printedBy(const std::function<void()>& work)
{
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("no pipe for standard output");
    }
    const int saved = dup(STDOUT_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    work();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // Lets the loop end instead of waiting if some write end is still open.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    return text;
}
