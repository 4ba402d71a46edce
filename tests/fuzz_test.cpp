// Random input through the real handlers and random frames through display, with the invariants
// checked after every step. The seed is fixed and printed with any failure.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "gl_window.h"
#include "rendering.h"
#include "seams.h"
#include "stdout_capture.h"
#include "view_state.h"

namespace {

// Drives the input handlers and the drawing code with pseudo-random values and checks the shared
// view state after each step. The first test sends every event both to the real handler and to a
// small model, Expected, then compares the two, so a mismatch is reported at the event that caused
// it. The second sets angles, lighting and window size directly, calls reshape and then display,
// and looks at the projection, the printed text and what OpenGL is left holding. Both use one
// window and the same globals, which the fixture resets before each test.
constexpr std::uint32_t seed = 20261216;
constexpr int inputEvents = 20000;
constexpr int frames = 300;
constexpr unsigned char enter = 13;
constexpr unsigned char escape = 27;

class FuzzTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so both tests draw in the same window and OpenGL
    // context.
    static void SetUpTestSuite() { openWindow(64, 64); }

    void SetUp() override
    {
        // The model starts from zero angles, lighting on and no redraws counted, so the globals
        // and the seams' counter must be reset before each test.
        resetViewState();
        seams::reset();
    }

    void TearDown() override { reshape(64, 64); }
};

// What the invariants say the view state must be, from the events alone.
struct Expected {
    bool leftHeld = false;
    std::int64_t markX = 0, markY = 0;  // last left-button or drag position
    std::int64_t angleX = 0, angleY = 0;
    int lighting = 1;
    int redraws = 0;
};

TEST_F(FuzzTest, RandomInputKeepsTheInvariants)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // A draw of 0 to 24 is a mouse button, 25 to 84 a motion and 85 to 99 a key; of the keys, 85
    // to 91 are enter and the rest any byte.
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> position(-600, 1800);
    std::uniform_int_distribution<int> anyKey(0, 255);
    const std::array<int, 8> buttons = {GLUT_LEFT_BUTTON,
                                        GLUT_LEFT_BUTTON,
                                        GLUT_LEFT_BUTTON,
                                        GLUT_MIDDLE_BUTTON,
                                        GLUT_RIGHT_BUTTON,
                                        3,
                                        4,
                                        -1};
    // 2 is neither GLUT_DOWN nor GLUT_UP: with the left button it moves the mark but leaves the
    // button held or not, as it was.
    const std::array<int, 5> states = {GLUT_DOWN, GLUT_DOWN, GLUT_UP, GLUT_UP, 2};
    std::uniform_int_distribution<size_t> pickButton(0, buttons.size() - 1);
    std::uniform_int_distribution<size_t> pickState(0, states.size() - 1);

    Expected want;
    for (int i = 0; i < inputEvents; ++i) {
        std::ostringstream event;
        const int k = kind(random);
        if (k < 25) {
            const int button = buttons[pickButton(random)];
            const int state = states[pickState(random)];
            const int x = position(random);
            const int y = position(random);
            event << "mouse(" << button << ", " << state << ", " << x << ", " << y << ")";
            mouse(button, state, x, y);
            if (button == GLUT_LEFT_BUTTON) {
                want.markX = x;
                want.markY = y;
                if (state == GLUT_DOWN) {
                    want.leftHeld = true;
                } else if (state == GLUT_UP) {
                    want.leftHeld = false;
                }
            }
        } else if (k < 85) {
            const int x = position(random);
            const int y = position(random);
            event << "motion(" << x << ", " << y << ")";
            motion(x, y);
            if (want.leftHeld) {
                // Across turns about Y and down about X: with the mark at 100, a motion to x = 130
                // adds 30 to angleY, and the next motion counts from 130.
                want.angleY += x - want.markX;
                want.angleX += y - want.markY;
                want.markX = x;
                want.markY = y;
                ++want.redraws;
            }
        } else {
            auto key = static_cast<unsigned char>(k < 92 ? enter : anyKey(random));
            if (key == escape) {
                key = 'e';
            }
            event << "keyboard(" << static_cast<int>(key) << ")";
            // The model ignores a key's position, so it does not matter which of the two arguments
            // is drawn first.
            keyboard(key, position(random), position(random));
            if (key == enter) {
                want.lighting = 1 - want.lighting;
                ++want.redraws;
            }
        }
        const std::string where = "after event " + std::to_string(i) + ", " + event.str();
        ASSERT_EQ(dragging, want.leftHeld ? 1 : 0) << where;
        ASSERT_EQ(lastX, want.markX) << where;
        ASSERT_EQ(lastY, want.markY) << where;
        ASSERT_EQ(static_cast<std::int64_t>(angleX), want.angleX) << where;
        ASSERT_EQ(static_cast<std::int64_t>(angleY), want.angleY) << where;
        // The casts above drop any fraction, so whole angles are checked for separately.
        ASSERT_EQ(angleX, std::trunc(angleX)) << where;
        ASSERT_EQ(angleY, std::trunc(angleY)) << where;
        ASSERT_EQ(lightingEnabled, want.lighting) << where;
        ASSERT_EQ(seams::postRedisplayCalls, want.redraws) << where;
    }
}

TEST_F(FuzzTest, RandomFramesAndWindowSizesDrawCleanly)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> size(0, 2000);
    std::uniform_real_distribution<float> angle(-1.0e5F, 1.0e5F);
    const std::array<std::array<int, 2>, 6> edgeSizes = {
        {{0, 0}, {0, 250}, {250, 0}, {1, 1}, {1, 2000}, {2000, 1}}};

    for (int i = 0; i < frames; ++i) {
        // Of each ten frames, the first take the edge sizes in turn and the others random ones.
        const auto slot = static_cast<size_t>(i % 10);
        const std::array<int, 2> sized = slot < edgeSizes.size()
                                             ? edgeSizes[slot]
                                             : std::array<int, 2>{size(random), size(random)};
        const int w = sized[0];
        const int h = sized[1];
        angleX = angle(random);
        angleY = angle(random);
        // Three and ten share no factor, so over thirty frames each size slot is drawn both lit
        // and unlit.
        lightingEnabled = i % 3 == 0 ? 0 : 1;
        const std::string where = "frame " + std::to_string(i) + " at " + std::to_string(w) + "x" +
                                  std::to_string(h) + ", angles " + std::to_string(angleX) + ", " +
                                  std::to_string(angleY);

        reshape(w, h);
        std::array<double, 16> projection{};
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        for (const double value : projection) {
            ASSERT_TRUE(std::isfinite(value)) << where;
        }
        const std::string printed = printedBy(display);
        // 1281 is GL_INVALID_VALUE. It is expected for a width of zero alone; a height of zero
        // must print nothing.
        ASSERT_EQ(printed, w == 0 ? "Attention, erreur OpenGL 1281\n" : "") << where;
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        // A depth of 1 means that every matrix the frame pushed was popped.
        ASSERT_EQ(depth, 1) << where;
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << where;
    }
}

}  // namespace
