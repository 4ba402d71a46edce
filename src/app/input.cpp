// Mouse, keyboard and window-status handlers: a left-button drag turns the model, Enter toggles
// lighting, Escape quits.
#include <cstdlib>

#include "toolkit.h"
#include "view_state.h"

namespace {
constexpr unsigned char enterKey = 13;
constexpr unsigned char escapeKey = 27;
}  // namespace

void mouse(int button, int state, int x, int y)
{
    if (button != GLUT_LEFT_BUTTON) {
        return;
    }
    lastX = x;
    lastY = y;
    if (state == GLUT_DOWN) {
        dragging = 1;
    } else if (state == GLUT_UP) {
        dragging = 0;
    }
}

// One pixel of movement is one degree: across turns about Y, down turns about X.
void motion(int x, int y)
{
    if (dragging != 1) {
        return;
    }
    const int dx = x - lastX;
    lastX = x;
    angleY += static_cast<float>(dx);
    const int dy = y - lastY;
    lastY = y;
    angleX += static_cast<float>(dy);
    glutPostRedisplay();
}

void keyboard(unsigned char key, int /*x*/, int /*y*/)
{
    switch (key) {
    case enterKey:
        lightingEnabled = lightingEnabled == 0 ? 1 : 0;
        glutPostRedisplay();
        break;
    case escapeKey:
        std::exit(0);
    default:
        break;
    }
}

// A window unmapped mid-drag (minimised, or left behind on another desktop) never sees the
// button's release, so hiding it ends the drag. Being covered does not: the release still comes.
void windowStatus(int state)
{
    if (state == GLUT_HIDDEN) {
        dragging = 0;
    }
}
