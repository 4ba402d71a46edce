// The start-up floor: a bare window of the same toolkit, display mode, size and place as the
// viewer's, whose one frame only clears to the viewer's background and swaps.
#include "toolkit.h"

namespace {
void display()
{
    glClearColor(0.8F, 0.8F, 0.8F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}
}  // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(250, 250);
    glutInitWindowPosition(50, 50);
    glutCreateWindow("bare");
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
