// Colours in eight-bit channels, as windows and frames are read back, and comparing them with a
// tolerance of a few steps of 255.
#pragma once

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>

struct Rgb {
    int r, g, b;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline std::string describe(const Rgb& c)
{
    std::ostringstream text;
    text << c;
    return text.str();
}

// A colour given as floats from 0 to 1.
inline Rgb toRgb(float r, float g, float b)
{
    return {static_cast<int>(std::lround(r * 255.0F)), static_cast<int>(std::lround(g * 255.0F)),
            static_cast<int>(std::lround(b * 255.0F))};
}

constexpr int colourTolerance = 3;  // steps of 255

inline bool near(const Rgb& a, const Rgb& b, int tolerance = colourTolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}
