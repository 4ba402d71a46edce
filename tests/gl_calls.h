// What OpenGL gives for the calls that the viewer and GLU's quadrics make, given rightly and
// wrongly: the error each leaves, and what a refused call leaves as it was, seen in what is drawn
// after it. One table, run in a window of the system's OpenGL and in the page's OpenGL layer.
#pragma once

#include <string>
#include <vector>

// What a case saw, in order: errors by their names, pixels by their colours.
class Seen {
public:
    // The error glGetError gives now.
    void error();
    // The colour of the pixel at (x, y) of the window, from its bottom left, each channel to the
    // nearest tenth ("1 0.4 0", say): the case's drawing is flushed first.
    void pixel(int x, int y);
    std::vector<std::string> items;
};

struct GlCallsCase {
    const char* name = nullptr;
    void (*calls)(Seen&) = nullptr;
    std::vector<std::string> wanted;
    // Where the case makes a call that GL takes and the page's layer does not draw: what the layer
    // says as it stops the program there. The system's OpenGL goes on and gives `wanted`.
    const char* stops = nullptr;
};

// The window the cases draw in is this many pixels a side.
inline constexpr int glCallsWindowSize = 64;

const std::vector<GlCallsCase>& glCallsCases();

// The state every case and every generated scene starts from, whatever the one before left: both
// matrices the identity at the bottom of their stacks, the modelview selected, the whole window
// the viewport, lighting, light 0, normalising and the depth test off, light 0 and the material as
// GL starts them, white the colour, the window cleared to black, no error pending.
void startGlCallsCase(int windowSize = glCallsWindowSize);

// The error's name, as the cases say it.
std::string errorName(unsigned int code);

// The pixel's red, green and blue, from the window the cases draw in; each platform reads it its
// own way.
struct Colour {
    unsigned char r, g, b;
};
Colour readPixel(int x, int y);
