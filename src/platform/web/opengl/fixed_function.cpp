// OpenGL in a page: the fixed-function calls that the program and GLU's quadrics make, and no
// others, kept as GL keeps them and drawn over WebGL 1 by the page's script (webgl.js). Each
// vertex is taken to clip space as it comes, with its normal in eye space and its colour, and the
// frame's vertices are gathered into one batch with the triangles they make, which one shader
// program draws (GL's lighting of one directional light, or the current colour) whenever something
// the drawing depends on changes, and at the end of the frame. Each call is checked as GL checks
// it and its error kept in GL's flag; a call that GL takes but that this layer does not draw stops
// the program with a message, rather than draw something else. The state it keeps, it answers
// GL's queries of (glGetFloatv, glGetIntegerv, glIsEnabled, glGetLightfv, glGetMaterialfv) as GL
// does; a query of state it does not keep stops the program the same way.
#include <cmath>
#include <initializer_list>

#include "toolkit.h"

// The page's side, in webgl.js.
extern "C" {
// Draws the triangles that the indices make of the batch's vertices.
void webglDraw(const void* vertices, int vertexCount, const GLushort* indices, int indexCount);
// The lighting that the next draw is lit with: on or off, normals made unit length or not, the
// colour that needs no light, the light's diffuse colour on the material, towards the light.
void webglLighting(int lit, int normalizing, const float* base, const float* diffuse,
                   const float* light, float alpha);
void webglViewport(int x, int y, int width, int height);
void webglClearColor(float red, float green, float blue, float alpha);
void webglClear(unsigned int mask);
void webglDepthTest(int on);
// The next error WebGL gave since a frame started, or 0.
unsigned int webglError();
// The viewport, the clear colour (clamped, as GL keeps it) and whether the depth test is on, as
// the page's side keeps them for a context given back.
void webglKept(unsigned int pname, float* values);
// Stops the program: the call names what the layer does not draw.
[[noreturn]] void webglUncovered(const char* call, unsigned int value);
// The toolkit hears that the program swapped (toolkit.js).
void webToolkitSwapBuffers();
}

namespace {

// A vertex as webgl.js reads it: a point in clip space, a normal in eye space, a colour.
struct Vertex {
    float point[4];
    float normal[3];
    float colour[4];
};

using Matrix = float[16];  // column-major, as GL keeps it

// As deep as GL 1.x asks of both stacks, and as Mesa makes them.
constexpr int stackDepth = 32;
struct Stack {
    Matrix matrices[stackDepth] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    int depth = 1;
    float* top() { return matrices[depth - 1]; }
};
Stack modelview;
Stack projection;
Stack* selected = &modelview;

// The projection times the modelview, and the inverse transpose of the modelview's upper 3x3 that
// normals go to eye space by; made again at the first vertex after either matrix changes.
Matrix toClip;
float toEye[9];
bool transformsChanged = true;

GLenum error = GL_NO_ERROR;
constexpr int noPrimitive = -1;
int primitive = noPrimitive;

float normal[3] = {0.0F, 0.0F, 1.0F};
float colour[4] = {1.0F, 1.0F, 1.0F, 1.0F};

// The switches the drawing follows, and light 0 and the front material as GL starts them; the
// scene's ambient light stays GL's default.
bool lighting = false;
bool light0 = false;
bool normalizing = false;
// On from the start, and nothing to the drawing here: kept for the queries.
bool dithering = true;
bool multisampling = true;
float lightAmbient[4] = {0.0F, 0.0F, 0.0F, 1.0F};
float lightDiffuse[4] = {1.0F, 1.0F, 1.0F, 1.0F};
float lightPosition[4] = {0.0F, 0.0F, 1.0F, 0.0F};  // in eye space
float ambient[4] = {0.2F, 0.2F, 0.2F, 1.0F};
float diffuse[4] = {0.8F, 0.8F, 0.8F, 1.0F};
float emission[4] = {0.0F, 0.0F, 0.0F, 1.0F};
constexpr float sceneAmbient = 0.2F;
bool lightingChanged = true;

// The vertices waiting to be drawn, each once, and the triangles they make, three indices each,
// at most three a vertex (a quad strip's): a frame of the viewer's fits (1,512 vertices).
constexpr int batchSize = 4096;
Vertex batch[batchSize];
int batched = 0;
GLushort indices[3 * batchSize];
int indexed = 0;
// Where in the batch the primitive's vertices that later triangles share are, and how many
// vertices it has had.
int shared[3];
int seen = 0;

void fail(GLenum code)
{
    if (error == GL_NO_ERROR) {
        error = code;
    }
}

// GL refuses most calls between glBegin and glEnd, and does nothing else for them.
bool outside()
{
    if (primitive == noPrimitive) {
        return true;
    }
    fail(GL_INVALID_OPERATION);
    return false;
}

void multiply(Matrix product, const float* a, const float* b)
{
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0F;
            for (int k = 0; k < 4; ++k) {
                sum += a[k * 4 + row] * b[column * 4 + k];
            }
            product[column * 4 + row] = sum;
        }
    }
}

// The selected matrix multiplied by m, on the right, as GL multiplies it.
void multiplySelected(const Matrix m)
{
    Matrix product;
    multiply(product, selected->top(), m);
    for (int i = 0; i < 16; ++i) {
        selected->top()[i] = product[i];
    }
    transformsChanged = true;
}

void makeTransforms()
{
    multiply(toClip, projection.top(), modelview.top());
    const float* m = modelview.top();
    // The cofactors of the 3x3 over its determinant: its inverse, transposed.
    const float cofactors[9] = {
        m[5] * m[10] - m[9] * m[6], m[8] * m[6] - m[4] * m[10], m[4] * m[9] - m[8] * m[5],
        m[9] * m[2] - m[1] * m[10], m[0] * m[10] - m[8] * m[2], m[8] * m[1] - m[0] * m[9],
        m[1] * m[6] - m[5] * m[2],  m[4] * m[2] - m[0] * m[6],  m[0] * m[5] - m[4] * m[1]};
    const float determinant = m[0] * cofactors[0] + m[4] * cofactors[3] + m[8] * cofactors[6];
    for (int i = 0; i < 9; ++i) {
        toEye[i] = determinant != 0.0F ? cofactors[i] / determinant : 0.0F;
    }
    transformsChanged = false;
}

// The triangles gathered so far, drawn with the lighting as it now is.
void drawBatch()
{
    if (batched == 0) {
        return;
    }
    if (lightingChanged) {
        const float on = light0 ? 1.0F : 0.0F;
        float base[3];
        float lit[3];
        for (int k = 0; k < 3; ++k) {
            base[k] = emission[k] + ambient[k] * (sceneAmbient + on * lightAmbient[k]);
            lit[k] = on * diffuse[k] * lightDiffuse[k];
        }
        const float* p = lightPosition;
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        const float towards[3] = {p[0] / length, p[1] / length, p[2] / length};
        webglLighting(lighting ? 1 : 0, normalizing ? 1 : 0, base, lit, towards, diffuse[3]);
        lightingChanged = false;
    }
    webglDraw(batch, batched, indices, indexed);
    batched = 0;
    indexed = 0;
}

// A place in the batch for the next vertex. A full batch is drawn, and the primitive's shared
// vertices start the next.
Vertex& nextVertex()
{
    if (batched == batchSize) {
        const Vertex kept[3] = {batch[shared[0]], batch[shared[1]], batch[shared[2]]};
        drawBatch();
        for (int k = 0; k < 3; ++k) {
            batch[k] = kept[k];
            shared[k] = k;
        }
        batched = 3;
    }
    return batch[batched];
}

void triangle(int a, int b, int c)
{
    indices[indexed++] = static_cast<GLushort>(a);
    indices[indexed++] = static_cast<GLushort>(b);
    indices[indexed++] = static_cast<GLushort>(c);
}

// The vertex just put in the batch joins the primitive's triangles as GL assembles them: a
// strip's from the two before, a fan's and a polygon's from the first and the one before, a
// quad's and a quad strip's as two.
void assemble()
{
    const int v = batched++;
    const int i = seen++;
    switch (primitive) {
    case GL_TRIANGLES:
        if (i % 3 == 2) {
            triangle(shared[0], shared[1], v);
        } else {
            shared[i % 3] = v;
        }
        break;
    case GL_TRIANGLE_STRIP:
        if (i >= 2) {
            triangle(shared[0], shared[1], v);
        }
        shared[0] = shared[1];
        shared[1] = v;
        break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        if (i >= 2) {
            triangle(shared[0], shared[1], v);
        }
        shared[i == 0 ? 0 : 1] = v;
        break;
    case GL_QUADS:
        if (i % 4 == 3) {
            triangle(shared[0], shared[1], shared[2]);
            triangle(shared[0], shared[2], v);
        } else {
            shared[i % 4] = v;
        }
        break;
    case GL_QUAD_STRIP:  // vertices 2k, 2k + 1, 2k + 3 and 2k + 2 make a quad
        if (i % 2 == 0) {
            shared[2] = v;
            break;
        }
        if (i >= 3) {
            triangle(shared[0], shared[1], v);
            triangle(shared[0], v, shared[2]);
        }
        shared[0] = shared[2];
        shared[1] = v;
        break;
    default:
        break;
    }
}

// The capabilities of OpenGL 2.1 beside the four the layer draws by, as ranges of their enums:
// enabling one of these is a call the layer does not cover (but for dithering and multisampling,
// which GL starts with on and which change nothing in this window); any other is an enum GL does
// not know.
struct Range {
    GLenum first, last;
};
constexpr Range otherCapabilities[] = {
    {0x0b10, 0x0b10}, {0x0b20, 0x0b24}, {0x0b41, 0x0b44}, {0x0b57, 0x0b57}, {0x0b60, 0x0b60},
    {0x0b90, 0x0b90}, {0x0bc0, 0x0bc0}, {0x0bd0, 0x0bd0}, {0x0be2, 0x0be2}, {0x0bf1, 0x0bf2},
    {0x0c11, 0x0c11}, {0x0c60, 0x0c63}, {0x0d80, 0x0d80}, {0x0d90, 0x0d98}, {0x0db0, 0x0db8},
    {0x0de0, 0x0de1}, {0x2a01, 0x2a02}, {0x3000, 0x3005}, {0x4001, 0x4007}, {0x8037, 0x8037},
    {0x803a, 0x803a}, {0x806f, 0x806f}, {0x809d, 0x80a0}, {0x8513, 0x8513}, {0x8642, 0x8643},
    {0x8861, 0x8861}};

bool knownCapability(GLenum cap)
{
    bool known = false;
    for (const Range& range : otherCapabilities) {
        known = known || (cap >= range.first && cap <= range.last);
    }
    return known;
}

void enable(GLenum cap, bool on, const char* call)
{
    if (!outside()) {
        return;
    }
    bool* follows = cap == GL_LIGHTING    ? &lighting
                    : cap == GL_LIGHT0    ? &light0
                    : cap == GL_NORMALIZE ? &normalizing
                                          : nullptr;
    if (follows != nullptr) {
        if (*follows != on) {
            drawBatch();
            *follows = on;
            lightingChanged = true;
        }
        return;
    }
    if (cap == GL_DEPTH_TEST) {
        drawBatch();
        webglDepthTest(on ? 1 : 0);
        return;
    }
    if (!knownCapability(cap)) {
        fail(GL_INVALID_ENUM);
    } else if (cap == GL_DITHER || cap == GL_MULTISAMPLE) {
        (cap == GL_DITHER ? dithering : multisampling) = on;
    } else if (on) {
        webglUncovered(call, cap);
    }
}

void copy(float* to, const GLfloat* from, int count)
{
    for (int i = 0; i < count; ++i) {
        to[i] = from[i];
    }
}

// Whether the capability is on: those the layer follows as they are, dithering and multisampling
// as last given, and the others off, as they cannot be turned on here.
bool isOn(GLenum cap)
{
    switch (cap) {
    case GL_LIGHTING:
        return lighting;
    case GL_LIGHT0:
        return light0;
    case GL_NORMALIZE:
        return normalizing;
    case GL_DEPTH_TEST: {
        float on = 0.0F;
        webglKept(GL_DEPTH_TEST, &on);
        return on != 0.0F;
    }
    case GL_DITHER:
        return dithering;
    case GL_MULTISAMPLE:
        return multisampling;
    default:
        return false;
    }
}

// What a query of pname gives: how many values (none for a name of no state at all, which GL
// refuses), and whether they are mapped onto the integers' range rather than rounded, where GL
// gives them as integers: colours and a normal, and in Mesa the matrices too.
struct Answer {
    int count = 0;
    bool scaled = false;
    float values[16] = {};
};

// GL names its state from GL_CURRENT_COLOR (0x0b00) on; the state it names that the layer does not
// keep stops the program, with the query's name.
Answer answerTo(GLenum pname, const char* call)
{
    constexpr GLenum firstState = 0x0b00;
    Answer a;
    const auto set = [&a](std::initializer_list<float> values, bool scaled = false) {
        for (const float v : values) {
            a.values[a.count++] = v;
        }
        a.scaled = scaled;
    };
    const float* c = colour;
    switch (pname) {
    case GL_MODELVIEW_MATRIX:
    case GL_PROJECTION_MATRIX: {
        const float* m = (pname == GL_MODELVIEW_MATRIX ? modelview : projection).top();
        for (int i = 0; i < 16; ++i) {
            a.values[a.count++] = m[i];
        }
        a.scaled = true;
        break;
    }
    case GL_VIEWPORT:
    case GL_COLOR_CLEAR_VALUE:
        webglKept(pname, a.values);
        a.count = 4;
        a.scaled = pname == GL_COLOR_CLEAR_VALUE;
        break;
    case GL_MATRIX_MODE:
        set({static_cast<float>(selected == &modelview ? GL_MODELVIEW : GL_PROJECTION)});
        break;
    case GL_MODELVIEW_STACK_DEPTH:
        set({static_cast<float>(modelview.depth)});
        break;
    case GL_PROJECTION_STACK_DEPTH:
        set({static_cast<float>(projection.depth)});
        break;
    case GL_MAX_MODELVIEW_STACK_DEPTH:
    case GL_MAX_PROJECTION_STACK_DEPTH:
        set({static_cast<float>(stackDepth)});
        break;
    case GL_CURRENT_NORMAL:
        set({normal[0], normal[1], normal[2]}, true);
        break;
    case GL_CURRENT_COLOR:
        set({c[0], c[1], c[2], c[3]}, true);
        break;
    case GL_LIGHTING:
    case GL_LIGHT0:
    case GL_NORMALIZE:
    case GL_DEPTH_TEST:
    case GL_DITHER:
    case GL_MULTISAMPLE:
        set({isOn(pname) ? 1.0F : 0.0F});
        break;
    default:
        if (pname >= firstState) {
            webglUncovered(call, pname);
        }
        break;
    }
    return a;
}

// Of light 0 or the front material: the four values kept under pname (their ambient and diffuse
// colours, and the other name each keeps), or none.
const float* kept(GLenum pname, const float* ambientOf, const float* diffuseOf, GLenum other,
                  const float* otherOf)
{
    return pname == GL_AMBIENT   ? ambientOf
           : pname == GL_DIFFUSE ? diffuseOf
           : pname == other      ? otherOf
                                 : nullptr;
}

}  // namespace

// A query between glBegin and glEnd is refused, and what it would fill left as it was.
void glGetFloatv(GLenum pname, GLfloat* params)
{
    if (!outside()) {
        return;
    }
    const Answer a = answerTo(pname, "glGetFloatv");
    if (a.count == 0) {
        fail(GL_INVALID_ENUM);
    }
    copy(params, a.values, a.count);
}

// As integers: what GL maps from -1 to 1 onto the integers' range the layer does not give; every
// other value rounded to the nearest.
void glGetIntegerv(GLenum pname, GLint* params)
{
    if (!outside()) {
        return;
    }
    const Answer a = answerTo(pname, "glGetIntegerv");
    if (a.count == 0) {
        fail(GL_INVALID_ENUM);
    } else if (a.scaled) {
        webglUncovered("glGetIntegerv", pname);
    }
    for (int i = 0; i < a.count; ++i) {
        params[i] = static_cast<GLint>(std::lround(a.values[i]));
    }
}

GLboolean glIsEnabled(GLenum cap)
{
    if (!outside()) {
        return GL_FALSE;
    }
    const bool followed =
        cap == GL_LIGHTING || cap == GL_LIGHT0 || cap == GL_NORMALIZE || cap == GL_DEPTH_TEST;
    if (!followed && !knownCapability(cap)) {
        fail(GL_INVALID_ENUM);
        return GL_FALSE;
    }
    return isOn(cap) ? GL_TRUE : GL_FALSE;
}

// Light 0's ambient and diffuse colours and its position, in eye space as GL keeps it.
void glGetLightfv(GLenum light, GLenum pname, GLfloat* params)
{
    if (!outside()) {
        return;
    }
    constexpr GLenum lights = 8;
    if (light < GL_LIGHT0 || light >= GL_LIGHT0 + lights || pname < GL_AMBIENT ||
        pname > GL_QUADRATIC_ATTENUATION) {
        fail(GL_INVALID_ENUM);
        return;
    }
    const float* values = light == GL_LIGHT0
                              ? kept(pname, lightAmbient, lightDiffuse, GL_POSITION, lightPosition)
                              : nullptr;
    if (values == nullptr) {
        webglUncovered("glGetLightfv", pname);
    }
    copy(params, values, 4);
}

// The front material's ambient, diffuse and emitted colours.
void glGetMaterialfv(GLenum face, GLenum pname, GLfloat* params)
{
    if (!outside()) {
        return;
    }
    const bool knownName =
        (pname >= GL_AMBIENT && pname <= GL_SPECULAR) ||
        (pname >= GL_EMISSION && pname <= GL_COLOR_INDEXES && pname != GL_AMBIENT_AND_DIFFUSE);
    if ((face != GL_FRONT && face != GL_BACK) || !knownName) {
        fail(GL_INVALID_ENUM);
        return;
    }
    const float* values =
        face == GL_FRONT ? kept(pname, ambient, diffuse, GL_EMISSION, emission) : nullptr;
    if (values == nullptr) {
        webglUncovered("glGetMaterialfv", pname);
    }
    copy(params, values, 4);
}

void glEnable(GLenum cap)
{
    enable(cap, true, "glEnable");
}

void glDisable(GLenum cap)
{
    enable(cap, false, "glDisable");
}

// The error GL's flag holds, left in it: the frame's capture shows it at each call without taking
// it from the program's own glGetError.
extern "C" GLenum webglHeldError()
{
    return error;
}

GLenum glGetError()
{
    if (!outside()) {
        return GL_NO_ERROR;
    }
    const GLenum code = error != GL_NO_ERROR ? error : webglError();
    error = GL_NO_ERROR;
    return code;
}

void glMatrixMode(GLenum mode)
{
    if (!outside()) {
        return;
    }
    constexpr GLenum firstProgramMatrix = 0x88c0;  // GL_MATRIX0_ARB
    constexpr GLenum lastProgramMatrix = 0x88c7;
    if (mode == GL_MODELVIEW) {
        selected = &modelview;
    } else if (mode == GL_PROJECTION) {
        selected = &projection;
    } else if (mode == GL_TEXTURE || (mode >= firstProgramMatrix && mode <= lastProgramMatrix)) {
        webglUncovered("glMatrixMode", mode);
    } else {
        fail(GL_INVALID_ENUM);
    }
}

void glLoadIdentity()
{
    if (!outside()) {
        return;
    }
    const Matrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    copy(selected->top(), identity, 16);
    transformsChanged = true;
}

void glPushMatrix()
{
    if (!outside()) {
        return;
    }
    if (selected->depth == stackDepth) {
        fail(GL_STACK_OVERFLOW);
        return;
    }
    ++selected->depth;
    copy(selected->top(), selected->matrices[selected->depth - 2], 16);
}

void glPopMatrix()
{
    if (!outside()) {
        return;
    }
    if (selected->depth == 1) {
        fail(GL_STACK_UNDERFLOW);
        return;
    }
    --selected->depth;
    transformsChanged = true;
}

// About the axis (x, y, z) made a unit vector, as Mesa turns; an axis of no length turns nothing.
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    if (!outside()) {
        return;
    }
    constexpr double radiansPerDegree = 3.14159265358979323846 / 180.0;
    constexpr float shortest = 1.0e-4F;
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length <= shortest) {
        return;
    }
    x /= length;
    y /= length;
    z /= length;
    const auto s = static_cast<float>(std::sin(angle * radiansPerDegree));
    const auto c = static_cast<float>(std::cos(angle * radiansPerDegree));
    const float t = 1.0F - c;
    // Column by column: where the x, y and z axes go, and the origin, which stays.
    // clang-format off
    const Matrix m = {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0.0F,
                      t * x * y - s * z, t * y * y + c,     t * y * z + s * x, 0.0F,
                      t * x * z + s * y, t * y * z - s * x, t * z * z + c,     0.0F,
                      0.0F,              0.0F,              0.0F,              1.0F};
    // clang-format on
    multiplySelected(m);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    if (!outside()) {
        return;
    }
    const Matrix m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    multiplySelected(m);
}

// A box of no width, height or depth is refused.
void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
             GLdouble zFar)
{
    if (!outside()) {
        return;
    }
    if (left == right || bottom == top || zNear == zFar) {
        fail(GL_INVALID_VALUE);
        return;
    }
    const auto width = static_cast<float>(right - left);
    const auto height = static_cast<float>(top - bottom);
    const auto depth = static_cast<float>(zFar - zNear);
    // clang-format off
    const Matrix m = {2.0F / width, 0.0F,          0.0F,          0.0F,
                      0.0F,         2.0F / height, 0.0F,          0.0F,
                      0.0F,         0.0F,          -2.0F / depth, 0.0F,
                      -static_cast<float>(right + left) / width,
                      -static_cast<float>(top + bottom) / height,
                      -static_cast<float>(zFar + zNear) / depth, 1.0F};
    // clang-format on
    multiplySelected(m);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    if (!outside()) {
        return;
    }
    if (width < 0 || height < 0) {
        fail(GL_INVALID_VALUE);
        return;
    }
    drawBatch();
    webglViewport(x, y, width, height);
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    if (outside()) {
        webglClearColor(red, green, blue, alpha);
    }
}

// The colour and the depth buffers; the window has no stencil or accumulation buffer to clear.
void glClear(GLbitfield mask)
{
    if (!outside()) {
        return;
    }
    constexpr GLbitfield buffers =
        GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT;
    if ((mask & ~buffers) != 0) {
        fail(GL_INVALID_VALUE);
        return;
    }
    drawBatch();
    webglClear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
}

void glFlush()
{
    if (outside()) {
        drawBatch();
    }
}

// The toolkit's swap, here for the layer's batch: what the frame drew is drawn out, and the page
// shows it when the frame's task ends.
void glutSwapBuffers()
{
    drawBatch();
    webToolkitSwapBuffers();
}

// Filled primitives only: points and lines are not drawn by the layer, nor what geometry shaders
// and tessellation take.
void glBegin(GLenum mode)
{
    if (!outside()) {
        return;
    }
    constexpr GLenum lastMode = 0xe;  // GL_PATCHES
    if (mode > lastMode) {
        fail(GL_INVALID_ENUM);
        return;
    }
    if (mode < GL_TRIANGLES || mode > GL_POLYGON) {
        webglUncovered("glBegin", mode);
    }
    primitive = static_cast<int>(mode);
    seen = 0;
    shared[0] = shared[1] = shared[2] = 0;
}

void glEnd()
{
    if (primitive == noPrimitive) {
        fail(GL_INVALID_OPERATION);
        return;
    }
    primitive = noPrimitive;
}

// Outside glBegin and glEnd a vertex is nothing.
void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (primitive == noPrimitive) {
        return;
    }
    if (transformsChanged) {
        makeTransforms();
    }
    const float* c = toClip;
    const float* t = toEye;
    Vertex& v = nextVertex();
    for (int row = 0; row < 4; ++row) {
        v.point[row] = c[row] * x + c[4 + row] * y + c[8 + row] * z + c[12 + row];
    }
    for (int row = 0; row < 3; ++row) {
        v.normal[row] = t[row] * normal[0] + t[3 + row] * normal[1] + t[6 + row] * normal[2];
    }
    copy(v.colour, colour, 4);
    assemble();
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    normal[0] = x;
    normal[1] = y;
    normal[2] = z;
}

void glNormal3fv(const GLfloat* v)
{
    copy(normal, v, 3);
}

void glColor4fv(const GLfloat* v)
{
    copy(colour, v, 4);
}

// Texturing cannot be turned on, so a texture coordinate changes nothing that is drawn.
void glTexCoord2f(GLfloat /*s*/, GLfloat /*t*/) {}

// The front material's ambient, diffuse and emitted colours. The back's is never seen, as both
// sides are lit with the front's; shininess matters only to specular light, which is not drawn.
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params)
{
    const bool knownFace = face == GL_FRONT || face == GL_BACK || face == GL_FRONT_AND_BACK;
    const bool knownName = (pname >= GL_AMBIENT && pname <= GL_SPECULAR) ||
                           (pname >= GL_EMISSION && pname <= GL_COLOR_INDEXES);
    if (!knownFace || !knownName) {
        fail(GL_INVALID_ENUM);
        return;
    }
    constexpr float shiniest = 128.0F;
    if (pname == GL_SHININESS && (params[0] < 0.0F || params[0] > shiniest)) {
        fail(GL_INVALID_VALUE);
        return;
    }
    if (face == GL_BACK || pname == GL_SHININESS || pname == GL_COLOR_INDEXES) {
        return;
    }
    const bool specular =
        pname == GL_SPECULAR && (params[0] != 0.0F || params[1] != 0.0F || params[2] != 0.0F);
    if (primitive != noPrimitive || specular) {
        webglUncovered("glMaterialfv", pname);
    }
    drawBatch();
    if (pname == GL_AMBIENT || pname == GL_AMBIENT_AND_DIFFUSE) {
        copy(ambient, params, 4);
    }
    if (pname == GL_DIFFUSE || pname == GL_AMBIENT_AND_DIFFUSE) {
        copy(diffuse, params, 4);
    }
    if (pname == GL_EMISSION) {
        copy(emission, params, 4);
    }
    lightingChanged = true;
}

// Light 0 as a directional light (a position with w 0) with its ambient and diffuse colours: the
// other lights cannot be turned on, and a spot cone, attenuation and specular light change nothing
// while the light is directional, has no cone and the material no specular colour.
void glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    if (!outside()) {
        return;
    }
    constexpr GLenum lights = 8;
    if (light < GL_LIGHT0 || light >= GL_LIGHT0 + lights || pname < GL_AMBIENT ||
        pname > GL_QUADRATIC_ATTENUATION) {
        fail(GL_INVALID_ENUM);
        return;
    }
    constexpr float mostFocused = 128.0F;
    constexpr float widestCone = 90.0F;
    constexpr float noCone = 180.0F;
    const float v = params[0];
    if ((pname == GL_SPOT_EXPONENT && (v < 0.0F || v > mostFocused)) ||
        (pname == GL_SPOT_CUTOFF && (v < 0.0F || v > widestCone) && v != noCone) ||
        (pname >= GL_CONSTANT_ATTENUATION && v < 0.0F)) {
        fail(GL_INVALID_VALUE);
        return;
    }
    if (light != GL_LIGHT0) {
        return;
    }
    if ((pname == GL_POSITION && params[3] != 0.0F) || (pname == GL_SPOT_CUTOFF && v != noCone)) {
        webglUncovered("glLightfv", pname);
    }
    drawBatch();
    if (pname == GL_AMBIENT) {
        copy(lightAmbient, params, 4);
    } else if (pname == GL_DIFFUSE) {
        copy(lightDiffuse, params, 4);
    } else if (pname == GL_POSITION) {
        // Kept in eye space, as the modelview takes it when it is given.
        const float* m = modelview.top();
        for (int row = 0; row < 4; ++row) {
            lightPosition[row] = m[row] * params[0] + m[4 + row] * params[1] +
                                 m[8 + row] * params[2] + m[12 + row] * params[3];
        }
    }
    lightingChanged = true;
}
