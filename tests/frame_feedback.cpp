// The program's frame drawn by the system's OpenGL in feedback mode, flat and lit: where GL put
// each vertex of each triangle in the window, and the colour it gave it, for the page's account
// of a vertex's way to be held to. A JSON line a frame: its view's name, whether it is lit, and
// its vertices, [x, y, z, r, g, b, a].
// Usage: frame-feedback NAME:ANGLE_X:ANGLE_Y...   (degrees, in a window of 250 by 250)
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gl_window.h"
#include "rendering.h"
#include "toolkit.h"
#include "view_state.h"

namespace {

// A vertex of GL_3D_COLOR in RGBA: its window coordinates and its colour.
constexpr std::size_t vertexSize = 7;

// The frame's line from what the feedback buffer holds: false where it holds other than polygons.
bool printFrame(const std::string& name, int lit, const std::vector<GLfloat>& buffer,
                std::size_t filled)
{
    std::string line =
        "{\"name\":\"" + name + "\",\"lit\":" + (lit != 0 ? "true" : "false") + ",\"vertices\":[";
    bool any = false;
    for (std::size_t at = 0; at < filled;) {
        const auto token = static_cast<GLenum>(buffer[at++]);
        if (token != GL_POLYGON_TOKEN) {
            std::fprintf(stderr, "a feedback token other than a polygon's: 0x%x\n", token);
            return false;
        }
        const auto count = static_cast<std::size_t>(buffer[at++]);
        for (std::size_t v = 0; v < count; ++v, at += vertexSize) {
            line += any ? ",[" : "[";
            any = true;
            for (std::size_t k = 0; k < vertexSize; ++k) {
                char number[32];
                std::snprintf(number, sizeof number, "%s%.9g", k != 0 ? "," : "", buffer[at + k]);
                line += number;
            }
            line += "]";
        }
    }
    line += "]}";
    std::puts(line.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s NAME:ANGLE_X:ANGLE_Y...\n", argv[0]);
        return 2;
    }
    constexpr int size = 250;
    openWindow(size, size);
    // Every triangle of a frame, with room to spare: the frame has 1,512 vertices.
    std::vector<GLfloat> buffer(1 << 20);
    for (int i = 1; i < argc; ++i) {
        const std::string view = argv[i];
        const auto first = view.find(':');
        const auto second = view.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            std::fprintf(stderr, "not NAME:ANGLE_X:ANGLE_Y: %s\n", argv[i]);
            return 2;
        }
        for (const int lit : {0, 1}) {
            resetViewState();
            lightingEnabled = lit;
            angleX = std::strtof(view.c_str() + first + 1, nullptr);
            angleY = std::strtof(view.c_str() + second + 1, nullptr);
            reshape(size, size);
            glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
            glRenderMode(GL_FEEDBACK);
            display();
            const GLint filled = glRenderMode(GL_RENDER);
            if (filled < 0) {
                std::fprintf(stderr, "the feedback buffer overflowed\n");
                return 1;
            }
            if (!printFrame(view.substr(0, first), lit, buffer, static_cast<std::size_t>(filled))) {
                return 1;
            }
        }
    }
    return 0;
}
