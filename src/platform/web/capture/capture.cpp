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
// The GL state just before the chosen call (`after` 0), once it has returned (1), or as a
// glBegin being recorded comes (2), as the layer answers GL's queries, in the order the page reads
// it; none (count 0) between glBegin and glEnd, where GL answers no query.
void captureState(int after, const double* values, int count);
// The capture's canvas gets its context, made as the program's window's was; then each frame
// starts as the toolkit starts one.
void captureOpen();
void captureStartFrame();

// The page's OpenGL layer's error flag, as it stands.
GLenum webglHeldError();
}

namespace {

bool recording = false;
// The frame's calls counted in the order they are made, GLU's and GLUT's before the calls they
// make, so that the page can name one by its place; the state read before and after the one at
// `chosen`.
bool counting = false;
int counted = 0;
int chosen = -1;
bool betweenBeginEnd = false;
// What the modelview stack holds beneath its top, which GL cannot be asked: the matrix each push
// copied, kept as it was pushed, as deep as GL 1.x asks the stack to be.
constexpr int stackDepth = 32;
GLfloat beneath[stackDepth - 1][16];
// The draws (a rod's cylinder, a block's cube) still to be drawn; the rest are left out, so that
// the picture is the frame as it stood after that many. Negative: all of them.
int drawsLeft = -1;
// Or the one draw drawn, by its place among the frame's draws; none if negative.
int alone = -1;
// The draw drawn unlit in the probe's colour, which nothing else in the frame is, so that the
// pixels it leaves tell where it reached and where the depth test kept it; none if negative.
int probed = -1;
int drawsSeen = 0;
bool modelviewSelected = true;
int depth = 1;

// What captureState is told of the state it is given: before the chosen call, after it, or as a
// glBegin comes, for the primitive's vertices.
constexpr int stateBefore = 0;
constexpr int stateAfter = 1;
constexpr int primitiveState = 2;

// What GL's queries give of the state the capture shows, in the order the page reads them.
void readState(int after)
{
    if (betweenBeginEnd) {
        captureState(after, nullptr, 0);
        return;
    }
    struct Query {
        GLenum pname;
        int count;
    };
    constexpr Query floatQueries[] = {
        {GL_MATRIX_MODE, 1},        {GL_MODELVIEW_MATRIX, 16},      {GL_MODELVIEW_STACK_DEPTH, 1},
        {GL_PROJECTION_MATRIX, 16}, {GL_PROJECTION_STACK_DEPTH, 1}, {GL_VIEWPORT, 4},
        {GL_COLOR_CLEAR_VALUE, 4},  {GL_CURRENT_NORMAL, 3},         {GL_CURRENT_COLOR, 4}};
    constexpr GLenum capabilities[] = {GL_LIGHTING, GL_LIGHT0, GL_NORMALIZE, GL_DEPTH_TEST};
    // Of light 0 and of the front material.
    constexpr GLenum lightNames[] = {GL_AMBIENT, GL_DIFFUSE, GL_POSITION};
    constexpr GLenum materialNames[] = {GL_AMBIENT, GL_DIFFUSE, GL_EMISSION};
    constexpr int colourSize = 4;
    constexpr int size = 1 + 16 + 1 + 16 + 1 + 4 + 4 + 3 + 4 + 4 + (3 + 3) * colourSize + 1 + 1 +
                         (stackDepth - 1) * 16;
    double values[size];
    int n = 0;
    GLfloat floats[16];
    const auto put = [&values, &n, &floats](int count) {
        for (int i = 0; i < count; ++i) {
            values[n++] = floats[i];
        }
    };
    for (const Query& query : floatQueries) {
        glGetFloatv(query.pname, floats);
        put(query.count);
    }
    for (const GLenum cap : capabilities) {
        values[n++] = glIsEnabled(cap);
    }
    for (const GLenum pname : lightNames) {
        glGetLightfv(GL_LIGHT0, pname, floats);
        put(colourSize);
    }
    for (const GLenum pname : materialNames) {
        glGetMaterialfv(GL_FRONT, pname, floats);
        put(colourSize);
    }
    values[n++] = webglHeldError();
    GLint modelviewDepth = 1;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);
    values[n++] = modelviewDepth - 1;
    for (int i = 0; i < modelviewDepth - 1; ++i) {
        for (const GLfloat v : beneath[i]) {
            values[n++] = v;
        }
    }
    captureState(after, values, n);
}

// A call of the frame, from its record to its return: its state read after it, where it is the
// one chosen. A call not counted has no place (-1).
struct Call {
    int index;
    explicit Call(int at) : index(at) {}
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call()
    {
        if (index >= 0 && index == chosen) {
            readState(stateAfter);
        }
    }
};

template <typename... Args>
[[nodiscard]] Call record(const char* name, const char* kinds, int holds, Args... args)
{
    if (!counting) {
        return Call(-1);
    }
    const int index = counted++;
    if (index == chosen) {
        readState(stateBefore);
    }
    if (recording) {
        // One more than the call has: an array of none is not C++.
        const double values[] = {static_cast<double>(args)..., 0.0};
        captureCall(name, kinds, values, static_cast<int>(sizeof...(args)), depth, holds);
    }
    return Call(index);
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
    const int draw = drawsSeen++;
    if (alone >= 0) {
        return draw == alone;
    }
    if (drawsLeft == 0) {
        return false;
    }
    if (drawsLeft > 0) {
        --drawsLeft;
    }
    return true;
}

// A draw about to be drawn, in the probe's colour where it is the one probed, the colour and the
// lighting it found put back once it is drawn.
class Probe {
public:
    Probe() : on_(drawsSeen - 1 == probed)
    {
        if (!on_) {
            return;
        }
        constexpr GLfloat probeColour[] = {0.0F, 1.0F, 0.0F, 1.0F};
        glGetFloatv(GL_CURRENT_COLOR, colour_);
        lit_ = glIsEnabled(GL_LIGHTING);
        __real_glDisable(GL_LIGHTING);
        __real_glColor4fv(probeColour);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe()
    {
        if (!on_) {
            return;
        }
        __real_glColor4fv(colour_);
        if (lit_ != GL_FALSE) {
            __real_glEnable(GL_LIGHTING);
        }
    }

private:
    bool on_;
    GLfloat colour_[4] = {};
    GLboolean lit_ = GL_FALSE;
};

}  // namespace

extern "C" {

void __wrap_glEnable(GLenum cap)
{
    const Call call = record("glEnable", "e", 0, cap);
    __real_glEnable(cap);
}

void __wrap_glDisable(GLenum cap)
{
    const Call call = record("glDisable", "e", 0, cap);
    __real_glDisable(cap);
}

GLenum __wrap_glGetError()
{
    const Call call = record("glGetError", "", 0);
    const GLenum answer = __real_glGetError();
    if (recording) {
        captureAnswer(static_cast<int>(answer));
    }
    return answer;
}

void __wrap_glMatrixMode(GLenum mode)
{
    const Call call = record("glMatrixMode", "e", 0, mode);
    modelviewSelected = mode == GL_MODELVIEW;
    __real_glMatrixMode(mode);
}

void __wrap_glLoadIdentity()
{
    const Call call = record("glLoadIdentity", "", 0);
    __real_glLoadIdentity();
}

// The calls after a push stand one deeper, until its pop.
void __wrap_glPushMatrix()
{
    const Call call = record("glPushMatrix", "", 0);
    // Kept only for a frame whose state is read: its pictures need none of it.
    if (counting && modelviewSelected && !betweenBeginEnd) {
        GLint held = 1;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &held);
        if (held < stackDepth) {
            glGetFloatv(GL_MODELVIEW_MATRIX, beneath[held - 1]);
        }
    }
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
    const Call call = record("glPopMatrix", "", 0);
    __real_glPopMatrix();
}

void __wrap_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    const Call call = record("glRotatef", "ffff", 0, angle, x, y, z);
    __real_glRotatef(angle, x, y, z);
}

void __wrap_glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    const Call call = record("glTranslatef", "fff", 0, x, y, z);
    __real_glTranslatef(x, y, z);
}

void __wrap_glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                    GLdouble zFar)
{
    const Call call = record("glOrtho", "dddddd", 0, left, right, bottom, top, zNear, zFar);
    __real_glOrtho(left, right, bottom, top, zNear, zFar);
}

void __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const Call call = record("glViewport", "iiii", 0, x, y, width, height);
    __real_glViewport(x, y, width, height);
}

void __wrap_glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    const Call call = record("glClearColor", "ffff", 0, red, green, blue, alpha);
    __real_glClearColor(red, green, blue, alpha);
}

void __wrap_glClear(GLbitfield mask)
{
    const Call call = record("glClear", "m", 0, mask);
    __real_glClear(mask);
}

void __wrap_glFlush()
{
    const Call call = record("glFlush", "", 0);
    __real_glFlush();
}

void __wrap_glBegin(GLenum mode)
{
    const Call call = record("glBegin", "e", 0, mode);
    // The state its vertices are taken through, kept with the glBegin recorded.
    if (recording) {
        readState(primitiveState);
    }
    __real_glBegin(mode);
    betweenBeginEnd = true;
}

void __wrap_glEnd()
{
    const Call call = record("glEnd", "", 0);
    __real_glEnd();
    betweenBeginEnd = false;
}

void __wrap_glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    const Call call = record("glVertex3f", "fff", 0, x, y, z);
    __real_glVertex3f(x, y, z);
}

void __wrap_glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    const Call call = record("glNormal3f", "fff", 0, x, y, z);
    __real_glNormal3f(x, y, z);
}

void __wrap_glNormal3fv(const GLfloat* v)
{
    const Call call = record("glNormal3fv", "{fff}", 0, v[0], v[1], v[2]);
    __real_glNormal3fv(v);
}

void __wrap_glColor4fv(const GLfloat* v)
{
    const Call call = record("glColor4fv", "{ffff}", 0, v[0], v[1], v[2], v[3]);
    __real_glColor4fv(v);
}

void __wrap_glTexCoord2f(GLfloat s, GLfloat t)
{
    const Call call = record("glTexCoord2f", "ff", 0, s, t);
    __real_glTexCoord2f(s, t);
}

// Four values are shown, as GL reads four for every name the program gives.
void __wrap_glMaterialfv(GLenum face, GLenum pname, const GLfloat* params)
{
    const Call call = record("glMaterialfv", "ee{ffff}", 0, face, pname, params[0], params[1],
                             params[2], params[3]);
    __real_glMaterialfv(face, pname, params);
}

void __wrap_glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    const Call call = record("glLightfv", "ee{ffff}", 0, light, pname, params[0], params[1],
                             params[2], params[3]);
    __real_glLightfv(light, pname, params);
}

GLUquadric* __wrap_gluNewQuadric()
{
    const Call call = record("gluNewQuadric", "", 1);
    GLUquadric* quadric = __real_gluNewQuadric();
    end();
    return quadric;
}

void __wrap_gluDeleteQuadric(GLUquadric* quadric)
{
    const Call call = record("gluDeleteQuadric", "q", 1, 0);
    __real_gluDeleteQuadric(quadric);
    end();
}

void __wrap_gluQuadricDrawStyle(GLUquadric* quadric, GLenum style)
{
    const Call call = record("gluQuadricDrawStyle", "qe", 1, 0, style);
    __real_gluQuadricDrawStyle(quadric, style);
    end();
}

void __wrap_gluCylinder(GLUquadric* quadric, GLdouble base, GLdouble top, GLdouble height,
                        GLint slices, GLint stacks)
{
    const Call call = record("gluCylinder", "qdddii", 2, 0, base, top, height, slices, stacks);
    if (draws()) {
        const Probe probe;
        __real_gluCylinder(quadric, base, top, height, slices, stacks);
    }
    end();
}

void __wrap_glutSolidCube(GLdouble size)
{
    const Call call = record("glutSolidCube", "d", 2, size);
    if (draws()) {
        const Probe probe;
        __real_glutSolidCube(size);
    }
    end();
}

void __wrap_glutSwapBuffers()
{
    const Call call = record("glutSwapBuffers", "", 1);
    __real_glutSwapBuffers();
    end();
}

// The frame the program draws with this view state in a window of this size, its calls recorded
// or not, drawn up to its first `drawCount` draws (all of them if negative) into the capture's
// canvas, or with its draw at `aloneDraw` alone (none if negative), its draw at `probeDraw` in the
// probe's colour (none if negative), the state read before and after its call at `chosenCall`
// (none if negative). The set-up
// the program makes once and at each resize comes first, unrecorded, and the lighting as the frame
// before left it (`litBefore`), so that the state before the first call is the program's.
EMSCRIPTEN_KEEPALIVE void captureFrame(int lighting, int isDragging, std::int32_t x, std::int32_t y,
                                       float turnedX, float turnedY, int width, int height,
                                       int litBefore, int recordCalls, int drawCount,
                                       int chosenCall, int aloneDraw, int probeDraw)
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
    if (litBefore != 0) {
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHTING);
    }
    captureStartFrame();
    depth = 1;
    modelviewSelected = true;
    drawsLeft = drawCount;
    alone = aloneDraw;
    probed = probeDraw;
    drawsSeen = 0;
    recording = recordCalls != 0;
    chosen = chosenCall;
    counting = recording || chosen >= 0;
    counted = 0;
    betweenBeginEnd = false;
    display();
    recording = false;
    counting = false;
    chosen = -1;
    drawsLeft = -1;
    alone = -1;
    probed = -1;
}

}  // extern "C"

// NOLINTEND(bugprone-reserved-identifier)
