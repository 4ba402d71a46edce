// Render set-up, projection and frame in a real GL context: state, matrices, error line, pixels.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "cube_frame.h"
#include "gl_window.h"
#include "pixels.h"
#include "rendering.h"
#include "seams.h"
#include "stdout_capture.h"
#include "view_state.h"

namespace {

// Checks the drawing code by calling it in a real GL context and reading back what it left: GL
// state, matrices, printed text or pixels. The fixture's SetUp puts the window, view state, seams
// and projection back to a known start, so a test can change globals such as angleX without
// undoing it. Geometry and pixels arrive through the seams, which record cubes or copy the back
// buffer while a flag is on. The positions and colours to expect are worked out here by afterTurn,
// pixelOf and litColour, then compared with what was drawn.
constexpr int windowSize = 250;

// Sixteen values in OpenGL's column-major order, the layout that project indexes: m[12] to m[14]
// are the translation.
std::array<double, 16> projectionMatrix()
{
    std::array<double, 16> m{};
    glGetDoublev(GL_PROJECTION_MATRIX, m.data());
    return m;
}

std::array<float, 16> modelviewMatrix()
{
    std::array<float, 16> m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

GLint modelviewDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

// Where the projection takes an eye-space point, in normalised device coordinates.
std::array<double, 3> project(const std::array<double, 16>& m, double x, double y, double z)
{
    // Column-major storage puts the bottom row at indices 3, 7, 11 and 15. In an orthographic
    // projection that row is 0, 0, 0, 1, so w is 1 and the division changes nothing.
    const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
    return {(m[0] * x + m[4] * y + m[8] * z + m[12]) / w,
            (m[1] * x + m[5] * y + m[9] * z + m[13]) / w,
            (m[2] * x + m[6] * y + m[10] * z + m[14]) / w};
}

using Vec = std::array<double, 3>;

// A point or direction of the model as the frame turns it: about the model's Y axis by angleY,
// then about the viewer's X axis by angleX.
Vec afterTurn(const Vec& v, double angleXDegrees, double angleYDegrees)
{
    constexpr double degrees = 3.14159265358979323846 / 180.0;
    const double cx = std::cos(angleXDegrees * degrees), sx = std::sin(angleXDegrees * degrees);
    const double cy = std::cos(angleYDegrees * degrees), sy = std::sin(angleYDegrees * degrees);
    // The turn about Y comes first and the turn about X works on its result; the other order gives
    // other positions. With angleX 0 and angleY 90, (2, 2, 2) becomes (2, 2, -2).
    const double x1 = v[0] * cy + v[2] * sy;
    const double z1 = -v[0] * sy + v[2] * cy;
    return {x1, v[1] * cx - z1 * sx, v[1] * sx + z1 * cx};
}

void drainErrors()
{
    // glGetError returns and clears one recorded error at a time, so a single call could leave
    // another one behind.
    while (glGetError() != GL_NO_ERROR) {
    }
}

class RenderingTest : public ::testing::Test {
protected:
    // googletest runs this once for each suite built on the fixture, the derived ones included, so
    // `window` holds the id of the window opened last.
    static void SetUpTestSuite() { window = openWindow(windowSize, windowSize); }

    void SetUp() override
    {
        // Has to come before reshape and drainErrors, whose GL calls act on the context of the
        // current window.
        glutSetWindow(window);
        resetViewState();
        seams::reset();
        reshape(windowSize, windowSize);
        // Comes last, so that neither an error from an earlier test nor one from this reshape is
        // printed by the test's first frame.
        drainErrors();
    }

    // Puts the square projection back after tests that reshape to another size, zero included.
    void TearDown() override { reshape(windowSize, windowSize); }

    // The pixels are copied inside the seam's glutSwapBuffers, so lastFrame changes only if
    // display swaps. The image is returned by value, which lets a test hold several frames while
    // the seam overwrites its own.
    static seams::Image drawFrame()
    {
        seams::captureFrames = true;
        display();
        seams::captureFrames = false;
        return seams::lastFrame;
    }

    static int window;
};

int RenderingTest::window = 0;

TEST_F(RenderingTest, InitRenderingSetsMaterialLightAndCapabilitiesButNotLighting)
{
    // A fresh window, so nothing any frame did is seen here.
    glutInitWindowSize(32, 32);
    const int fresh = glutCreateWindow("fresh");
    initRendering();

    // The state is read into locals while the fresh window's context still exists. The
    // expectations run after that window is destroyed and the shared one is current again, so a
    // failure cannot leave the wrong window selected.
    std::array<GLfloat, 4> front{}, back{}, light{}, colour{};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, front.data());
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, back.data());
    glGetLightfv(GL_LIGHT0, GL_POSITION, light.data());
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    GLint depthFunction = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    const bool lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    const bool light0 = glIsEnabled(GL_LIGHT0) == GL_TRUE;
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    const bool normalize = glIsEnabled(GL_NORMALIZE) == GL_TRUE;
    const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    const bool colourMaterial = glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE;
    const GLenum error = glGetError();

    glutDestroyWindow(fresh);
    glutSetWindow(window);

    const std::array<GLfloat, 4> modelColour{0.5F, 0.2F, 0.6F, 1.0F};
    EXPECT_EQ(front, modelColour);
    EXPECT_EQ(back, (std::array<GLfloat, 4>{0.8F, 0.8F, 0.8F, 1.0F})) << "back left at default";
    // A fourth component of 0 makes the light directional: it has no position, only the direction
    // +Z, towards the viewer.
    EXPECT_EQ(light, (std::array<GLfloat, 4>{0.0F, 0.0F, 1.0F, 0.0F}));
    EXPECT_EQ(colour, modelColour);
    EXPECT_FALSE(lighting);
    EXPECT_TRUE(light0);
    EXPECT_TRUE(depthTest);
    EXPECT_TRUE(normalize);
    EXPECT_FALSE(culling);
    EXPECT_FALSE(colourMaterial);
    EXPECT_EQ(depthFunction, GL_LESS);
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
}

struct ProjectionCase {
    int width, height;
    // Equals 4.5 * width / height: for 1920 by 1080, 4.5 * 1920 / 1080 = 8.
    double halfWidth;  // model units visible either side of the centre
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProjectionCase. Failure messages then show "500x250" instead of raw bytes.
void PrintTo(const ProjectionCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class Projection : public RenderingTest, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(Projection, SpansNineUnitsHighAndFollowsTheWindowShape)
{
    const ProjectionCase c = GetParam();
    reshape(c.width, c.height);
    const auto m = projectionMatrix();
    // Two opposite corners of the visible volume fix its scale and centre on all three axes.
    // Eye-space z of 10 lands on -1, the near plane, and -10 on 1, the far plane, so the model may
    // reach 10 units either side of the origin.
    const auto topRightNear = project(m, c.halfWidth, 4.5, 10.0);
    const auto bottomLeftFar = project(m, -c.halfWidth, -4.5, -10.0);
    constexpr double eps = 1e-6;  // OpenGL keeps matrices in single precision
    EXPECT_NEAR(topRightNear[0], 1.0, eps);
    EXPECT_NEAR(topRightNear[1], 1.0, eps);
    EXPECT_NEAR(topRightNear[2], -1.0, eps);
    EXPECT_NEAR(bottomLeftFar[0], -1.0, eps);
    EXPECT_NEAR(bottomLeftFar[1], -1.0, eps);
    EXPECT_NEAR(bottomLeftFar[2], 1.0, eps);
    const auto centre = project(m, 0.0, 0.0, 0.0);
    EXPECT_NEAR(centre[0], 0.0, eps);
    EXPECT_NEAR(centre[1], 0.0, eps);

    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, c.width, c.height}));
    // Matrix calls act on whichever matrix is selected. Were the projection still selected after
    // reshape, the turns of a later frame would go into it.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(modelviewMatrix(),
              (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Projection,
    ::testing::Values(ProjectionCase{250, 250, 4.5}, ProjectionCase{500, 250, 9.0},
                      ProjectionCase{250, 500, 2.25}, ProjectionCase{1920, 1080, 8.0},
                      ProjectionCase{1, 1, 4.5}),
    [](const ::testing::TestParamInfo<ProjectionCase>& tested) {
        // Test names may hold only letters, digits and underscores and must differ within the
        // suite, so each window size can appear once in the list above.
        return std::to_string(tested.param.width) + "x" + std::to_string(tested.param.height);
    });

TEST_F(RenderingTest, ZeroHeightGivesAFiniteProjectionAndNoError)
{
    reshape(windowSize, 0);
    for (const double value : projectionMatrix()) {
        EXPECT_TRUE(std::isfinite(value));
    }
    // Projected as if one pixel high: 250 pixels of width are 250 times the 9-unit height.
    const auto m = projectionMatrix();
    // The half width is 250 * 4.5 = 1125 units, which has to land on the right edge, 1.
    EXPECT_NEAR(project(m, windowSize * 4.5, 4.5, 0.0)[0], 1.0, 1e-6);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    // The viewport keeps the real height of 0; only the projection is worked out as if it were 1.
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, windowSize, 0}));
    EXPECT_EQ(printedBy(display), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderingTest, ZeroWidthMakesTheNextFramePrintTheErrorOnce)
{
    reshape(0, windowSize);
    // 1281 is 0x0501, GL_INVALID_VALUE. OpenGL holds the error raised during reshape until
    // somebody asks for it, which is why it shows up in the next frame.
    EXPECT_EQ(printedBy(display), "Attention, erreur OpenGL 1281\n");
    // Reading the error cleared it, and a frame does not set up the projection again, so the
    // second one is silent.
    EXPECT_EQ(printedBy(display), "");
}

TEST_F(RenderingTest, FrameWithoutErrorPrintsNothing)
{
    EXPECT_EQ(printedBy(display), "");
}

TEST_F(RenderingTest, ErrorLeftByEarlierWorkIsPrintedWithItsCode)
{
    glEnable(GL_TEXTURE_ENV);  // not a capability: GL_INVALID_ENUM
    // 1280 is 0x0500, the value of GL_INVALID_ENUM.
    EXPECT_EQ(printedBy(display), "Attention, erreur OpenGL 1280\n");
    EXPECT_EQ(printedBy(display), "");
}

struct Drawing {
    // Also becomes part of the test's name, so it has to be unique in the list and free of spaces
    // and punctuation.
    const char* name;
    // A plain function pointer; the lambda for the cylinder converts to it because it captures
    // nothing.
    void (*draw)();
};

void PrintTo(const Drawing& d, std::ostream* os)
{
    *os << d.name;
}

class MatrixDiscipline : public RenderingTest, public ::testing::WithParamInterface<Drawing> {};

TEST_P(MatrixDiscipline, LeavesTheModelviewAndItsStackAsFound)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Starting from a matrix other than the identity exposes a drawing that ends by loading the
    // identity instead of restoring what it found. The angles below are not zero for the same
    // purpose: a turn left behind by display would change the matrix.
    glTranslatef(0.5F, -1.0F, 0.25F);
    glRotatef(33.0F, 0.3F, 0.5F, 0.8F);
    angleX = 40.0F;
    angleY = -25.0F;
    const auto before = modelviewMatrix();
    const GLint depthBefore = modelviewDepth();
    GetParam().draw();
    // Exact equality holds when the matrix was pushed and popped. Undoing a turn with the opposite
    // turn would leave rounding differences and fail here.
    EXPECT_EQ(modelviewMatrix(), before);
    EXPECT_EQ(modelviewDepth(), depthBefore);
    // Balances the push above, so the next test finds the stack at its usual depth.
    glPopMatrix();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, MatrixDiscipline,
    ::testing::Values(Drawing{"Cylinder", [] { drawCylinder(0.25F, 3.0F, 10, 5); }},
                      Drawing{"Arm", drawArm}, Drawing{"CubeFrame", drawCubeFrame},
                      Drawing{"Display", display}),
    [](const ::testing::TestParamInfo<Drawing>& tested) { return tested.param.name; });

TEST_F(RenderingTest, FrameTurnsTheModelAboutItsOwnYFirstThenAboutTheViewersX)
{
    angleX = 30.0F;
    angleY = 40.0F;
    seams::recordGeometry = true;
    display();
    seams::recordGeometry = false;
    // With eight cubes and eight separate corners to find below, each corner matching means that
    // one block sits at each.
    ASSERT_EQ(seams::cubes.size(), 8U);

    for (const double x : {-2.0, 2.0}) {
        for (const double y : {-2.0, 2.0}) {
            for (const double z : {-2.0, 2.0}) {
                // For the corner (2, 2, 2), the turn about Y by 40 degrees gives x = 2.818 and z =
                // 0.246; the turn about X by 30 then gives about (2.818, 1.609, 1.213).
                const Vec want = afterTurn({x, y, z}, 30.0, 40.0);
                bool found = false;
                for (const seams::CubeCall& cube : seams::cubes) {
                    const auto& m = cube.modelview;
                    // Elements 12 to 14 are where the modelview puts the cube's own origin, which
                    // is its centre. The order of the recorded calls does not matter.
                    found = found ||
                            (std::abs(m[12] - want[0]) < 1e-4 && std::abs(m[13] - want[1]) < 1e-4 &&
                             std::abs(m[14] - want[2]) < 1e-4);
                }
                EXPECT_TRUE(found)
                    << "no block where the corner (" << x << ", " << y << ", " << z
                    << ") is turned to: (" << want[0] << ", " << want[1] << ", " << want[2] << ")";
            }
        }
    }
}

// Where a point of the plane z = 0 lands in a 250 by 250 frame, in whole pixels from the
// bottom left: 9 units span the 250 pixels.
int pixelOf(double modelUnits)
{
    // The centre, 0, is pixel 125. 2 units give 125 + 55.6, pixel 180, and -2 units give 125 -
    // 55.6, pixel 69.
    return static_cast<int>(std::floor(windowSize / 2.0 + modelUnits * windowSize / 9.0));
}

// The colour OpenGL's lighting gives a surface whose normal makes an angle of the given cosine
// with light 0, from the state in force; 1 is a surface facing the light squarely.
Rgb litColour(float cosine = 1.0F)
{
    // Reads the current context, so the window whose frame is being judged must be current.
    // Specular and emitted light are left out of the sum, which holds while the front material
    // keeps OpenGL's default black for both.
    std::array<GLfloat, 4> sceneAmbient{}, materialAmbient{}, materialDiffuse{}, lightDiffuse{},
        lightAmbient{};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, sceneAmbient.data());
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, materialAmbient.data());
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, materialDiffuse.data());
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse.data());
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient.data());
    std::array<float, 3> c{};
    for (size_t i = 0; i < 3; ++i) {
        // With OpenGL's default ambients of 0.2 and a white diffuse light, red is 0.2 * 0.2 + 0.5
        // = 0.54 at cosine 1, or 138 of 255.
        c[i] = sceneAmbient[i] * materialAmbient[i] + lightAmbient[i] * materialAmbient[i] +
               cosine * lightDiffuse[i] * materialDiffuse[i];
    }
    return toRgb(c[0], c[1], c[2]);
}

const Rgb background = toRgb(0.8F, 0.8F, 0.8F);
// The current colour set by initRendering, which OpenGL uses as it stands when lighting is off:
// (128, 51, 153).
const Rgb flatColour = toRgb(0.5F, 0.2F, 0.6F);

TEST_F(RenderingTest, FirstFrameShowsTheLitFrameOnGrey)
{
    const seams::Image frame = drawFrame();
    ASSERT_EQ(frame.width, windowSize);
    ASSERT_EQ(frame.height, windowSize);
    const Rgb lit = litColour();
    struct Probe {
        const char* what;
        int x, y;
        Rgb expected;
    };
    // The blocks' centres lie 2 units out and their faces reach half a unit further, so 2.4 is
    // still on a face while 1.0 and 3.0 are clear of the model.
    const Probe probes[] = {
        {"background, bottom left", 2, 2, background},
        {"background, top right", windowSize - 3, windowSize - 3, background},
        {"hollow centre", pixelOf(0.0), pixelOf(0.0), background},
        {"between rod and block diagonal", pixelOf(1.0), pixelOf(1.0), background},
        {"outside the frame", pixelOf(3.0), pixelOf(0.0), background},
        {"top right block's face", pixelOf(2.0), pixelOf(2.0), lit},
        {"bottom left block's face", pixelOf(-2.0), pixelOf(-2.0), lit},
        {"top left block's face, near its corner", pixelOf(-2.4), pixelOf(2.4), lit},
    };
    for (const Probe& p : probes) {
        const Rgb seen = pixelAt(frame, p.x, p.y);
        EXPECT_TRUE(near(seen, p.expected)) << p.what << " at (" << p.x << ", " << p.y
                                            << "): expected " << p.expected << ", saw " << seen;
    }
    // The rods are round: lit squarely along their middle line, darker towards their edges.
    const Rgb rodMiddle = pixelAt(frame, pixelOf(0.0), pixelOf(2.0));
    // 2.22 units is pixel 186, six above the rod's middle line at 180, where the surface has
    // curved well away from the light.
    const Rgb rodEdge = pixelAt(frame, pixelOf(0.0), pixelOf(2.22));
    // Blue is the strongest channel of the material, so the fall in brightness is largest there.
    EXPECT_GT(rodMiddle.b, rodEdge.b + 20) << "middle " << rodMiddle << ", edge " << rodEdge;
    EXPECT_FALSE(near(rodMiddle, background));
}

TEST_F(RenderingTest, LightingOffDrawsTheModelFlatAndOnAgainRestoresTheShading)
{
    const seams::Image lit = drawFrame();
    lightingEnabled = 0;
    const seams::Image flat = drawFrame();
    struct At {
        int x, y;
    };
    // Block face, middle and edge of the top rod, then middle and edge of the left upright rod.
    // The edge points matter most: shading would darken them, so the flat colour there shows that
    // none is left.
    const At points[] = {{pixelOf(2.0), pixelOf(2.0)},
                         {pixelOf(0.0), pixelOf(2.0)},
                         {pixelOf(0.0), pixelOf(2.22)},
                         {pixelOf(-2.0), pixelOf(0.5)},
                         {pixelOf(-2.22), pixelOf(-1.0)}};
    for (const At& point : points) {
        const Rgb seen = pixelAt(flat, point.x, point.y);
        EXPECT_TRUE(near(seen, flatColour)) << "at (" << point.x << ", " << point.y
                                            << "): expected " << flatColour << ", saw " << seen;
    }
    EXPECT_TRUE(near(pixelAt(flat, pixelOf(0.0), pixelOf(0.0)), background));
    lightingEnabled = 1;
    const seams::Image relit = drawFrame();
    // Compared byte for byte, with no tolerance: the same state drawn twice in one context has to
    // give the same frame.
    EXPECT_TRUE(relit.rgb == lit.rgb) << "the relit frame differs from the first one";
}

TEST_F(RenderingTest, TurnedFrameShowsWhatTheTurnBringsIntoView)
{
    const seams::Image straight = drawFrame();
    angleY = 45.0F;
    const seams::Image turned = drawFrame();
    // Turned 45 degrees about Y, the front and back upright rods meet in the middle and a
    // block's corner reaches past where the straight frame ends.
    EXPECT_TRUE(near(pixelAt(straight, pixelOf(0.0), pixelOf(0.0)), background));
    // The rods at (2, -2) and (-2, 2) in x and z both turn to x = 0, one behind the other.
    EXPECT_FALSE(near(pixelAt(turned, pixelOf(0.0), pixelOf(0.0)), background));
    EXPECT_TRUE(near(pixelAt(straight, pixelOf(3.2), pixelOf(2.0)), background));
    // The outermost blocks' centres turn to x = 4 * 0.707 = 2.83 and their corners reach 0.71
    // further, to 3.54. The straight frame ends at 2.5, so 3.2 is covered only after the turn.
    EXPECT_FALSE(near(pixelAt(turned, pixelOf(3.2), pixelOf(2.0)), background));
}

struct Turn {
    // Used as the test's name, under the same limits as the name in Drawing.
    const char* name;
    float angleX, angleY;
};

void PrintTo(const Turn& t, std::ostream* os)
{
    *os << t.name;
}

class FixedLight : public RenderingTest, public ::testing::WithParamInterface<Turn> {};

// The light shines from the viewer whatever the turn: of the nearest block, the face turned most
// towards the viewer is lit by the cosine of the angle between its normal and the line of sight,
// the full lit colour when it faces the viewer squarely.
TEST_P(FixedLight, LightsTheFaceTowardsTheViewerByHowSquarelyItFacesThem)
{
    const Turn turn = GetParam();
    angleX = turn.angleX;
    angleY = turn.angleY;
    const seams::Image frame = drawFrame();

    // The nearest block, the highest and furthest right among equals.
    Vec centre{};
    double best = -1e9;
    for (const double x : {-2.0, 2.0}) {
        for (const double y : {-2.0, 2.0}) {
            for (const double z : {-2.0, 2.0}) {
                const Vec c = afterTurn({x, y, z}, turn.angleX, turn.angleY);
                // Depth weighs a hundred times more than place, so x and y decide only between
                // blocks at nearly the same depth. Without a turn the four front blocks share z =
                // 2, and the one at (2, 2) wins with 200 + 4.
                const double rank = c[2] * 100.0 + c[0] + c[1];
                if (rank > best) {
                    best = rank;
                    centre = c;
                }
            }
        }
    }
    // Starting at zero admits only faces with a positive z, those turned to the viewer. A rotated
    // cube has at least one, with a z of no less than 0.577, so a normal is always found.
    Vec normal{};
    for (const Vec& n :
         {Vec{1, 0, 0}, Vec{-1, 0, 0}, Vec{0, 1, 0}, Vec{0, -1, 0}, Vec{0, 0, 1}, Vec{0, 0, -1}}) {
        const Vec t = afterTurn(n, turn.angleX, turn.angleY);
        if (t[2] > normal[2]) {
            normal = t;
        }
    }
    // The middle of that face, half the block's edge out from its centre.
    const int x = pixelOf(centre[0] + 0.5 * normal[0]);
    const int y = pixelOf(centre[1] + 0.5 * normal[1]);
    // The light comes along +Z, so the z of a unit normal is the cosine itself: 0.866 for a turn
    // of 30 degrees.
    const Rgb want = litColour(static_cast<float>(normal[2]));
    const Rgb seen = pixelAt(frame, x, y);
    EXPECT_TRUE(near(seen, want)) << "block face at pixel (" << x << ", " << y
                                  << ") turned to cosine " << normal[2] << ": expected " << want
                                  << ", saw " << seen;
    // Leaves out the turns by whole quarters, whose cosine is 1 up to rounding. At 30 degrees the
    // three channels together lose about 0.134 * 1.3 * 255 = 44 steps under a white light, well
    // over the margin of 20.
    if (normal[2] < 0.99) {
        const Rgb full = litColour();
        EXPECT_LT(seen.r + seen.g + seen.b, full.r + full.g + full.b - 20)
            << "a face turned away from the viewer is as bright as one facing them";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Turns, FixedLight,
    ::testing::Values(Turn{"Straight", 0.0F, 0.0F}, Turn{"QuarterAboutY", 0.0F, 90.0F},
                      Turn{"HalfAboutY", 0.0F, 180.0F}, Turn{"QuarterAboutX", 90.0F, 0.0F},
                      Turn{"QuarterAboutBoth", -90.0F, 270.0F}, Turn{"ThirtyAboutY", 0.0F, 30.0F},
                      Turn{"FortyAboutX", 40.0F, 0.0F}, Turn{"ObliqueAboutBoth", 25.0F, -35.0F}),
    [](const ::testing::TestParamInfo<Turn>& tested) { return tested.param.name; });

}  // namespace
