// The scenes' generator, their text and their run: compiled natively and into the page, so that
// both draw the same calls from the same seed.
#include "gl_scenes.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <numeric>

#include "gl_calls.h"
#include "toolkit.h"

namespace {

// splitmix64: the same numbers from a seed on every platform and in every standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}

    std::uint64_t next()
    {
        state += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27U)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31U);
    }

    // A whole number from low to high, both included.
    int between(int low, int high)
    {
        const auto span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1U;
        return low + static_cast<int>(next() % span);
    }

    bool chance(int percent) { return between(1, 100) <= percent; }

    // A number from low to high in steps of 1/steps, so that each is a float exactly and its text
    // gives it back.
    double grid(double low, double high, int steps)
    {
        return low +
               between(0, static_cast<int>((high - low) * steps)) / static_cast<double>(steps);
    }

    template <typename T, std::size_t n> T pick(const T (&among)[n])
    {
        return among[between(0, static_cast<int>(n) - 1)];
    }

private:
    std::uint64_t state;
};

// Enums of no meaning to OpenGL where it wants one, and a bit of no buffer's.
constexpr unsigned int unknownEnum = 0xbad;
constexpr unsigned int unknownBit = 0x8000;

constexpr int stackDepth = 32;

// What the generator keeps of the state it has made, to make the next call fit it: which matrix
// is selected, how deep each stack is, how large the box the vertices fall in.
struct Making {
    Random random;
    Scene scene;
    // The queries' numbers, apart from the rest, so that the calls around them are the ones the
    // seed makes without them.
    Random asking;
    bool modelviewSelected = true;
    int depths[2] = {1, 1};
    double extent = 1.0;

    // The selected stack's.
    int& depth() { return depths[modelviewSelected ? 0 : 1]; }
};

void add(Making& m, SceneCall::Kind kind, unsigned int name = 0, unsigned int pname = 0,
         std::initializer_list<double> v = {})
{
    SceneCall call;
    call.kind = kind;
    call.name = name;
    call.pname = pname;
    int i = 0;
    for (const double x : v) {
        call.v[i++] = x;
    }
    m.scene.calls.push_back(call);
}

// A colour's component, now and then beyond what a pixel holds, which GL clamps after lighting.
double component(Random& r)
{
    constexpr int steps = 16;
    return r.grid(-0.25, 1.25, steps);
}

void addColour(Making& m, SceneCall::Kind kind, unsigned int name = 0, unsigned int pname = 0)
{
    Random& r = m.random;
    add(m, kind, name, pname, {component(r), component(r), component(r), 1.0});
}

// A direction of any length but none, in steps of a quarter.
void addDirection(Making& m, SceneCall::Kind kind, double scale, unsigned int name = 0,
                  unsigned int pname = 0)
{
    Random& r = m.random;
    constexpr int steps = 4;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    while (x == 0.0 && y == 0.0 && z == 0.0) {
        x = r.grid(-scale, scale, steps);
        y = r.grid(-scale, scale, steps);
        z = r.grid(-scale, scale, steps);
    }
    add(m, kind, name, pname, {x, y, z, 0.0});
}

void addPush(Making& m)
{
    add(m, SceneCall::pushMatrix);
    if (m.depth() < stackDepth) {
        ++m.depth();
    }
}

void addPop(Making& m)
{
    add(m, SceneCall::popMatrix);
    if (m.depth() > 1) {
        --m.depth();
    }
}

// A call that GL refuses between glBegin and glEnd, and that changes nothing there.
void addRefused(Making& m)
{
    Random& r = m.random;
    switch (r.between(0, 12)) {
    case 0:
        add(m, SceneCall::matrixMode, GL_PROJECTION);
        break;
    case 1:
        add(m, SceneCall::loadIdentity);
        break;
    case 2:
        add(m, SceneCall::pushMatrix);
        break;
    case 3:
        add(m, SceneCall::popMatrix);
        break;
    case 4:
        add(m, SceneCall::rotate, 0, 0, {90.0, 0.0, 0.0, 1.0});
        break;
    case 5:
        add(m, SceneCall::translate, 0, 0, {0.5, 0.0, 0.0});
        break;
    case 6:
        add(m, SceneCall::ortho, 0, 0, {0.0, 2.0, -1.0, 1.0, -1.0, 1.0});
        break;
    case 7:
        add(m, SceneCall::viewport, 0, 0, {0.0, 0.0, 1.0, 1.0});
        break;
    case 8:
        add(m, SceneCall::enable, GL_LIGHTING);
        break;
    case 9:
        add(m, SceneCall::clear, GL_COLOR_BUFFER_BIT);
        break;
    case 10:
        addDirection(m, SceneCall::light, 1.0, GL_LIGHT0, GL_POSITION);
        break;
    case 11:
        add(m, SceneCall::flush);
        break;
    default:
        add(m, SceneCall::begin, GL_TRIANGLES);
        break;
    }
}

// A query of the state the layer keeps, now and then of a name GL refuses; between glBegin and
// glEnd, refused whatever it names.
void addQuery(Making& m)
{
    Random& r = m.asking;
    constexpr unsigned int kept[] = {GL_MODELVIEW_MATRIX,
                                     GL_MODELVIEW_MATRIX,
                                     GL_PROJECTION_MATRIX,
                                     GL_VIEWPORT,
                                     GL_MATRIX_MODE,
                                     GL_MODELVIEW_STACK_DEPTH,
                                     GL_PROJECTION_STACK_DEPTH,
                                     GL_MAX_MODELVIEW_STACK_DEPTH,
                                     GL_CURRENT_NORMAL,
                                     GL_CURRENT_COLOR,
                                     GL_COLOR_CLEAR_VALUE,
                                     GL_LIGHTING,
                                     GL_LIGHT0,
                                     GL_NORMALIZE,
                                     GL_DEPTH_TEST};
    constexpr unsigned int integral[] = {
        GL_VIEWPORT, GL_MATRIX_MODE, GL_MODELVIEW_STACK_DEPTH, GL_PROJECTION_STACK_DEPTH,
        GL_LIGHTING, GL_DEPTH_TEST};
    constexpr unsigned int switches[] = {GL_LIGHTING, GL_LIGHT0, GL_NORMALIZE, GL_DEPTH_TEST,
                                         GL_DITHER,   GL_FOG,    GL_CULL_FACE, unknownEnum};
    constexpr unsigned int lightNames[] = {GL_AMBIENT, GL_DIFFUSE, GL_POSITION, GL_POSITION};
    constexpr unsigned int materialNames[] = {GL_AMBIENT, GL_DIFFUSE, GL_EMISSION};
    // A name of no state at all: a primitive's.
    const bool refused = r.chance(5);
    switch (r.between(0, 9)) {
    case 0:
    case 1:
    case 2:
    case 3:
        add(m, SceneCall::getFloat, refused ? GL_TRIANGLES : r.pick(kept));
        break;
    case 4:
        add(m, SceneCall::getInteger, refused ? GL_TRIANGLES : r.pick(integral));
        break;
    case 5:
    case 6:
        add(m, SceneCall::isEnabled, r.pick(switches));
        break;
    case 7:
    case 8:
        add(m, SceneCall::getLight, refused ? GL_LIGHT0 + 8 : GL_LIGHT0,
            refused ? unknownEnum : r.pick(lightNames));
        break;
    default:
        add(m, SceneCall::getMaterial, refused ? GL_FRONT_AND_BACK : GL_FRONT,
            r.pick(materialNames));
        break;
    }
}

// A vertex of the primitive, now and then with a colour and a normal (of any length) of its own.
void addVertex(Making& m, double x, double y, double z, bool ownColour)
{
    Random& r = m.random;
    if (ownColour && r.chance(30)) {
        addColour(m, SceneCall::colour);
    }
    if (ownColour && r.chance(30)) {
        addDirection(m, r.chance(50) ? SceneCall::normal : SceneCall::normalv, 2.0);
    }
    if (r.chance(5)) {
        add(m, SceneCall::texCoord, 0, 0, {0.5, 0.25});
    }
    if (r.chance(2)) {
        addRefused(m);
    }
    if (m.asking.chance(2)) {
        addQuery(m);
    }
    add(m, SceneCall::vertex, 0, 0, {x, y, z});
}

// A primitive of any of the kinds the layer fills, of vertices in and beyond the box; now and then
// a vertex too few for the last whole primitive, a call GL refuses among them, an unknown
// primitive or an end without a beginning. Triangles, strips and fans go anywhere, each vertex
// with its own colour and normal. Where GL leaves open how a primitive is cut into triangles (a
// quad, a quad strip and a polygon, each flat and convex as GL asks), Mesa itself cuts a quad one
// way where it clips the draw and the other where it does not, so these are parallelograms, a
// strip of them and an octagon's corners in turn, their colour and normal set before them.
void addPrimitive(Making& m)
{
    Random& r = m.random;
    constexpr unsigned int filled[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN,
                                       GL_QUADS,     GL_QUAD_STRIP,     GL_POLYGON};
    if (r.chance(2)) {
        add(m, SceneCall::end);
        return;
    }
    const unsigned int mode = r.chance(2) ? unknownEnum : r.pick(filled);
    const bool cut = mode == GL_QUADS || mode == GL_QUAD_STRIP || mode == GL_POLYGON;
    if (cut && r.chance(50)) {
        addColour(m, SceneCall::colour);
    }
    if (cut && r.chance(50)) {
        addDirection(m, SceneCall::normal, 2.0);
    }
    add(m, SceneCall::begin, mode);
    const int most = mode == GL_POLYGON ? 8 : 30;
    const int vertices = r.chance(10) ? r.between(0, most) : r.between(3, 8);
    constexpr int steps = 64;
    const double reach = 1.25 * m.extent;
    double p[3];
    double a[3];
    double b[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = r.grid(-reach, reach, steps);
        a[k] = r.grid(-reach, reach, steps) / 2.0;
        b[k] = r.grid(-reach, reach, steps) / 2.0;
    }
    for (int i = 0; i < vertices; ++i) {
        double at[3];
        for (int k = 0; k < 3; ++k) {
            if (mode == GL_QUADS) {  // p, p + a, p + a + b, p + b, then the next p
                const int corner = i % 4;
                at[k] =
                    p[k] + (corner == 1 || corner == 2 ? a[k] : 0.0) + (corner >= 2 ? b[k] : 0.0);
            } else if (mode == GL_QUAD_STRIP) {  // along a, each pair b apart
                const int pair = i / 2;
                at[k] = p[k] + pair * a[k] / 4.0 + (i % 2 == 1 ? b[k] : 0.0);
            } else if (mode == GL_POLYGON) {  // the octagon's corners in turn, on axes a and b
                // Numbers a float holds exactly, where a cosine and a sine differ by platform.
                constexpr double round[8][2] = {{1, 0},  {0.625, 0.75},   {0, 1},  {-0.625, 0.75},
                                                {-1, 0}, {-0.625, -0.75}, {0, -1}, {0.625, -0.75}};
                const double* corner = round[i % 8];
                at[k] = p[k] + corner[0] * a[k] + corner[1] * b[k];
            } else {
                at[k] = r.grid(-reach, reach, steps);
            }
        }
        if (mode == GL_QUADS && i % 4 == 3) {
            for (int k = 0; k < 3; ++k) {
                p[k] = r.grid(-reach, reach, steps);
            }
        }
        addVertex(m, at[0], at[1], at[2], !cut);
    }
    add(m, SceneCall::end);
}

void addMatrix(Making& m)
{
    Random& r = m.random;
    constexpr int quarter = 4;
    switch (r.between(0, 9)) {
    case 0:
        m.modelviewSelected = !r.chance(40);
        add(m, SceneCall::matrixMode,
            r.chance(5)           ? unknownEnum
            : m.modelviewSelected ? GL_MODELVIEW
                                  : GL_PROJECTION);
        break;
    case 1:
        add(m, SceneCall::loadIdentity);
        if (!m.modelviewSelected) {
            m.extent = 1.0;
        }
        break;
    case 2:
        addPush(m);
        break;
    case 3:
        addPop(m);
        break;
    case 4: {
        // Now and then about an axis of no length, which turns nothing.
        const bool none = r.chance(10);
        const double x = none ? 0.0 : r.grid(-1.0, 1.0, quarter);
        const double y = none ? 0.0 : r.grid(-1.0, 1.0, quarter);
        const double z = none ? 0.0 : r.grid(-1.0, 1.0, quarter);
        add(m, SceneCall::rotate, 0, 0, {r.grid(-360.0, 360.0, quarter), x, y, z});
        break;
    }
    case 5: {
        constexpr int steps = 8;
        add(m, SceneCall::translate, 0, 0,
            {r.grid(-1.0, 1.0, steps), r.grid(-1.0, 1.0, steps), r.grid(-1.0, 1.0, steps)});
        break;
    }
    case 6: {
        // A box, now and then of no width, height or depth, which GL refuses.
        double box[6];
        std::generate(std::begin(box), std::end(box), [&r] { return r.grid(-4.0, 4.0, quarter); });
        if (r.chance(15)) {
            const int pair = 2 * r.between(0, 2);
            box[pair + 1] = box[pair];
        }
        add(m, SceneCall::ortho, 0, 0, {box[0], box[1], box[2], box[3], box[4], box[5]});
        double largest = 0.0;
        for (int i = 0; i < 4; ++i) {
            largest = box[i] > largest ? box[i] : -box[i] > largest ? -box[i] : largest;
        }
        if (!m.modelviewSelected && largest > 0.0) {
            m.extent = largest;
        }
        break;
    }
    case 7: {
        // To the stack's depth and beyond, or to its bottom and beyond.
        const bool up = r.chance(50);
        const int count =
            up ? stackDepth - m.depth() + r.between(0, 1) : m.depth() - 1 + r.between(0, 1);
        for (int i = 0; i < count; ++i) {
            up ? addPush(m) : addPop(m);
        }
        break;
    }
    default:
        // Drawn between a push and its pop, and after the pop.
        addPush(m);
        add(m, SceneCall::translate, 0, 0,
            {r.grid(-1.0, 1.0, quarter), r.grid(-1.0, 1.0, quarter), 0.0});
        addPrimitive(m);
        addPop(m);
        break;
    }
}

void addSwitch(Making& m)
{
    Random& r = m.random;
    constexpr unsigned int drawnBy[] = {GL_LIGHTING, GL_LIGHTING,  GL_LIGHT0,
                                        GL_LIGHT0,   GL_NORMALIZE, GL_DEPTH_TEST};
    const bool on = r.chance(65);
    // Now and then an enum GL does not know, or off a capability the layer does not draw.
    const unsigned int cap = r.chance(5) ? unknownEnum : r.chance(5) ? GL_FOG : r.pick(drawnBy);
    add(m, cap == GL_FOG || !on ? SceneCall::disable : SceneCall::enable, cap);
}

void addLight(Making& m)
{
    Random& r = m.random;
    switch (r.between(0, 6)) {
    case 0:
        addColour(m, SceneCall::light, GL_LIGHT0, GL_AMBIENT);
        break;
    case 1:
        addColour(m, SceneCall::light, GL_LIGHT0, GL_DIFFUSE);
        break;
    case 2:
    case 3:
        addDirection(m, SceneCall::light, 1.0, GL_LIGHT0, GL_POSITION);
        break;
    // Another light's, which is never on, and wrong ones.
    case 4:
        addColour(m, SceneCall::light, GL_LIGHT1, GL_DIFFUSE);
        break;
    case 5:
        addColour(m, SceneCall::light, r.chance(50) ? GL_LIGHT0 + 8 : GL_LIGHT0, unknownEnum);
        break;
    default:
        add(m, SceneCall::light, GL_LIGHT1, GL_SPOT_CUTOFF, {r.chance(50) ? 91.0 : 45.0});
        break;
    }
}

void addMaterial(Making& m)
{
    Random& r = m.random;
    constexpr unsigned int faces[] = {GL_FRONT, GL_FRONT, GL_FRONT_AND_BACK, GL_BACK};
    constexpr unsigned int names[] = {GL_AMBIENT, GL_DIFFUSE, GL_DIFFUSE, GL_AMBIENT_AND_DIFFUSE,
                                      GL_EMISSION};
    // Each number drawn in a statement of its own: the order in which a call's arguments are
    // worked out is the compiler's.
    const unsigned int face = r.pick(faces);
    const unsigned int name = r.pick(names);
    switch (r.between(0, 9)) {
    // A shininess of none, or out of its range, which GL refuses. Any other changes Mesa's picture
    // where a normal is longer than one, though the specular colour it would shape is zero (seen:
    // 64, normals 2.2 and 2.5 long, the lit red full on where it is 213 of 255 at 0).
    case 0: {
        const double shininess = r.chance(60) ? 0.0 : r.chance(50) ? 129.0 : -1.0;
        add(m, SceneCall::material, face, GL_SHININESS, {shininess});
        break;
    }
    case 1:
        add(m, SceneCall::material, face, GL_SPECULAR, {0.0, 0.0, 0.0, 1.0});
        break;
    case 2:
        addColour(m, SceneCall::material, r.chance(50) ? unknownEnum : face, unknownEnum);
        break;
    default:
        addColour(m, SceneCall::material, face, name);
        break;
    }
}

void addWindow(Making& m)
{
    Random& r = m.random;
    switch (r.between(0, 3)) {
    case 0:
        // Of any size and place, now and then of a negative width or height, which GL refuses.
        add(m, SceneCall::viewport, 0, 0,
            {static_cast<double>(r.between(-16, 24)), static_cast<double>(r.between(-16, 24)),
             static_cast<double>(r.between(-4, 48)), static_cast<double>(r.between(-4, 48))});
        break;
    case 1:
        addColour(m, SceneCall::clearColor);
        break;
    default: {
        constexpr unsigned int buffers[] = {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                                            GL_COLOR_BUFFER_BIT,
                                            GL_DEPTH_BUFFER_BIT,
                                            GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                                            GL_ACCUM_BUFFER_BIT,
                                            0,
                                            GL_COLOR_BUFFER_BIT | unknownBit};
        add(m, SceneCall::clear, r.pick(buffers));
        break;
    }
    }
}

// A call GL takes and the layer does not draw: it stops the program there, naming the call.
const SceneCall uncoveredCalls[] = {
    {SceneCall::enable, GL_FOG},
    {SceneCall::enable, GL_TEXTURE_2D},
    {SceneCall::enable, GL_BLEND},
    {SceneCall::enable, GL_CULL_FACE},
    {SceneCall::enable, GL_COLOR_MATERIAL},
    {SceneCall::enable, GL_LIGHT1},
    {SceneCall::begin, GL_POINTS},
    {SceneCall::begin, GL_LINES},
    {SceneCall::begin, GL_LINE_STRIP},
    {SceneCall::matrixMode, GL_TEXTURE},
    {SceneCall::light, GL_LIGHT0, GL_POSITION, {0.0, 0.0, 1.0, 1.0}},
    {SceneCall::light, GL_LIGHT0, GL_SPOT_CUTOFF, {45.0}},
    {SceneCall::material, GL_FRONT, GL_SPECULAR, {1.0, 1.0, 1.0, 1.0}},
    {SceneCall::getFloat, GL_LINE_WIDTH},
    {SceneCall::getInteger, GL_CURRENT_COLOR},
    {SceneCall::getInteger, GL_MODELVIEW_MATRIX},
    {SceneCall::getLight, GL_LIGHT0, GL_SPECULAR},
    {SceneCall::getMaterial, GL_BACK, GL_DIFFUSE},
};

// The value the layer names: a material's or a light's parameter, or the call's one enum.
unsigned int namedValue(const SceneCall& call)
{
    const bool parameter = call.kind == SceneCall::light || call.kind == SceneCall::material ||
                           call.kind == SceneCall::getLight || call.kind == SceneCall::getMaterial;
    return parameter ? call.pname : call.name;
}

const char* function(SceneCall::Kind kind)
{
    switch (kind) {
    case SceneCall::matrixMode:
        return "glMatrixMode";
    case SceneCall::loadIdentity:
        return "glLoadIdentity";
    case SceneCall::pushMatrix:
        return "glPushMatrix";
    case SceneCall::popMatrix:
        return "glPopMatrix";
    case SceneCall::rotate:
        return "glRotatef";
    case SceneCall::translate:
        return "glTranslatef";
    case SceneCall::ortho:
        return "glOrtho";
    case SceneCall::viewport:
        return "glViewport";
    case SceneCall::enable:
        return "glEnable";
    case SceneCall::disable:
        return "glDisable";
    case SceneCall::light:
        return "glLightfv";
    case SceneCall::material:
        return "glMaterialfv";
    case SceneCall::clearColor:
        return "glClearColor";
    case SceneCall::clear:
        return "glClear";
    case SceneCall::begin:
        return "glBegin";
    case SceneCall::end:
        return "glEnd";
    case SceneCall::normal:
        return "glNormal3f";
    case SceneCall::normalv:
        return "glNormal3fv";
    case SceneCall::colour:
        return "glColor4fv";
    case SceneCall::vertex:
        return "glVertex3f";
    case SceneCall::texCoord:
        return "glTexCoord2f";
    case SceneCall::flush:
        return "glFlush";
    case SceneCall::getError:
        return "glGetError";
    case SceneCall::getFloat:
        return "glGetFloatv";
    case SceneCall::getInteger:
        return "glGetIntegerv";
    case SceneCall::isEnabled:
        return "glIsEnabled";
    case SceneCall::getLight:
        return "glGetLightfv";
    case SceneCall::getMaterial:
        return "glGetMaterialfv";
    }
    return "?";
}

struct Named {
    unsigned int value;
    const char* name;
};
// Where a capability and a primitive share a value, the call says which it is.
constexpr Named capabilities[] = {{GL_LIGHTING, "GL_LIGHTING"},
                                  {GL_LIGHT0, "GL_LIGHT0"},
                                  {GL_LIGHT1, "GL_LIGHT1"},
                                  {GL_NORMALIZE, "GL_NORMALIZE"},
                                  {GL_DEPTH_TEST, "GL_DEPTH_TEST"},
                                  {GL_FOG, "GL_FOG"},
                                  {GL_TEXTURE_2D, "GL_TEXTURE_2D"},
                                  {GL_BLEND, "GL_BLEND"},
                                  {GL_CULL_FACE, "GL_CULL_FACE"},
                                  {GL_COLOR_MATERIAL, "GL_COLOR_MATERIAL"},
                                  {GL_MODELVIEW, "GL_MODELVIEW"},
                                  {GL_PROJECTION, "GL_PROJECTION"},
                                  {GL_TEXTURE, "GL_TEXTURE"},
                                  {GL_FRONT, "GL_FRONT"},
                                  {GL_BACK, "GL_BACK"},
                                  {GL_FRONT_AND_BACK, "GL_FRONT_AND_BACK"},
                                  {GL_AMBIENT, "GL_AMBIENT"},
                                  {GL_DIFFUSE, "GL_DIFFUSE"},
                                  {GL_SPECULAR, "GL_SPECULAR"},
                                  {GL_POSITION, "GL_POSITION"},
                                  {GL_SPOT_CUTOFF, "GL_SPOT_CUTOFF"},
                                  {GL_EMISSION, "GL_EMISSION"},
                                  {GL_SHININESS, "GL_SHININESS"},
                                  {GL_AMBIENT_AND_DIFFUSE, "GL_AMBIENT_AND_DIFFUSE"},
                                  {GL_DITHER, "GL_DITHER"}};
// The state the queries name.
constexpr Named states[] = {{GL_MODELVIEW_MATRIX, "GL_MODELVIEW_MATRIX"},
                            {GL_PROJECTION_MATRIX, "GL_PROJECTION_MATRIX"},
                            {GL_VIEWPORT, "GL_VIEWPORT"},
                            {GL_MATRIX_MODE, "GL_MATRIX_MODE"},
                            {GL_MODELVIEW_STACK_DEPTH, "GL_MODELVIEW_STACK_DEPTH"},
                            {GL_PROJECTION_STACK_DEPTH, "GL_PROJECTION_STACK_DEPTH"},
                            {GL_MAX_MODELVIEW_STACK_DEPTH, "GL_MAX_MODELVIEW_STACK_DEPTH"},
                            {GL_CURRENT_NORMAL, "GL_CURRENT_NORMAL"},
                            {GL_CURRENT_COLOR, "GL_CURRENT_COLOR"},
                            {GL_COLOR_CLEAR_VALUE, "GL_COLOR_CLEAR_VALUE"},
                            {GL_LINE_WIDTH, "GL_LINE_WIDTH"},
                            {GL_LIGHTING, "GL_LIGHTING"},
                            {GL_LIGHT0, "GL_LIGHT0"},
                            {GL_NORMALIZE, "GL_NORMALIZE"},
                            {GL_DEPTH_TEST, "GL_DEPTH_TEST"},
                            {GL_TRIANGLES, "GL_TRIANGLES"}};

// How many numbers a query fills: where GL refuses it, as many as it leaves as they were.
int answerCount(const SceneCall& call)
{
    switch (call.kind) {
    case SceneCall::isEnabled:
        return 1;
    case SceneCall::getLight:
    case SceneCall::getMaterial:
        return 4;
    default:
        break;
    }
    switch (call.name) {
    case GL_MODELVIEW_MATRIX:
    case GL_PROJECTION_MATRIX:
        return 16;
    case GL_CURRENT_NORMAL:
        return 3;
    case GL_VIEWPORT:
    case GL_CURRENT_COLOR:
    case GL_COLOR_CLEAR_VALUE:
        return 4;
    default:
        return 1;
    }
}
constexpr Named primitives[] = {{GL_POINTS, "GL_POINTS"},
                                {GL_LINES, "GL_LINES"},
                                {GL_LINE_STRIP, "GL_LINE_STRIP"},
                                {GL_TRIANGLES, "GL_TRIANGLES"},
                                {GL_TRIANGLE_STRIP, "GL_TRIANGLE_STRIP"},
                                {GL_TRIANGLE_FAN, "GL_TRIANGLE_FAN"},
                                {GL_QUADS, "GL_QUADS"},
                                {GL_QUAD_STRIP, "GL_QUAD_STRIP"},
                                {GL_POLYGON, "GL_POLYGON"}};

template <std::size_t n> std::string enumText(unsigned int value, const Named (&among)[n])
{
    const auto* found = std::find_if(std::begin(among), std::end(among),
                                     [value](const Named& named) { return named.value == value; });
    if (found != std::end(among)) {
        return found->name;
    }
    if (value >= GL_LIGHT0 && value < GL_LIGHT0 + 16) {
        return "GL_LIGHT0 + " + std::to_string(value - GL_LIGHT0);
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

std::string maskText(unsigned int mask)
{
    constexpr Named bits[] = {{GL_COLOR_BUFFER_BIT, "GL_COLOR_BUFFER_BIT"},
                              {GL_DEPTH_BUFFER_BIT, "GL_DEPTH_BUFFER_BIT"},
                              {GL_STENCIL_BUFFER_BIT, "GL_STENCIL_BUFFER_BIT"},
                              {GL_ACCUM_BUFFER_BIT, "GL_ACCUM_BUFFER_BIT"}};
    std::string text;
    for (const Named& bit : bits) {
        if ((mask & bit.value) != 0) {
            text += (text.empty() ? "" : " | ") + std::string(bit.name);
            mask &= ~bit.value;
        }
    }
    if (mask != 0) {
        char rest[16];
        std::snprintf(rest, sizeof rest, "0x%xU", mask);
        text += (text.empty() ? "" : " | ") + std::string(rest);
    }
    return text.empty() ? "0" : text;
}

// A number as C++ writes it back exactly: a float's with its suffix.
std::string number(double x, bool isFloat)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", x);
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos) {
        s += ".0";
    }
    return isFloat ? s + "F" : s;
}

std::string numbers(const SceneCall& call, int count, bool isFloat = true)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i == 0 ? "" : ", ") + number(call.v[i], isFloat);
    }
    return text;
}

std::string callCode(const SceneCall& c)
{
    const std::string f = function(c.kind);
    switch (c.kind) {
    case SceneCall::matrixMode:
    case SceneCall::enable:
    case SceneCall::disable:
        return f + "(" + enumText(c.name, capabilities) + ");";
    case SceneCall::begin:
        return f + "(" + enumText(c.name, primitives) + ");";
    case SceneCall::clear:
        return f + "(" + maskText(c.name) + ");";
    case SceneCall::rotate:
    case SceneCall::clearColor:
        return f + "(" + numbers(c, 4) + ");";
    case SceneCall::translate:
    case SceneCall::normal:
    case SceneCall::vertex:
        return f + "(" + numbers(c, 3) + ");";
    case SceneCall::texCoord:
        return f + "(" + numbers(c, 2) + ");";
    case SceneCall::ortho:
        return f + "(" + numbers(c, 6, false) + ");";
    case SceneCall::viewport:
        return f + "(" + std::to_string(static_cast<int>(c.v[0])) + ", " +
               std::to_string(static_cast<int>(c.v[1])) + ", " +
               std::to_string(static_cast<int>(c.v[2])) + ", " +
               std::to_string(static_cast<int>(c.v[3])) + ");";
    case SceneCall::normalv:
        return "{ const GLfloat v[] = {" + numbers(c, 3) + "}; " + f + "(v); }";
    case SceneCall::colour:
        return "{ const GLfloat v[] = {" + numbers(c, 4) + "}; " + f + "(v); }";
    case SceneCall::light:
    case SceneCall::material:
        return "{ const GLfloat v[] = {" + numbers(c, 4) + "}; " + f + "(" +
               enumText(c.name, capabilities) + ", " + enumText(c.pname, capabilities) + ", v); }";
    case SceneCall::getError:
        return "seen.error();";
    // The answer a case reads: an array as long as answerCount says.
    case SceneCall::getFloat:
    case SceneCall::getInteger:
        return f + "(" + enumText(c.name, states) + ", answer);";
    case SceneCall::isEnabled:
        return "answer[0] = " + f + "(" + enumText(c.name, capabilities) + ");";
    case SceneCall::getLight:
    case SceneCall::getMaterial:
        return f + "(" + enumText(c.name, capabilities) + ", " + enumText(c.pname, capabilities) +
               ", answer);";
    default:
        return f + "();";
    }
}

}  // namespace

Scene makeScene(std::uint64_t seed)
{
    constexpr std::uint64_t askingStream = 0x5155455259ULL;  // "QUERY"
    Making m{Random(seed), {}, Random(seed ^ askingStream)};
    m.scene.seed = seed;
    Random& r = m.random;
    const int steps = r.between(3, 24);
    // Every sixteenth scene holds a call the layer does not draw, each such call in turn.
    constexpr std::uint64_t stoppingEvery = 16;
    constexpr std::uint64_t uncoveredCount = sizeof uncoveredCalls / sizeof uncoveredCalls[0];
    const int uncoveredAt = seed % stoppingEvery == 0 ? r.between(0, steps - 1) : -1;
    // Half the scenes are lit from the start, half of those with their normals made unit length.
    if (r.chance(50)) {
        add(m, SceneCall::enable, GL_LIGHTING);
        add(m, SceneCall::enable, GL_LIGHT0);
        if (r.chance(50)) {
            add(m, SceneCall::enable, GL_NORMALIZE);
        }
    }
    for (int step = 0; step < steps; ++step) {
        if (step == uncoveredAt) {
            const SceneCall& u = uncoveredCalls[seed / stoppingEvery % uncoveredCount];
            m.scene.uncovered = static_cast<int>(m.scene.calls.size());
            m.scene.calls.push_back(u);
            if (u.kind == SceneCall::begin) {
                add(m, SceneCall::end);
            }
        }
        const int what = r.between(1, 100);
        if (what <= 30) {
            addPrimitive(m);
        } else if (what <= 52) {
            addMatrix(m);
        } else if (what <= 62) {
            addSwitch(m);
        } else if (what <= 70) {
            addLight(m);
        } else if (what <= 78) {
            addMaterial(m);
        } else if (what <= 88) {
            addWindow(m);
        } else if (what <= 92) {
            // The current colour and normal, outside a primitive.
            r.chance(50) ? addColour(m, SceneCall::colour)
                         : addDirection(m, SceneCall::normal, 2.0);
        } else if (what <= 94) {
            add(m, SceneCall::flush);
        } else {
            add(m, SceneCall::getError);
        }
        if (m.asking.chance(30)) {
            addQuery(m);
        }
    }
    addQuery(m);
    add(m, SceneCall::getError);
    return m.scene;
}

std::string sceneCode(const Scene& scene)
{
    std::string code;
    for (const SceneCall& call : scene.calls) {
        code += callCode(call) + "\n";
    }
    return code;
}

// FNV-1a, of 64 bits.
std::string sceneDigest(const Scene& scene)
{
    const std::string code = sceneCode(scene);
    const std::uint64_t hash = std::accumulate(
        code.begin(), code.end(), 0xcbf29ce484222325ULL, [](std::uint64_t h, char c) {
            return (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        });
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string uncoveredMessage(const Scene& scene)
{
    if (scene.uncovered < 0) {
        return "";
    }
    const SceneCall& call = scene.calls[static_cast<std::size_t>(scene.uncovered)];
    char value[16];
    std::snprintf(value, sizeof value, "0x%x", namedValue(call));
    return std::string(function(call.kind)) + "(..., " + value +
           ", ...) is not drawn by the page's OpenGL layer";
}

void startScene()
{
    startGlCallsCase(glScenesWindowSize);
}

namespace {

// A query's answer: what it filled, from numbers GL would never give, so that what a refused
// query leaves as it was shows.
std::string answer(const SceneCall& c)
{
    constexpr int untouched = -7;
    GLfloat floats[16];
    GLint integers[16];
    std::fill(std::begin(floats), std::end(floats), static_cast<GLfloat>(untouched));
    std::fill(std::begin(integers), std::end(integers), untouched);
    switch (c.kind) {
    case SceneCall::getFloat:
        glGetFloatv(c.name, floats);
        break;
    case SceneCall::getInteger:
        glGetIntegerv(c.name, integers);
        std::copy(std::begin(integers), std::end(integers), std::begin(floats));
        break;
    case SceneCall::isEnabled:
        floats[0] = glIsEnabled(c.name) == GL_TRUE ? 1.0F : 0.0F;
        break;
    case SceneCall::getLight:
        glGetLightfv(c.name, c.pname, floats);
        break;
    default:
        glGetMaterialfv(c.name, c.pname, floats);
        break;
    }
    std::string text;
    for (int i = 0; i < answerCount(c); ++i) {
        text += (i == 0 ? "" : " ") + number(floats[i], false);
    }
    return text;
}

}  // namespace

SceneOutcome runScene(const Scene& scene)
{
    SceneOutcome outcome;
    for (const SceneCall& c : scene.calls) {
        const double* v = c.v;
        const auto f = [v](int i) { return static_cast<GLfloat>(v[i]); };
        const GLfloat four[] = {f(0), f(1), f(2), f(3)};
        switch (c.kind) {
        case SceneCall::matrixMode:
            glMatrixMode(c.name);
            break;
        case SceneCall::loadIdentity:
            glLoadIdentity();
            break;
        case SceneCall::pushMatrix:
            glPushMatrix();
            break;
        case SceneCall::popMatrix:
            glPopMatrix();
            break;
        case SceneCall::rotate:
            glRotatef(f(0), f(1), f(2), f(3));
            break;
        case SceneCall::translate:
            glTranslatef(f(0), f(1), f(2));
            break;
        case SceneCall::ortho:
            glOrtho(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        case SceneCall::viewport:
            glViewport(static_cast<GLint>(v[0]), static_cast<GLint>(v[1]),
                       static_cast<GLsizei>(v[2]), static_cast<GLsizei>(v[3]));
            break;
        case SceneCall::enable:
            glEnable(c.name);
            break;
        case SceneCall::disable:
            glDisable(c.name);
            break;
        case SceneCall::light:
            glLightfv(c.name, c.pname, four);
            break;
        case SceneCall::material:
            glMaterialfv(c.name, c.pname, four);
            break;
        case SceneCall::clearColor:
            glClearColor(f(0), f(1), f(2), f(3));
            break;
        case SceneCall::clear:
            glClear(c.name);
            break;
        case SceneCall::begin:
            glBegin(c.name);
            break;
        case SceneCall::end:
            glEnd();
            break;
        case SceneCall::normal:
            glNormal3f(f(0), f(1), f(2));
            break;
        case SceneCall::normalv:
            glNormal3fv(four);
            break;
        case SceneCall::colour:
            glColor4fv(four);
            break;
        case SceneCall::vertex:
            glVertex3f(f(0), f(1), f(2));
            break;
        case SceneCall::texCoord:
            glTexCoord2f(f(0), f(1));
            break;
        case SceneCall::flush:
            glFlush();
            break;
        case SceneCall::getError:
            outcome.errors.push_back(errorName(glGetError()));
            break;
        case SceneCall::getFloat:
        case SceneCall::getInteger:
        case SceneCall::isEnabled:
        case SceneCall::getLight:
        case SceneCall::getMaterial:
            outcome.answers.push_back(answer(c));
            break;
        }
    }
    glFlush();
    constexpr auto side = static_cast<std::size_t>(glScenesWindowSize);
    constexpr std::size_t bytes = 3U * side * side;
    outcome.rgb.resize(bytes);
    readWindow(outcome.rgb.data(), glScenesWindowSize, glScenesWindowSize);
    return outcome;
}

std::string jsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\n') {
            quoted += "\\n";
        } else {
            if (c == '"' || c == '\\') {
                quoted += '\\';
            }
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string jsonList(const std::vector<std::string>& items)
{
    std::string text = "[";
    for (const std::string& item : items) {
        text += (text.size() > 1 ? "," : "") + jsonString(item);
    }
    return text + "]";
}

std::string outcomeFields(const SceneOutcome& outcome)
{
    static const char digits[] = "0123456789abcdef";
    std::string rgb;
    rgb.reserve(2 * outcome.rgb.size());
    for (const unsigned char byte : outcome.rgb) {
        rgb += digits[byte >> 4U];
        rgb += digits[byte & 0xfU];
    }
    return "\"errors\":" + jsonList(outcome.errors) + ",\"answers\":" + jsonList(outcome.answers) +
           ",\"rgb\":\"" + rgb + "\"";
}
