// The scenes' generator: a seed makes one scene wherever it is compiled, and the seeds the web
// suite draws make every call the page's layer covers and every error GL gives for them, run here
// against the system's OpenGL.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gl_scenes.h"
#include "gl_window.h"
#include "toolkit.h"

namespace {

TEST(GlScenes, ASeedMakesOneSceneAndOtherSeedsOthers)
{
    constexpr std::uint64_t seed = 12345;
    EXPECT_EQ(sceneCode(makeScene(seed)), sceneCode(makeScene(seed)));
    EXPECT_NE(sceneCode(makeScene(seed)), sceneCode(makeScene(seed + 1)));
}

TEST(GlScenes, TheSuitesSeedsMakeEveryCallEveryErrorAndSomeTheLayerStopsAt)
{
    openWindow(glScenesWindowSize, glScenesWindowSize);
    std::set<int> kinds;
    std::set<unsigned int> primitives;
    std::set<std::string> errors;
    int stopping = 0;
    int drawing = 0;
    for (int seed = glScenesFirstSeed; seed < glScenesFirstSeed + glScenesSuiteCount; ++seed) {
        const Scene scene = makeScene(static_cast<std::uint64_t>(seed));
        for (const SceneCall& call : scene.calls) {
            kinds.insert(call.kind);
            if (call.kind == SceneCall::begin) {
                primitives.insert(call.name);
            }
        }
        if (scene.uncovered >= 0) {
            ++stopping;
            continue;
        }
        startScene();
        const SceneOutcome outcome = runScene(scene);
        errors.insert(outcome.errors.begin(), outcome.errors.end());
        bool drawn = false;
        for (const unsigned char byte : outcome.rgb) {
            drawn = drawn || byte != 0;
        }
        drawing += drawn ? 1 : 0;
    }
    EXPECT_EQ(kinds.size(), SceneCall::getMaterial + 1U);
    constexpr GLenum filled[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN,
                                 GL_QUADS,     GL_QUAD_STRIP,     GL_POLYGON};
    for (const GLenum primitive : filled) {
        EXPECT_EQ(primitives.count(primitive), 1U) << "primitive " << primitive;
    }
    EXPECT_EQ(errors, (std::set<std::string>{"GL_NO_ERROR", "GL_INVALID_ENUM", "GL_INVALID_VALUE",
                                             "GL_INVALID_OPERATION", "GL_STACK_OVERFLOW",
                                             "GL_STACK_UNDERFLOW"}));
    EXPECT_GE(stopping, 5);
    // Most scenes draw something that a fault in the layer would change.
    EXPECT_GE(drawing, glScenesSuiteCount / 2);
}

}  // namespace
