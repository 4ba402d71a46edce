// Benchmarks: one frame against the clear-and-swap floor of the same window, toolkit and driver,
// the model alone, and start-up to the first frame on screen against a bare toolkit window.
// Prints the ratios after the usual table.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cube_frame.h"
#include "rendering.h"
#include "view_state.h"
#include "x_session.h"

namespace {

struct Size {
    int width, height;
};
const Size small{250, 250};
const Size large{1920, 1080};

std::string name(const Size& s)
{
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// One window per size, made on first use, with the viewer's rendering set up and projected.
int windowOf(const Size& s)
{
    static std::map<std::string, int> windows;
    static bool initialised = false;
    if (!initialised) {
        int argc = 1;
        char program[] = "bench";
        char* argv[] = {program, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
        initialised = true;
    }
    auto found = windows.find(name(s));
    if (found == windows.end()) {
        glutInitWindowSize(s.width, s.height);
        glutInitWindowPosition(0, 0);
        const int id = glutCreateWindow("bench");
        glutDisplayFunc([] {});
        initRendering();
        reshape(s.width, s.height);
        found = windows.emplace(name(s), id).first;
    }
    glutSetWindow(found->second);
    return found->second;
}

void frame(benchmark::State& state, Size s)
{
    windowOf(s);
    angleX = 20.0F;
    angleY = 30.0F;
    for (auto _ : state) {
        display();
    }
    glFinish();
}

void clearAndSwap(benchmark::State& state, Size s)
{
    windowOf(s);
    for (auto _ : state) {
        glClearColor(0.8F, 0.8F, 0.8F, 1.0F);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFlush();
        glutSwapBuffers();
    }
    glFinish();
}

// The model issued and rasterised into the small window, without clear or swap.
void model(benchmark::State& state)
{
    windowOf(small);
    for (auto _ : state) {
        drawCubeFrame();
        glFinish();
    }
}

// From starting the process to its first complete frame in a window on screen.
void startup(benchmark::State& state, const std::vector<std::string>& command, const char* title,
             bool (*drawn)(const e2e::Screenshot&))
{
    using namespace e2e;
    XSession x;
    x.pollInterval = std::chrono::microseconds(500);
    const std::string testDisplay = std::getenv("DISPLAY");
    for (auto _ : state) {
        // The window of the run before can outlast its process a little: it is not this run's.
        if (!x.waitUntilNoWindow(title, 10s)) {
            state.SkipWithError("the window of the run before stayed");
            break;
        }
        const auto start = Clock::now();
        Process process(command, testDisplay);
        const Window window = x.waitForWindow(title, 10s);
        Screenshot shot;
        if (window == 0 ||
            !waitForPicture([&] { return x.grab(window); }, drawn, shot, 10s, x.pollInterval)) {
            state.SkipWithError("no first frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

constexpr int startupRuns = 40;

// The top right block lit, or only the background where it would be.
bool modelDrawn(const e2e::Screenshot& s)
{
    return near(e2e::colourAt(s, 2.0, 2.0), e2e::lit);
}

bool backgroundDrawn(const e2e::Screenshot& s)
{
    return near(e2e::colourAt(s, 2.0, 2.0), e2e::background);
}

// A run that ended in an error has no time worth a ratio.
bool measured(const benchmark::BenchmarkReporter::Run& run)
{
#if BENCHMARK_RUN_HAS_SKIPPED
    return !run.skipped;
#else
    return !run.error_occurred;
#endif
}

// The console table, then each ratio that the figures are about.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (measured(run)) {
                seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nratios (wall time):\n");
        ratio("frame/display/" + name(small), "frame/clear_swap/" + name(small));
        ratio("frame/display/" + name(large), "frame/clear_swap/" + name(large));
        ratio("frame/display/" + name(small), "model/drawCubeFrame");
        ratio("startup/viewer", "startup/bare_calls");
        ratio("startup/viewer", "startup/bare_window");
    }

private:
    void ratio(const std::string& a, const std::string& b)
    {
        const auto x = seconds_.find(a);
        const auto y = seconds_.find(b);
        if (x != seconds_.end() && y != seconds_.end() && y->second > 0) {
            std::printf("  %-28s / %-28s %6.2f\n", a.c_str(), b.c_str(), x->second / y->second);
        }
    }
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv)
{
    for (const Size& s : {small, large}) {
        benchmark::RegisterBenchmark(("frame/display/" + name(s)).c_str(), frame, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("frame/clear_swap/" + name(s)).c_str(), clearAndSwap, s)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("model/drawCubeFrame", model)->Unit(benchmark::kMicrosecond);
    const struct {
        const char* name = nullptr;
        std::vector<std::string> command;
        const char* title = nullptr;
        bool (*drawn)(const e2e::Screenshot&) = nullptr;
    } programs[] = {
        {"startup/viewer", {VIEWER_PATH}, e2e::viewerTitle.c_str(), modelDrawn},
        {"startup/bare_calls", {BARE_CALLS_PATH, "window"}, "bare calls", modelDrawn},
        {"startup/bare_window", {BARE_WINDOW_PATH}, "bare", backgroundDrawn},
    };
    for (const auto& p : programs) {
        benchmark::RegisterBenchmark(p.name, startup, p.command, p.title, p.drawn)
            ->UseManualTime()
            ->Iterations(startupRuns)
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
