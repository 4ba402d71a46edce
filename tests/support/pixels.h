// Reading colours out of a captured frame and comparing them with a tolerance.
#pragma once

#include <array>
#include <cmath>
#include <ostream>

#include "seams.h"

struct Rgb {
    int r, g, b;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A colour given as floats from 0 to 1, in steps of 255.
inline Rgb toRgb(float r, float g, float b)
{
    return {static_cast<int>(std::lround(r * 255.0F)), static_cast<int>(std::lround(g * 255.0F)),
            static_cast<int>(std::lround(b * 255.0F))};
}

// x from the left, y from the bottom, as OpenGL counts them.
inline Rgb pixelAt(const seams::Image& image, int x, int y)
{
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3U;
    return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

constexpr int colourTolerance = 3;  // steps of 255

inline bool near(const Rgb& a, const Rgb& b, int tolerance = colourTolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}
