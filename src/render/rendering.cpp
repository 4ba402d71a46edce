// Render set-up, projection and frame display.
#include "rendering.h"

#include <cstdio>

#include "cube_frame.h"
#include "toolkit.h"
#include "view_state.h"

namespace {
constexpr double halfHeight = 4.5;   // model units: fits the whole frame (4.33) at any turn
constexpr double nearPlane = -10.0;  // model units: the whole frame lies between the two
constexpr double farPlane = 10.0;
constexpr GLclampf backgroundGrey = 0.8F;
}  // namespace

void initRendering()
{
    constexpr GLfloat modelColour[] = {0.5F, 0.2F, 0.6F, 1.0F};
    constexpr GLfloat lightPosition[] = {0.0F, 0.0F, 1.0F, 0.0F};  // directional, from the viewer

    glMaterialfv(GL_FRONT, GL_DIFFUSE, modelColour);
    // Placed while the modelview is still the identity and never again, so the light stays
    // fixed to the viewer however the model turns.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHT0);
    // The colour the model is drawn in when lighting is off.
    glColor4fv(modelColour);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
}

void reshape(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A window with no height is projected as if one pixel high, so no infinite extent reaches
    // OpenGL; a window with no width is left for glOrtho to reject.
    const int projectedHeight = h == 0 ? 1 : h;
    const double right = (w * halfHeight) / projectedHeight;
    const double left = (-w * halfHeight) / projectedHeight;
    glOrtho(left, right, -halfHeight, halfHeight, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void display()
{
    if (lightingEnabled != 0) {
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHTING);
    }
    glClearColor(backgroundGrey, backgroundGrey, backgroundGrey, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glPushMatrix();
    {
        // Turns the model about its own Y axis first, then about the viewer's X axis.
        glRotatef(angleX, 1.0F, 0.0F, 0.0F);
        glRotatef(angleY, 0.0F, 1.0F, 0.0F);
        drawCubeFrame();
    }
    glPopMatrix();

    glFlush();
    glutSwapBuffers();

    // One code per frame; further pending codes come out on the frames after it.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::printf("Attention, erreur OpenGL %d\n", static_cast<int>(error));
        // Flushed at once so the line reaches a pipe or file even if the process is killed.
        std::fflush(stdout);
    }
}
