// The floor a frame and a start-up of this design are measured against: the OpenGL, GLU and
// toolkit calls a frame must make, issued straight in one function.
//   bare_calls count display|bare FRAMES  frames for callgrind to count, the program's or these
//   bare_calls window                     the viewer's start-up and first frame with these calls
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rendering.h"
#include "toolkit.h"
#include "view_state.h"

namespace {

void bareFrame()
{
    glEnable(GL_LIGHTING);
    glClearColor(0.8F, 0.8F, 0.8F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glRotatef(angleX, 1.0F, 0.0F, 0.0F);
    glRotatef(angleY, 0.0F, 1.0F, 0.0F);
    const auto rod = [] {
        glPushMatrix();
        glRotatef(90.0F, 1.0F, 0.0F, 0.0F);
        glTranslatef(0.0F, 0.0F, -1.5F);
        GLUquadric* q = gluNewQuadric();
        gluQuadricDrawStyle(q, GLU_FILL);
        gluCylinder(q, 0.25, 0.25, 3.0, 10, 5);
        gluDeleteQuadric(q);
        glPopMatrix();
    };
    glPushMatrix();
    for (int arm = 0; arm < 4; ++arm) {
        if (arm > 0) {
            glPushMatrix();
            glRotatef(static_cast<float>(arm) * 90.0F, 1.0F, 0.0F, 0.0F);
        }
        glPushMatrix();
        glTranslatef(2.0F, 0.0F, 2.0F);
        rod();
        for (int block = 0; block < 2; ++block) {
            glTranslatef(0.0F, 2.0F, 0.0F);
            glutSolidCube(1.0);
            glRotatef(90.0F, 0.0F, 0.0F, 1.0F);
            glTranslatef(0.0F, 2.0F, 0.0F);
            rod();
        }
        glPopMatrix();
        if (arm > 0) {
            glPopMatrix();
        }
    }
    glPopMatrix();
    glPopMatrix();
    glFlush();
    glutSwapBuffers();
    glGetError();
}

// The only function callgrind counts (--toggle-collect).
__attribute__((noinline)) void countedFrames(void (*frame)(), int count)
{
    for (int i = 0; i < count; ++i) {
        frame();
    }
}

void openWindow(const char* title)
{
    int toolkitArgc = 1;
    char program[] = "bare_calls";
    char* toolkitArgv[] = {program, nullptr};
    glutInit(&toolkitArgc, toolkitArgv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(250, 250);
    glutInitWindowPosition(50, 50);
    glutCreateWindow(title);
    initRendering();
}

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s count display|bare FRAMES | %s window\n", program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "window") == 0) {
        openWindow("bare calls");
        glutReshapeFunc(reshape);
        glutDisplayFunc(bareFrame);
        glutMainLoop();
        return 0;
    }
    if (argc != 4 || std::strcmp(argv[1], "count") != 0) {
        return usage(argv[0]);
    }
    const bool program = std::strcmp(argv[2], "display") == 0;
    if (!program && std::strcmp(argv[2], "bare") != 0) {
        return usage(argv[0]);
    }
    openWindow("frames");
    reshape(250, 250);
    angleX = 20.0F;
    angleY = 30.0F;
    void (*frame)() = program ? display : bareFrame;
    frame();  // the driver's first-use work stays out of the count
    countedFrames(frame, std::atoi(argv[3]));
    return 0;
}
