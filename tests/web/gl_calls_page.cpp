// The table of calls against the page's own OpenGL layer: opens the page's window, runs each case
// from its starting state, and prints what it saw and what the table wants, a line a case, for
// the web suite to read (gl_calls.test.mjs).
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "gl_calls.h"
#include "toolkit.h"

// Straight from the canvas's WebGL context, where the layer has drawn.
EM_JS(int, readCanvasPixel, (int x, int y), {
    var gl = Module['canvas'].getContext('webgl');
    var rgba = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    return rgba[0] << 16 | rgba[1] << 8 | rgba[2];
});

Colour readPixel(int x, int y)
{
    const auto rgb = static_cast<unsigned int>(readCanvasPixel(x, y));
    constexpr unsigned int byte = 0xffU;
    return {static_cast<unsigned char>(rgb >> 16U & byte),
            static_cast<unsigned char>(rgb >> 8U & byte), static_cast<unsigned char>(rgb & byte)};
}

namespace {
std::string list(const std::vector<std::string>& items)
{
    std::string text = "[";
    for (const std::string& item : items) {
        text += (text.size() > 1 ? ",\"" : "\"") + item + "\"";
    }
    return text + "]";
}
}  // namespace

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
                    list(seen.items).c_str(), list(c.wanted).c_str());
    }
    return 0;
}
