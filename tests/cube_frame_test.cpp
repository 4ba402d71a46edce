// The model's geometry as OpenGL receives it: the modelview in force at each rod and block.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cube_frame.h"
#include "gl_window.h"
#include "seams.h"

namespace {

using Vec = std::array<double, 3>;

// OpenGL stores matrices by column, so the axes start at entries 0, 4 and 8 and the translation
// sits at 12 to 14. The bottom row is ignored, which holds for a modelview built from turns and
// shifts alone.
Vec transform(const seams::Matrix& m, double x, double y, double z)
{
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

Vec minus(const Vec& a, const Vec& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double length(const Vec& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Slack for the rounding that chained rotations leave, in model units and in matrix entries alike.
constexpr double eps = 1e-5;

// The corner a point stands for, as signs (-1 or +1) of its coordinates, when it is within eps
// of (+-2, +-2, +-2).
bool cornerOf(const Vec& p, std::array<int, 3>& corner)
{
    // The point (2, -2, 2) gives (1, -1, 1); (2, 0, 2) is refused at its second coordinate. A
    // refusal can leave the corner partly written, so it is used only after a true result.
    for (size_t i = 0; i < 3; ++i) {
        if (std::abs(std::abs(p[i]) - 2.0) > eps) {
            return false;
        }
        corner[i] = p[i] > 0 ? 1 : -1;
    }
    return true;
}

// True when the upper 3x3 of the matrix only turns by quarter turns: no scale, no shear.
bool quarterTurnsOnly(const seams::Matrix& m)
{
    // Each column holds one unit, up or down, and zeros.
    const auto oneUnit = [&m](size_t column) {
        // The column (0, 0, -1) passes with one unit. A 45 degree tilt fails at its first 0.707,
        // and (1, 1, 0) fails on the count.
        int units = 0;
        for (size_t row = 0; row < 3; ++row) {
            const double v = m[column + row];
            if (std::abs(std::abs(v) - 1.0) < eps) {
                ++units;
            } else if (std::abs(v) > eps) {
                return false;
            }
        }
        return units == 1;
    };
    const std::array<size_t, 3> columns = {0U, 4U, 8U};
    return std::all_of(columns.begin(), columns.end(), oneUnit);
}

class CubeFrameTest : public ::testing::Test {
protected:
    // Drawing needs a current context, so the window comes before the first test. QuadricFailure
    // inherits this, so it runs for that suite too.
    static void SetUpTestSuite() { openWindow(64, 64); }

    void SetUp() override
    {
        seams::reset();
        // From an identity modelview, the recorded matrices place each shape directly in model
        // coordinates.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Each call returns one pending code, so errors are drained until none is left to be
        // blamed on this test.
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    static void drawRecorded()
    {
        seams::recordGeometry = true;
        drawCubeFrame();
        seams::recordGeometry = false;
    }
};

TEST_F(CubeFrameTest, EightBlocksOfEdgeOneOnTheCorners)
{
    drawRecorded();
    ASSERT_EQ(seams::cubes.size(), 8U);
    std::set<std::array<int, 3>> corners;
    for (const seams::CubeCall& cube : seams::cubes) {
        EXPECT_DOUBLE_EQ(cube.size, 1.0);
        EXPECT_TRUE(quarterTurnsOnly(cube.modelview)) << "a block is scaled, sheared or tilted";
        // A cube is centred on its own origin. In the first arm that origin moves to (2, 0, 2),
        // then up by 2 to the corner (2, 2, 2).
        const Vec centre = transform(cube.modelview, 0, 0, 0);
        std::array<int, 3> corner{};
        ASSERT_TRUE(cornerOf(centre, corner))
            << "block centred at (" << centre[0] << ", " << centre[1] << ", " << centre[2] << ")";
        corners.insert(corner);
    }
    // The set drops duplicates, so eight entries from eight blocks mean that no corner is used
    // twice.
    EXPECT_EQ(corners.size(), 8U) << "a corner has two blocks and another none";
}

TEST_F(CubeFrameTest, TwelveRodsRunAlongTheEdgesFromFaceToFace)
{
    drawRecorded();
    ASSERT_EQ(seams::cylinders.size(), 12U);
    std::set<std::pair<std::array<int, 3>, std::array<int, 3>>> edges;
    for (const seams::CylinderCall& rod : seams::cylinders) {
        EXPECT_DOUBLE_EQ(rod.baseRadius, 0.25);
        EXPECT_DOUBLE_EQ(rod.topRadius, 0.25);
        EXPECT_DOUBLE_EQ(rod.height, 3.0);
        EXPECT_EQ(rod.slices, 10);
        EXPECT_EQ(rod.stacks, 5);
        EXPECT_TRUE(quarterTurnsOnly(rod.modelview)) << "a rod is scaled or runs off an axis";

        // GLU's tube runs along its own +Z from 0 to its height.
        const Vec start = transform(rod.modelview, 0, 0, 0);
        const Vec end = transform(rod.modelview, 0, 0, rod.height);
        const Vec axis = minus(end, start);
        // Checked before the division by 3 below, which yields a unit vector only for this length.
        ASSERT_NEAR(length(axis), 3.0, eps);
        // Each end lies on the middle of a block face: half an edge beyond it lies the centre.
        const Vec unit{axis[0] / 3.0, axis[1] / 3.0, axis[2] / 3.0};
        // The first rod starts at (2, 1.5, 2) and runs along -Y; half a unit back from there is
        // the block centre (2, 2, 2).
        const Vec startBlock{start[0] - unit[0] * 0.5, start[1] - unit[1] * 0.5,
                             start[2] - unit[2] * 0.5};
        const Vec endBlock{end[0] + unit[0] * 0.5, end[1] + unit[1] * 0.5, end[2] + unit[2] * 0.5};
        std::array<int, 3> a{}, b{};
        ASSERT_TRUE(cornerOf(startBlock, a)) << "a rod starts at (" << start[0] << ", " << start[1]
                                             << ", " << start[2] << "), not on a block face";
        ASSERT_TRUE(cornerOf(endBlock, b)) << "a rod ends at (" << end[0] << ", " << end[1] << ", "
                                           << end[2] << "), not on a block face";
        int differing = 0;
        for (size_t i = 0; i < 3; ++i) {
            differing += a[i] != b[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 1) << "a rod joins corners that share no edge";
        // Ordering the two corners makes a rod count as the same edge whichever way it runs.
        edges.insert(std::minmax(a, b));
    }
    EXPECT_EQ(edges.size(), 12U) << "an edge has two rods and another none";
}

TEST_F(CubeFrameTest, EachFrameCreatesAndDeletesOneQuadricPerRod)
{
    drawCubeFrame();
    EXPECT_EQ(seams::newQuadricCalls, 12);
    EXPECT_EQ(seams::deleteQuadricCalls, 12);
    drawCubeFrame();
    EXPECT_EQ(seams::newQuadricCalls, 24);
    EXPECT_EQ(seams::deleteQuadricCalls, 24);
}

// The fixture already derives from Test, so only the parameter interface is added.
class QuadricFailure : public CubeFrameTest, public ::testing::WithParamInterface<int> {};

TEST_P(QuadricFailure, LeavesOutThatRodAndDrawsTheRest)
{
    // Counted from 1, with three rods to an arm: call 5 is the second arm's middle rod.
    seams::failQuadricCall = GetParam();
    drawRecorded();
    EXPECT_EQ(seams::newQuadricCalls, 12);
    EXPECT_EQ(seams::cylinders.size(), 11U);
    EXPECT_EQ(seams::deleteQuadricCalls, 11) << "only quadrics that exist are deleted";
    EXPECT_EQ(seams::cubes.size(), 8U);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // Only the initial matrix remains, so the pushes and pops balance even for the rod left out.
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Rods, QuadricFailure, ::testing::Values(1, 5, 12),
                         [](const ::testing::TestParamInfo<int>& tested) {
                             return "Rod" + std::to_string(tested.param);
                         });

}  // namespace
