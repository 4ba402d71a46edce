// The program's frame made again, call by call, for the page's capture: the program's own
// rendering and view state and the page's own OpenGL layer, GLU and solid cube, linked with each
// call the frame makes wrapped (-Wl,--wrap) so that it is recorded on its way to the layer. The
// running program is left as it is: it records nothing.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "rendering.h"
#include "toolkit.h"
#include "view_state.h"

// The names the linker gives a wrapped function and the function it wraps are its own, reserved
// to the implementation as they are.
// NOLINTBEGIN(bugprone-reserved-identifier)

// The functions the wrappers hand each call on to, as the linker names them.
extern "C" {
void __real_glEnable(GLenum cap);
void __real_glDisable(GLenum cap);
GLenum __real_glGetError();
void __real_glMatrixMode(GLenum mode);
void __real_glLoadIdentity();
void __real_glPushMatrix();
void __real_glPopMatrix();
void __real_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void __real_glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void __real_glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                    GLdouble zFar);
void __real_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void __real_glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void __real_glClear(GLbitfield mask);
void __real_glFlush();
void __real_glBegin(GLenum mode);
void __real_glEnd();
void __real_glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void __real_glNormal3f(GLfloat x, GLfloat y, GLfloat z);
void __real_glNormal3fv(const GLfloat* v);
void __real_glColor4fv(const GLfloat* v);
void __real_glTexCoord2f(GLfloat s, GLfloat t);
void __real_glMaterialfv(GLenum face, GLenum pname, const GLfloat* params);
void __real_glLightfv(GLenum light, GLenum pname, const GLfloat* params);
GLUquadric* __real_gluNewQuadric();
void __real_gluDeleteQuadric(GLUquadric* quadric);
void __real_gluQuadricDrawStyle(GLUquadric* quadric, GLenum style);
void __real_gluCylinder(GLUquadric* quadric, GLdouble base, GLdouble top, GLdouble height,
                        GLint slices, GLint stacks);
void __real_glutSolidCube(GLdouble size);
void __real_glutSwapBuffers();

// The page's side, in capture.js.
// A call as the page is told it: its name, the kind of each argument (f a float, d a double, i an
// int, e a GL enum, m a buffer mask, q a quadric, braces round an array's), the arguments as
// numbers, and the modelview stack's depth. A call of GLU's or GLUT's holds the calls it makes
// until captureEnd (`holds` 1), and is one of the frame's draws if it draws (2).
void captureCall(const char* name, const char* kinds, const double* args, int count, int depth,
                 int holds);
void captureEnd();
void captureAnswer(int answer);
// The capture's canvas gets its context, made as the program's window's was; then each frame
// starts as the toolkit starts one.
void captureOpen();
void captureStartFrame();
}

namespace {

bool recording = false;
// The draws (a rod's cylinder, a block's cube) still to be drawn; the rest are left out, so that
// the picture is the frame as it stood after that many. Negative: all of them.
int drawsLeft = -1;
bool modelviewSelected = true;
int depth = 1;

template <typename... Args>
void record(const char* name, const char* kinds, int holds, Args... args)
{
    if (!recording) {
        return;
    }
    // One more than the call has: an array of none is not C++.
    const double values[] = {static_cast<double>(args)..., 0.0};
    captureCall(name, kinds, values, static_cast<int>(sizeof...(args)), depth, holds);
}

void end()
{
    if (recording) {
        captureEnd();
    }
}

// Whether the next draw is drawn.
bool draws()
{
    if (drawsLeft == 0) {
        return false;
    }
    if (drawsLeft > 0) {
        --drawsLeft;
    }
    return true;
}

}  // namespace

extern "C" {

void __wrap_glEnable(GLenum cap)
{
    record("glEnable", "e", 0, cap);
    __real_glEnable(cap);
}

void __wrap_glDisable(GLenum cap)
{
    record("glDisable", "e", 0, cap);
    __real_glDisable(cap);
}

GLenum __wrap_glGetError()
{
    record("glGetError", "", 0);
    const GLenum answer = __real_glGetError();
    if (recording) {
        captureAnswer(static_cast<int>(answer));
    }
    return answer;
}

void __wrap_glMatrixMode(GLenum mode)
{
    record("glMatrixMode", "e", 0, mode);
    modelviewSelected = mode == GL_MODELVIEW;
    __real_glMatrixMode(mode);
}

void __wrap_glLoadIdentity()
{
    record("glLoadIdentity", "", 0);
    __real_glLoadIdentity();
}

// The calls after a push stand one deeper, until its pop.
void __wrap_glPushMatrix()
{
    record("glPushMatrix", "", 0);
    __real_glPushMatrix();
    if (modelviewSelected) {
        ++depth;
    }
}

void __wrap_glPopMatrix()
{
    if (modelviewSelected && depth > 1) {
        --depth;
    }
    record("glPopMatrix", "", 0);
    __real_glPopMatrix();
}

void __wrap_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    record("glRotatef", "ffff", 0, angle, x, y, z);
    __real_glRotatef(angle, x, y, z);
}

void __wrap_glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    record("glTranslatef", "fff", 0, x, y, z);
    __real_glTranslatef(x, y, z);
}

void __wrap_glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                    GLdouble zFar)
{
    record("glOrtho", "dddddd", 0, left, right, bottom, top, zNear, zFar);
    __real_glOrtho(left, right, bottom, top, zNear, zFar);
}

void __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    record("glViewport", "iiii", 0, x, y, width, height);
    __real_glViewport(x, y, width, height);
}

void __wrap_glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    record("glClearColor", "ffff", 0, red, green, blue, alpha);
    __real_glClearColor(red, green, blue, alpha);
}

void __wrap_glClear(GLbitfield mask)
{
    record("glClear", "m", 0, mask);
    __real_glClear(mask);
}

void __wrap_glFlush()
{
    record("glFlush", "", 0);
    __real_glFlush();
}

void __wrap_glBegin(GLenum mode)
{
    record("glBegin", "e", 0, mode);
    __real_glBegin(mode);
}

void __wrap_glEnd()
{
    record("glEnd", "", 0);
    __real_glEnd();
}

void __wrap_glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    record("glVertex3f", "fff", 0, x, y, z);
    __real_glVertex3f(x, y, z);
}

void __wrap_glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    record("glNormal3f", "fff", 0, x, y, z);
    __real_glNormal3f(x, y, z);
}

void __wrap_glNormal3fv(const GLfloat* v)
{
    record("glNormal3fv", "{fff}", 0, v[0], v[1], v[2]);
    __real_glNormal3fv(v);
}

void __wrap_glColor4fv(const GLfloat* v)
{
    record("glColor4fv", "{ffff}", 0, v[0], v[1], v[2], v[3]);
    __real_glColor4fv(v);
}

void __wrap_glTexCoord2f(GLfloat s, GLfloat t)
{
    record("glTexCoord2f", "ff", 0, s, t);
    __real_glTexCoord2f(s, t);
}

// Four values are shown, as GL reads four for every name the program gives.
void __wrap_glMaterialfv(GLenum face, GLenum pname, const GLfloat* params)
{
    record("glMaterialfv", "ee{ffff}", 0, face, pname, params[0], params[1], params[2], params[3]);
    __real_glMaterialfv(face, pname, params);
}

void __wrap_glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    record("glLightfv", "ee{ffff}", 0, light, pname, params[0], params[1], params[2], params[3]);
    __real_glLightfv(light, pname, params);
}

GLUquadric* __wrap_gluNewQuadric()
{
    record("gluNewQuadric", "", 1);
    GLUquadric* quadric = __real_gluNewQuadric();
    end();
    return quadric;
}

void __wrap_gluDeleteQuadric(GLUquadric* quadric)
{
    record("gluDeleteQuadric", "q", 1, 0);
    __real_gluDeleteQuadric(quadric);
    end();
}

void __wrap_gluQuadricDrawStyle(GLUquadric* quadric, GLenum style)
{
    record("gluQuadricDrawStyle", "qe", 1, 0, style);
    __real_gluQuadricDrawStyle(quadric, style);
    end();
}

void __wrap_gluCylinder(GLUquadric* quadric, GLdouble base, GLdouble top, GLdouble height,
                        GLint slices, GLint stacks)
{
    record("gluCylinder", "qdddii", 2, 0, base, top, height, slices, stacks);
    if (draws()) {
        __real_gluCylinder(quadric, base, top, height, slices, stacks);
    }
    end();
}

void __wrap_glutSolidCube(GLdouble size)
{
    record("glutSolidCube", "d", 2, size);
    if (draws()) {
        __real_glutSolidCube(size);
    }
    end();
}

void __wrap_glutSwapBuffers()
{
    record("glutSwapBuffers", "", 1);
    __real_glutSwapBuffers();
    end();
}

// The frame the program draws with this view state in a window of this size, its calls recorded
// or not, drawn up to its first `drawCount` draws (all of them if negative) into the capture's
// canvas. The set-up the program makes once and at each resize comes first, unrecorded.
EMSCRIPTEN_KEEPALIVE void captureFrame(int lighting, int isDragging, std::int32_t x, std::int32_t y,
                                       float turnedX, float turnedY, int width, int height,
                                       int recordCalls, int drawCount)
{
    lightingEnabled = lighting;
    dragging = isDragging;
    lastX = x;
    lastY = y;
    angleX = turnedX;
    angleY = turnedY;
    static bool opened = false;
    if (!opened) {
        captureOpen();
        opened = true;
    }
    initRendering();
    reshape(width, height);
    captureStartFrame();
    depth = 1;
    modelviewSelected = true;
    drawsLeft = drawCount;
    recording = recordCalls != 0;
    display();
    recording = false;
    drawsLeft = -1;
}

}  // extern "C"

// NOLINTEND(bugprone-reserved-identifier)
