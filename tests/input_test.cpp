// Input handlers against the view state and the redraws they ask for, in a real toolkit window.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "gl_window.h"
#include "seams.h"
#include "view_state.h"

namespace {

// Feeds scripted sequences of mouse, motion, key and window status events straight into the
// program's input handlers, then compares the global view state and the number of redraws asked
// for with what each sequence should leave. The handlers are called directly, so a table case
// passes no event through the toolkit's queue. Since they work on globals, the fixture resets the
// state and the redraw counter before each test. The last two tests also turn the event loop, to
// see how many frames the requests end up drawing.
constexpr unsigned char enter = 13;
constexpr unsigned char escape = 27;

// The state is a plain int, so a case can send one that is neither GLUT_DOWN nor GLUT_UP, such as
// the 7 in UnknownButtonStateMovesTheMarkOnly.
struct Mouse {
    int button, state, x, y;
};
struct Motion {
    int x, y;
};
struct Key {
    unsigned char key;
};
struct Status {
    int state;
};
using Event = std::variant<Mouse, Motion, Key, Status>;

// The table fills this by position and observed() returns it by position, so a change in the order
// of the fields has to be made in both. Swapping two of the same type would still compile.
struct ViewState {
    int lightingEnabled, dragging, lastX, lastY;
    float angleX, angleY;
    int redraws;
};

// The name becomes part of the GoogleTest test name, so it must be unique in the table and hold
// only letters and digits. A case that left out its expected state would expect zeros throughout,
// lighting included.
struct InputCase {
    std::string name;
    std::vector<Event> events;
    ViewState expected{};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InputCase; without it a failure would print the parameter as raw bytes.
void PrintTo(const InputCase& c, std::ostream* os)
{
    *os << c.name;
}

// Calls the one handler that fits the event's type. The last branch takes whatever is left as a
// Status, so a new alternative in Event needs its own branch before it, or std::get throws. Keys
// go in with the pointer at 0, 0.
void send(const Event& event)
{
    if (const auto* m = std::get_if<Mouse>(&event)) {
        mouse(m->button, m->state, m->x, m->y);
    } else if (const auto* mo = std::get_if<Motion>(&event)) {
        motion(mo->x, mo->y);
    } else if (const auto* k = std::get_if<Key>(&event)) {
        keyboard(k->key, 0, 0);
    } else {
        windowStatus(std::get<Status>(event).state);
    }
}

ViewState observed()
{
    return {lightingEnabled, dragging, lastX, lastY, angleX, angleY, seams::postRedisplayCalls};
}

Mouse press(int button, int x, int y)
{
    return {button, GLUT_DOWN, x, y};
}

Mouse release(int button, int x, int y)
{
    return {button, GLUT_UP, x, y};
}

// The motions give absolute positions, not steps: dragRight(72, 10) moves to 10, 20 and so on up
// to 720, which makes 72 motions. The release comes at the last of these positions, so it adds no
// movement of its own.
std::vector<Event> dragRight(int steps, int pixelsPerStep)
{
    std::vector<Event> events{press(GLUT_LEFT_BUTTON, 0, 0)};
    for (int i = 1; i <= steps; ++i) {
        events.emplace_back(Motion{i * pixelsPerStep, 0});
    }
    events.emplace_back(release(GLUT_LEFT_BUTTON, steps * pixelsPerStep, 0));
    return events;
}

class InputTest : public ::testing::Test {
protected:
    // Runs once for each suite, and InputSequence inherits it as a suite of its own, so one run of
    // the program can call openWindow twice.
    static void SetUpTestSuite() { openWindow(64, 64); }

    void SetUp() override
    {
        // The counter is cleared after the state, so a redraw asked for during the reset could not
        // count against the test.
        resetViewState();
        seams::reset();
    }
};

class InputSequence : public InputTest, public ::testing::WithParamInterface<InputCase> {};

// Sideways movement adds to angleY and downward movement to angleX, one degree a pixel from the
// last mark. In DragOfTenRightFiveDownInFourEvents the steps right are 2, 3, 2 and 3, making 10,
// and those down 1, 1, 2 and 1, making 5; the same drag in one event gives the same angles but one
// redraw, not four. The checks are EXPECT, so a failing case shows all its wrong fields together.
TEST_P(InputSequence, LeavesExpectedStateAndRedraws)
{
    for (const Event& event : GetParam().events) {
        send(event);
    }
    const ViewState want = GetParam().expected;
    const ViewState got = observed();
    EXPECT_EQ(got.lightingEnabled, want.lightingEnabled);
    EXPECT_EQ(got.dragging, want.dragging);
    EXPECT_EQ(got.lastX, want.lastX);
    EXPECT_EQ(got.lastY, want.lastY);
    EXPECT_FLOAT_EQ(got.angleX, want.angleX);
    EXPECT_FLOAT_EQ(got.angleY, want.angleY);
    EXPECT_EQ(got.redraws, want.redraws);
}

constexpr int left = GLUT_LEFT_BUTTON;
constexpr int middle = GLUT_MIDDLE_BUTTON;
constexpr int right = GLUT_RIGHT_BUTTON;

// Fields: lighting, dragging, lastX, lastY, angleX, angleY, redraws.
INSTANTIATE_TEST_SUITE_P(
    Sequences, InputSequence,
    ::testing::Values(
        InputCase{"NothingHappens", {}, {1, 0, 0, 0, 0, 0, 0}},
        InputCase{"PressAndReleaseWithoutMoving",
                  {press(left, 30, 40), release(left, 33, 47)},
                  {1, 0, 33, 47, 0, 0, 0}},
        InputCase{"PressStartsADrag", {press(left, 30, 40)}, {1, 1, 30, 40, 0, 0, 0}},
        InputCase{"FirstMotionIsMeasuredFromThePress",
                  {press(left, 100, 100), Motion{103, 98}},
                  {1, 1, 103, 98, -2, 3, 1}},
        InputCase{"MotionThatDoesNotMoveStillRedraws",
                  {press(left, 40, 40), Motion{40, 40}},
                  {1, 1, 40, 40, 0, 0, 1}},
        InputCase{"DragOfTenRightFiveDownInOneEvent",
                  {press(left, 50, 50), Motion{60, 55}, release(left, 60, 55)},
                  {1, 0, 60, 55, 5, 10, 1}},
        InputCase{"DragOfTenRightFiveDownInFourEvents",
                  {press(left, 50, 50), Motion{52, 51}, Motion{55, 52}, Motion{57, 54},
                   Motion{60, 55}, release(left, 60, 55)},
                  {1, 0, 60, 55, 5, 10, 4}},
        InputCase{"DragThatGoesBackAndForth",
                  {press(left, 50, 50), Motion{80, 20}, Motion{40, 70}, Motion{60, 55}},
                  {1, 1, 60, 55, 5, 10, 3}},
        InputCase{"OtherButtonsDuringADragLeaveItGoing",
                  {press(left, 10, 10), Motion{20, 10}, press(right, 90, 90),
                   release(right, 95, 95), press(middle, 5, 5), Motion{25, 12},
                   release(middle, 6, 6)},
                  {1, 1, 25, 12, 2, 15, 2}},
        InputCase{"MiddleButtonDragChangesNothing",
                  {press(middle, 10, 10), Motion{50, 50}, release(middle, 50, 50)},
                  {1, 0, 0, 0, 0, 0, 0}},
        InputCase{"RightButtonDragChangesNothing",
                  {press(right, 10, 10), Motion{50, 50}, release(right, 50, 50)},
                  {1, 0, 0, 0, 0, 0, 0}},
        InputCase{"MotionWithoutAPressChangesNothing", {Motion{70, 80}}, {1, 0, 0, 0, 0, 0, 0}},
        InputCase{"MotionAfterTheReleaseChangesNothing",
                  {press(left, 10, 10), Motion{12, 10}, release(left, 12, 10), Motion{40, 40}},
                  {1, 0, 12, 10, 0, 2, 1}},
        InputCase{"NewDragContinuesFromTheNewPress",
                  {press(left, 10, 10), Motion{15, 10}, release(left, 15, 10),
                   press(left, 200, 100), Motion{203, 100}},
                  {1, 1, 203, 100, 0, 8, 2}},
        InputCase{"UnknownButtonStateMovesTheMarkOnly",
                  {press(left, 10, 10), Mouse{left, 7, 20, 30}, Motion{25, 30}},
                  {1, 1, 25, 30, 0, 5, 1}},
        InputCase{"PointerLeavingTheWindowKeepsCounting",
                  {press(left, 5, 5), Motion{-20, -40}},
                  {1, 1, -20, -40, -45, -25, 1}},
        InputCase{"SevenHundredTwentyPixelsAreSevenHundredTwentyDegrees",
                  dragRight(72, 10),
                  {1, 0, 720, 0, 0, 720, 72}},
        InputCase{"HidingTheWindowEndsTheDrag",
                  {press(left, 10, 10), Motion{15, 10}, Status{GLUT_HIDDEN}, Motion{40, 40}},
                  {1, 0, 15, 10, 0, 5, 1}},
        InputCase{"CoveringTheWindowKeepsTheDrag",
                  {press(left, 10, 10), Status{GLUT_FULLY_COVERED}, Motion{13, 10},
                   Status{GLUT_PARTIALLY_RETAINED}, Motion{13, 12}},
                  {1, 1, 13, 12, 2, 3, 2}},
        InputCase{"ShowingTheWindowStartsNoDrag",
                  {Status{GLUT_HIDDEN}, Status{GLUT_FULLY_RETAINED}, Motion{40, 40}},
                  {1, 0, 0, 0, 0, 0, 0}},
        InputCase{"ANewPressAfterHidingStartsAFreshDrag",
                  {press(left, 10, 10), Status{GLUT_HIDDEN}, Status{GLUT_FULLY_RETAINED},
                   press(left, 100, 50), Motion{104, 50}},
                  {1, 1, 104, 50, 0, 4, 1}},
        InputCase{"EnterTurnsLightingOff", {Key{enter}}, {0, 0, 0, 0, 0, 0, 1}},
        InputCase{"EnterTwiceTurnsItOnAgain", {Key{enter}, Key{enter}}, {1, 0, 0, 0, 0, 0, 2}},
        InputCase{"EnterDuringADragKeepsTheDrag",
                  {press(left, 0, 0), Motion{4, 0}, Key{enter}, Motion{6, 1}},
                  {0, 1, 6, 1, 1, 6, 3}}),
    [](const ::testing::TestParamInfo<InputCase>& tested) { return tested.param.name; });

TEST_F(InputTest, EveryOtherKeyChangesNothing)
{
    // Values unlike those of a fresh state, so that a key which reset a field would show.
    angleX = 12.0F;
    angleY = -7.0F;
    lastX = 3;
    lastY = 4;
    dragging = 1;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int code = 0; code <= 255; ++code) {
        const auto key = static_cast<unsigned char>(code);
        if (key == enter || key == escape) {
            continue;
        }
        // The pointer is at 100, 200, away from the mark at 3, 4, so a handler that stored the
        // key's position would be caught.
        keyboard(key, 100, 200);
        ASSERT_EQ(lightingEnabled, 1) << "key " << code;
        ASSERT_EQ(dragging, 1) << "key " << code;
        ASSERT_EQ(lastX, 3) << "key " << code;
        ASSERT_EQ(lastY, 4) << "key " << code;
        ASSERT_FLOAT_EQ(angleX, 12.0F) << "key " << code;
        ASSERT_FLOAT_EQ(angleY, -7.0F) << "key " << code;
        ASSERT_EQ(seams::postRedisplayCalls, 0) << "key " << code;
    }
}

TEST_F(InputTest, EscapeEndsTheProcessWithStatusZero)
{
    // This style starts the test program again for the child and runs just this test there,
    // instead of going on in a bare fork, which would lack the other threads the parent may have.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            keyboard(escape, 0, 0);
            std::exit(3);  // reached only if Escape came back
        },
        ::testing::ExitedWithCode(0), "");
}

// The toolkit folds the redraws that a burst of motion asks for into one frame.
TEST_F(InputTest, BurstOfDragEventsDrawsOneFrame)
{
    // Draws any frame still owed from opening the window or from an earlier test, so that it is
    // not counted in the burst.
    runEventLoopOnce();
    const int before = displayCalls;
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10);
    for (int x = 11; x <= 30; ++x) {
        motion(x, 10);
    }
    // The motions run from x 11 to 30, so 20 requests are made before the loop gets a turn.
    EXPECT_EQ(seams::postRedisplayCalls, 20);
    runEventLoopOnce();
    EXPECT_EQ(displayCalls, before + 1);
    // As many further turns as there were requests, so that requests drawn one at a time would
    // show up as extra frames.
    for (int i = 0; i < 20; ++i) {
        runEventLoopOnce();
    }
    EXPECT_EQ(displayCalls, before + 1) << "frames drawn with nothing changed";
}

TEST_F(InputTest, EnterDrawsOneFrameAndOtherKeysNone)
{
    runEventLoopOnce();
    const int before = displayCalls;
    keyboard('a', 0, 0);
    keyboard(' ', 0, 0);
    runEventLoopOnce();
    EXPECT_EQ(displayCalls, before);
    // The count taken at the start still serves here, as the check above has just shown that the
    // other keys drew nothing.
    keyboard(enter, 0, 0);
    runEventLoopOnce();
    EXPECT_EQ(displayCalls, before + 1);
}

}  // namespace
