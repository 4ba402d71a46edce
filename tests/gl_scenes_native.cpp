// The scenes drawn by the system's OpenGL in a real toolkit window: what the page's layer must
// draw for each. A JSON line a scene, with the scene's calls; a scene the layer stops at has what
// it must say instead. Usage: gl-scenes [FIRST COUNT]   (the web suite's seeds by default)
#include <cstdio>
#include <cstdlib>

#include "gl_scenes.h"
#include "gl_window.h"

int main(int argc, char** argv)
{
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: %s [FIRST COUNT]\n", argv[0]);
        return 2;
    }
    const long first = argc == 3 ? std::strtol(argv[1], nullptr, 10) : glScenesFirstSeed;
    const long count = argc == 3 ? std::strtol(argv[2], nullptr, 10) : glScenesSuiteCount;
    openWindow(glScenesWindowSize, glScenesWindowSize);
    for (long seed = first; seed < first + count; ++seed) {
        const Scene scene = makeScene(static_cast<std::uint64_t>(seed));
        std::string line = "{\"seed\":" + std::to_string(seed) +
                           ",\"scene\":" + jsonString(sceneDigest(scene)) + ",";
        if (scene.uncovered >= 0) {
            line += "\"stops\":" + jsonString(uncoveredMessage(scene));
        } else {
            startScene();
            line += outcomeFields(runScene(scene));
        }
        line += ",\"code\":" + jsonString(sceneCode(scene)) + "}";
        std::puts(line.c_str());
    }
    return 0;
}
