// Entry: opens the one window, sets up rendering, hands the handlers to the toolkit and runs it.
#include "rendering.h"
#include "startup.h"
#include "toolkit.h"
#include "view_state.h"

namespace {
constexpr int windowWidth = 250;   // pixels
constexpr int windowHeight = 250;  // pixels
constexpr int windowX = 50;        // pixels from the screen's left
constexpr int windowY = 50;        // pixels from the screen's top
}  // namespace

int main(int argc, char** argv)
{
    // Before the toolkit opens its display connection on the lowest free descriptor.
    protectStandardStreams();
    keepToolkitFromForeignDisplay();
    glutInit(&argc, argv);
    // Set after glutInit, so they win over a geometry given on the command line.
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInitWindowPosition(windowX, windowY);
    glutCreateWindow("Gestion clavier");

    initRendering();

    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutKeyboardFunc(keyboard);
    glutWindowStatusFunc(windowStatus);
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    showViewState(&lightingEnabled, &dragging, &lastX, &lastY, &angleX, &angleY);

    glutMainLoop();
    return 0;
}
