// The table of calls against the page's own OpenGL layer: opens the page's window, runs each case
// from its starting state, and prints what it saw and what the table wants, a line a case, for
// the web suite to read (gl_calls.test.mjs). A case that the layer stops the program at is run
// alone, where the page's address gives its place in the table (?case=N); the others' run says
// only where it is and what it must stop with.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "gl_calls.h"
#include "gl_scenes.h"
#include "toolkit.h"

// The place in the table of the case the page's address names, or -1.
EM_JS(int, askedForCase, (), {
    var asked = new URLSearchParams(location.search).get('case');
    return asked == null ? -1 : Number(asked);
});

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(glCallsWindowSize, glCallsWindowSize);
    glutCreateWindow("GL calls");
    const int asked = askedForCase();
    const std::vector<GlCallsCase>& cases = glCallsCases();
    for (std::size_t place = 0; place < cases.size(); ++place) {
        const GlCallsCase& c = cases[place];
        if (asked >= 0 && static_cast<std::size_t>(asked) != place) {
            continue;
        }
        if (asked < 0 && c.stops != nullptr) {
            std::printf("{\"name\":\"%s\",\"place\":%zu,\"stops\":%s}\n", c.name, place,
                        jsonString(c.stops).c_str());
            continue;
        }
        startGlCallsCase();
        Seen seen;
        c.calls(seen);
        std::printf("{\"name\":\"%s\",\"seen\":%s,\"wanted\":%s}\n", c.name,
                    jsonList(seen.items).c_str(), jsonList(c.wanted).c_str());
    }
    return 0;
}
