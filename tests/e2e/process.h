// Programs the end-to-end cases start: the viewer, and the system's servers, desktops and
// helpers around it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How a program is started: the command, its display, and where its environment and standard
// streams differ from the test's own.
struct Launch {
    std::vector<std::string> command;    // command[0], found on PATH, with the rest as arguments
    std::optional<std::string> display;  // DISPLAY in its environment; nullopt removes it
    std::vector<std::pair<std::string, std::string>> environment;  // further variables it gets
    std::vector<std::string> withheld;  // variables of the test's that it does not inherit
    std::vector<int> closed;  // of its standard streams 0, 1 and 2, those it starts without
    bool input = false;       // its standard input is a pipe that Process::send writes into
};

// A program started as a child process in a process group of its own, its standard output read
// through a pipe and its standard error kept in a file. The group is killed when the process is
// dropped still running, so nothing it started outlives it either.
class Process {
public:
    explicit Process(const Launch& launch);
    Process(const std::vector<std::string>& command, const std::optional<std::string>& xDisplay)
        : Process(Launch{command, xDisplay, {}, {}, {}})
    {
    }
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    // The wait status once the process has ended within `timeout`, else nullopt.
    std::optional<int> waitForExit(Clock::duration timeout);
    // Everything written so far.
    const std::string& standardOutput();
    const std::string& standardError();
    // Closes the test's end of the program's standard output: its reader goes away.
    void closeStandardOutput();
    // Writes to the program's standard input, where it was started with one.
    bool send(const std::string& text);
    // CPU time spent so far, in clock ticks, from /proc.
    long cpuTicks() const;
    // What the process is doing now, as /proc says: its state (running, sleeping, waiting for
    // the disk), what it waits for in the kernel, and the CPU time it has had; for a case that
    // says why a program it started seems stuck.
    std::string describe() const;

private:
    void drain();
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
    std::string errText_;
    std::optional<int> status_;
};

// A program of the system's, not the one under test (an X server, a window manager): started
// without the sanitizer runtime that the tests may preload.
Launch systemProgram(std::vector<std::string> command, std::optional<std::string> display);

// Checks `done` every few milliseconds until it holds or the timeout passes; says which.
bool waitUntil(const std::function<bool()>& done, Clock::duration timeout);

}  // namespace e2e
