// Child processes of the end-to-end cases: started in a group of their own, their output read
// back, their CPU time read from /proc.
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace e2e {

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
        for (const std::string& name : launch.withheld) {
            unsetenv(name.c_str());
        }
        for (const auto& [name, value] : launch.environment) {
            setenv(name.c_str(), value.c_str(), 1);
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

std::string Process::describe() const
{
    const std::string dir = "/proc/" + std::to_string(pid_);
    std::ifstream stat(dir + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return "no such process";
    }
    std::string wchan;
    std::getline(std::ifstream(dir + "/wchan"), wchan);
    // The state is the first field after the command name, which is in parentheses.
    const char state = line.size() > line.rfind(')') + 2 ? line[line.rfind(')') + 2] : '?';
    return std::string("state ") + state + (wchan.empty() || wchan == "0" ? "" : " in " + wchan) +
           ", " + std::to_string(cpuTicks()) + " ticks of CPU";
}

Launch systemProgram(std::vector<std::string> command, std::optional<std::string> display)
{
    return Launch{std::move(command), std::move(display), {}, {"LD_PRELOAD"}, {}};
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

}  // namespace e2e
