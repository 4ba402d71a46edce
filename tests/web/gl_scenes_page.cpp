// The scenes drawn by the page's own OpenGL layer: the seeds the page's address names
// (?first=N&count=N), each from its starting state, a JSON line a scene for the web suite to
// compare with the system's OpenGL (gl-scenes.test.mjs). A scene the layer does not draw stops
// the program there, as any program is stopped.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "gl_scenes.h"
#include "toolkit.h"

EM_JS(int, askedFor, (int which, int otherwise), {
    var asked = new URLSearchParams(location.search).get(which ? 'count' : 'first');
    return asked == null ? otherwise : Number(asked);
});

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(glScenesWindowSize, glScenesWindowSize);
    glutCreateWindow("GL scenes");
    const int first = askedFor(0, glScenesFirstSeed);
    const int count = askedFor(1, glScenesSuiteCount);
    for (int seed = first; seed < first + count; ++seed) {
        const Scene scene = makeScene(static_cast<std::uint64_t>(seed));
        // Said before the scene runs: a scene the layer stops at is known by its seed.
        std::printf("{\"seed\":%d,\"scene\":\"%s\"}\n", seed, sceneDigest(scene).c_str());
        startScene();
        const SceneOutcome outcome = runScene(scene);
        std::printf("{\"seed\":%d,%s}\n", seed, outcomeFields(outcome).c_str());
    }
    return 0;
}
