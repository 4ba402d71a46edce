// The table of calls against the page's own OpenGL layer: opens the page's window, runs each case
// from its starting state, and prints what it saw and what the table wants, a line a case, for
// the web suite to read (gl_calls.test.mjs).
#include <cstdio>
#include <string>

#include "gl_calls.h"
#include "gl_scenes.h"
#include "toolkit.h"

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(glCallsWindowSize, glCallsWindowSize);
    glutCreateWindow("GL calls");
    for (const GlCallsCase& c : glCallsCases()) {
        startGlCallsCase();
        Seen seen;
        c.calls(seen);
        std::printf("{\"name\":\"%s\",\"seen\":%s,\"wanted\":%s}\n", c.name,
                    jsonList(seen.items).c_str(), jsonList(c.wanted).c_str());
    }
    return 0;
}
