// The link seams: counting and recording wrappers that forward to the real libraries.
#include "seams.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "toolkit.h"

namespace seams {

// Defines GLUT and GLU functions under their own names, so calls from the program arrive here, are
// counted or recorded, and go on to the real library. Each wrapper looks up its target on its
// first call and keeps the pointer. The variables below are the shared state: tests set the flags
// and read the records, and reset returns them all to their start values between tests.
int postRedisplayCalls = 0;
int swapBuffersCalls = 0;
int newQuadricCalls = 0;
int deleteQuadricCalls = 0;
int failQuadricCall = 0;
bool recordGeometry = false;
std::vector<CylinderCall> cylinders;
std::vector<CubeCall> cubes;
bool captureFrames = false;
Image lastFrame;

void reset()
{
    postRedisplayCalls = 0;
    swapBuffersCalls = 0;
    newQuadricCalls = 0;
    deleteQuadricCalls = 0;
    failQuadricCall = 0;
    recordGeometry = false;
    cylinders.clear();
    cubes.clear();
    captureFrames = false;
    lastFrame = Image{};
}

namespace {

template <typename Function> Function found(void* symbol, const char* name)
{
    // Stops at once with the missing name, rather than crashing later in a call through a null
    // pointer.
    if (symbol == nullptr) {
        std::fprintf(stderr, "seam: no real %s to forward to\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(symbol);
}

// The toolkit definition that the seam hides: the next one in the library search order.
template <typename Function> Function next(const char* name)
{
    return found<Function>(dlsym(RTLD_NEXT, name), name);
}

// GLU's own definition, from GLU loaded here: once the program calls no GLU function that a
// seam does not define, the linker no longer keeps GLU for the test binary.
template <typename Function> Function fromGlu(const char* name)
{
    // Loaded on first use and never closed, so the function pointers kept by the wrappers stay
    // valid.
    static void* const glu = dlopen(GLU_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    return found<Function>(glu == nullptr ? nullptr : dlsym(glu, name), name);
}

Matrix currentModelview()
{
    Matrix m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

void readBackBuffer()
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    lastFrame.width = viewport[2];
    lastFrame.height = viewport[3];
    lastFrame.rgb.assign(static_cast<size_t>(viewport[2]) * static_cast<size_t>(viewport[3]) * 3U,
                         0);
    glReadBuffer(GL_BACK);
    // Rows must be packed without gaps to fit the buffer. With the default alignment of 4, a
    // 250-pixel row of 750 bytes would be padded to 752 and the read would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, viewport[2], viewport[3], GL_RGB, GL_UNSIGNED_BYTE, lastFrame.rgb.data());
}

}  // namespace
}  // namespace seams

void glutPostRedisplay(void)
{
    static const auto real = seams::next<void (*)()>("glutPostRedisplay");
    ++seams::postRedisplayCalls;
    real();
}

void glutSwapBuffers(void)
{
    static const auto real = seams::next<void (*)()>("glutSwapBuffers");
    ++seams::swapBuffersCalls;
    if (seams::captureFrames) {
        // Must happen before the real swap, after which the contents of the back buffer are
        // undefined.
        seams::readBackBuffer();
    }
    real();
}

void glutSolidCube(double size)
{
    static const auto real = seams::next<void (*)(double)>("glutSolidCube");
    if (seams::recordGeometry) {
        seams::cubes.push_back({seams::currentModelview(), size});
    }
    real(size);
}

GLUquadric* gluNewQuadric(void)
{
    static const auto real = seams::fromGlu<GLUquadric* (*)()>("gluNewQuadric");
    ++seams::newQuadricCalls;
    // The count is raised first, so a failQuadricCall of 1 fails the first call after a reset, and
    // 0 never matches. Failed calls count too.
    if (seams::newQuadricCalls == seams::failQuadricCall) {
        return nullptr;
    }
    return real();
}

void gluDeleteQuadric(GLUquadric* quadric)
{
    static const auto real = seams::fromGlu<void (*)(GLUquadric*)>("gluDeleteQuadric");
    ++seams::deleteQuadricCalls;
    real(quadric);
}

void gluCylinder(GLUquadric* quadric, GLdouble base, GLdouble top, GLdouble height, GLint slices,
                 GLint stacks)
{
    static const auto real =
        seams::fromGlu<void (*)(GLUquadric*, GLdouble, GLdouble, GLdouble, GLint, GLint)>(
            "gluCylinder");
    if (seams::recordGeometry) {
        seams::cylinders.push_back({seams::currentModelview(), base, top, height, slices, stacks});
    }
    real(quadric, base, top, height, slices, stacks);
}
