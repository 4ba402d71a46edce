// Reading colours out of a frame captured from the back buffer.
#pragma once

#include <cstddef>

#include "colour.h"
#include "seams.h"

// x from the left, y from the bottom, as OpenGL counts them.
inline Rgb pixelAt(const seams::Image& image, int x, int y)
{
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3U;
    return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}
