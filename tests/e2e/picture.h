// Pictures of the viewer's window as the cases read them back: its pixels, the viewer's title and
// colours, and where the model's points are in the window.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "colour.h"
#include "process.h"

namespace e2e {

// What a window showed, top row first.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

bool writePng(const Screenshot& shot, const std::string& path);

// What the viewer shows, as seen from outside its window.
inline const std::string viewerTitle = "Gestion clavier";
inline constexpr Rgb background{204, 204, 204};  // 0.8 grey
inline constexpr Rgb flat{128, 51, 153};         // (0.5, 0.2, 0.6), lighting off
// A face at `cosine` to the light: OpenGL's default ambient (0.2 of the scene times 0.2 of the
// material) plus the diffuse model colour by the cosine.
inline Rgb litAt(double cosine)
{
    const auto c = static_cast<float>(cosine);
    return toRgb(0.04F + 0.5F * c, 0.04F + 0.2F * c, 0.04F + 0.6F * c);
}
// A face turned squarely to the light: (138, 61, 163).
inline const Rgb lit = litAt(1.0);

// A point of the model's plane z = 0 in window pixels (top row 0): the projection shows nine
// model units across the window's height, centred, with square pixels.
struct Pixel {
    int x, y;
};
Pixel pixelOf(const Screenshot& shot, double modelX, double modelY);
// The colour at that point.
Rgb colourAt(const Screenshot& shot, double modelX, double modelY);

// The points from (x0, y0) to (x1, y1), the last included and the first not, at most `step`
// pixels apart in each direction.
std::vector<Pixel> stepsBetween(int x0, int y0, int x1, int y1, int step);

// What a window shows now, however it is read back.
using Grab = std::function<Screenshot()>;
// Grabs until `wanted` holds or the timeout passes; `last` keeps the final grab.
bool waitForPicture(const Grab& grab, const std::function<bool(const Screenshot&)>& wanted,
                    Screenshot& last, Clock::duration timeout = 5s,
                    Clock::duration pollInterval = 10ms);

}  // namespace e2e
