// The test window: the real toolkit, the real GL context and the real event loop.
#include "gl_window.h"

#include <GL/freeglut.h>

#include <chrono>
#include <thread>

#include "rendering.h"
#include "view_state.h"

// Opens GLUT windows that draw through the program's own reshape and display, and pumps their
// events on request. countedDisplay raises displayCalls before each frame, which is how
// runEventLoopUntilDrawn notices that one came. openWindow waits for that but ignores the outcome,
// so it returns the id even when no frame arrived in time.
int displayCalls = 0;

namespace {

void countedDisplay()
{
    ++displayCalls;
    display();
}

void initToolkitOnce()
{
    static bool done = false;
    if (done) {
        return;
    }
    int argc = 1;
    char name[] = "tests";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    // By default freeglut exits the process when a window is closed, which would end the test run.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    done = true;
}

}  // namespace

void runEventLoopOnce()
{
    glutMainLoopEvent();
}

bool runEventLoopUntilDrawn()
{
    const int before = displayCalls;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (displayCalls == before && std::chrono::steady_clock::now() < deadline) {
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return displayCalls != before;
}

int openWindow(int width, int height)
{
    initToolkitOnce();
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutInitWindowPosition(0, 0);
    const int window = glutCreateWindow("tests");
    // Needs the context that glutCreateWindow has just made current.
    initRendering();
    glutReshapeFunc(reshape);
    glutDisplayFunc(countedDisplay);
    runEventLoopUntilDrawn();
    return window;
}

void resetViewState()
{
    lightingEnabled = 1;
    dragging = 0;
    lastX = 0;
    lastY = 0;
    angleX = 0.0F;
    angleY = 0.0F;
}
