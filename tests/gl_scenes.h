// Short OpenGL programs made from a seed, of exactly the calls the page's OpenGL layer covers, with
// the values GL takes for them and some it refuses: one scene runs the same calls in a window of
// the system's OpenGL (gl_scenes_native.cpp) and in the page's layer (web/gl_scenes_page.cpp), and
// the web suite compares the errors and the pictures (web/gl-scenes.test.mjs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The window a scene draws in is this many pixels a side.
inline constexpr int glScenesWindowSize = 32;

// The seeds the web suite draws on every run; a longer run on demand takes others
// (scripts/gl-scenes.sh).
inline constexpr int glScenesFirstSeed = 1;
inline constexpr int glScenesSuiteCount = 300;

struct SceneCall {
    enum Kind : std::uint8_t {
        matrixMode,
        loadIdentity,
        pushMatrix,
        popMatrix,
        rotate,
        translate,
        ortho,
        viewport,
        enable,
        disable,
        light,
        material,
        clearColor,
        clear,
        begin,
        end,
        normal,
        normalv,
        colour,
        vertex,
        texCoord,
        flush,
        getError,
        // GL's queries, each of the state its name names (for glGetLightfv and glGetMaterialfv,
        // the light or the face and the parameter).
        getFloat,
        getInteger,
        isEnabled,
        getLight,
        getMaterial,
    };
    Kind kind = getError;
    // The call's enums, first and second (a mode, a capability, a light or a face, a primitive,
    // a mask; a parameter's name), and its numbers.
    unsigned int name = 0;
    unsigned int pname = 0;
    double v[6] = {};
};

struct Scene {
    std::uint64_t seed = 0;
    std::vector<SceneCall> calls;
    // The call the page's layer does not draw, which stops the program there, or -1.
    int uncovered = -1;
};

Scene makeScene(std::uint64_t seed);

// The scene as the statements of a case of gl_calls.cpp: each glGetError a `seen.error();`.
std::string sceneCode(const Scene& scene);

// A digest of the scene's text, for the two sides to show that they made the same scene.
std::string sceneDigest(const Scene& scene);

// What the layer says as it stops the program at the scene's uncovered call, or "".
std::string uncoveredMessage(const Scene& scene);

// The state every scene starts from, as every case of the table does (startGlCallsCase), in the
// scenes' window.
void startScene();

struct SceneOutcome {
    // Each glGetError's answer, by its name.
    std::vector<std::string> errors;
    // Each query's answer, its numbers apart by spaces (what a refused query leaves as it was
    // too).
    std::vector<std::string> answers;
    // The window once the scene has drawn, bottom row first, three bytes a pixel.
    std::vector<unsigned char> rgb;
};

// Runs the scene's calls from the state startScene leaves, and reads the window.
SceneOutcome runScene(const Scene& scene);

// A JSON string, a list of them, and the outcome as the members of a JSON object:
// "errors":[...],"answers":[...],"rgb":"..." (the pixels in hexadecimal).
std::string jsonString(const std::string& text);
std::string jsonList(const std::vector<std::string>& items);
std::string outcomeFields(const SceneOutcome& outcome);

// The whole window's pixels, bottom row first, three bytes a pixel; each platform reads them its
// own way.
void readWindow(unsigned char* rgb, int width, int height);
