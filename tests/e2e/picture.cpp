// Pictures of the viewer's window: PNG output, model coordinates in pixels, and waiting for a
// picture to come.
#include "picture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

namespace e2e {

// Gives the cases what they need to judge a grab: waitForPicture polls until one satisfies them,
// pixelOf and colourAt find model points in it, and writePng saves it. stepsBetween serves the
// pointer's moves instead. The functions share no state.
bool writePng(const Screenshot& shot, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports later errors by jumping back here, so this branch cleans up for them too. The
    // null checks come first because png_jmpbuf needs a valid `png`.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(shot.width),
                 static_cast<png_uint_32>(shot.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(shot.width) * 3U);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const Rgb c = shot.at(x, y);
            const size_t i = static_cast<size_t>(x) * 3U;
            row[i] = static_cast<png_byte>(c.r);
            row[i + 1] = static_cast<png_byte>(c.g);
            row[i + 2] = static_cast<png_byte>(c.b);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may show only now.
    return std::fclose(file) == 0;
}

Pixel pixelOf(const Screenshot& shot, double modelX, double modelY)
{
    // Only the height sets the scale: at 360 by 360 it is 40, and (2, 2) lands on (260, 100).
    const double scale = shot.height / 9.0;
    return {static_cast<int>(std::floor(shot.width / 2.0 + modelX * scale)),
            static_cast<int>(std::floor(shot.height / 2.0 - modelY * scale))};
}

Rgb colourAt(const Screenshot& shot, double modelX, double modelY)
{
    const Pixel p = pixelOf(shot, modelX, modelY);
    return shot.at(p.x, p.y);
}

std::vector<Pixel> stepsBetween(int x0, int y0, int x1, int y1, int step)
{
    // Stops at the target instead of passing it: 60 to 65 by 3 gives 63, 65. `step` must be
    // positive, or the loop below would not end.
    const auto towards = [step](int from, int to) {
        return to > from ? std::min(to, from + step) : std::max(to, from - step);
    };
    std::vector<Pixel> steps;
    for (Pixel at{x0, y0}; at.x != x1 || at.y != y1;) {
        at = {towards(at.x, x1), towards(at.y, y1)};
        steps.push_back(at);
    }
    return steps;
}

bool waitForPicture(const Grab& grab, const std::function<bool(const Screenshot&)>& wanted,
                    Screenshot& last, Clock::duration timeout, Clock::duration pollInterval)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Grabbing before looking at the clock gives even a zero timeout one try. An empty grab
        // never reaches `wanted`, which may index pixels.
        last = grab();
        if (last.width > 0 && wanted(last)) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

}  // namespace e2e
