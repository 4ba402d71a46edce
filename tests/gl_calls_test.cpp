// The table of calls against the system's OpenGL, in a real toolkit window: what it gives is what
// the page's own layer must give.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <ostream>
#include <string>

#include "gl_calls.h"
#include "gl_window.h"

void PrintTo(const GlCallsCase& c, std::ostream* os)
{
    *os << c.name;
}

namespace {

class GlCalls : public ::testing::TestWithParam<GlCallsCase> {
protected:
    static void SetUpTestSuite() { openWindow(glCallsWindowSize, glCallsWindowSize); }
};

TEST_P(GlCalls, GiveWhatTheTableSays)
{
    startGlCallsCase();
    Seen seen;
    GetParam().calls(seen);
    EXPECT_EQ(seen.items, GetParam().wanted);
}

INSTANTIATE_TEST_SUITE_P(Table, GlCalls, ::testing::ValuesIn(glCallsCases()),
                         [](const ::testing::TestParamInfo<GlCallsCase>& tested) {
                             return std::string(tested.param.name);
                         });

}  // namespace
