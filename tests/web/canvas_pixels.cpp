// The window's pixels read straight from the canvas's WebGL context, where the page's layer has
// drawn, for the table of calls and the scenes.
#include <emscripten.h>

#include "gl_calls.h"
#include "gl_scenes.h"

EM_JS(int, readCanvasPixel, (int x, int y), {
    var gl = Module['canvas'].getContext('webgl');
    var rgba = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    return rgba[0] << 16 | rgba[1] << 8 | rgba[2];
});

// WebGL reads four bytes a pixel; the cases keep three.
EM_JS(void, readCanvas, (unsigned char* rgb, int width, int height), {
    var gl = Module['canvas'].getContext('webgl');
    var rgba = new Uint8Array(4 * width * height);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    for (var i = 0; i < width * height; i++) {
        HEAPU8.set(rgba.subarray(4 * i, 4 * i + 3), rgb + 3 * i);
    }
});

Colour readPixel(int x, int y)
{
    const auto rgb = static_cast<unsigned int>(readCanvasPixel(x, y));
    constexpr unsigned int byte = 0xffU;
    return {static_cast<unsigned char>(rgb >> 16U & byte),
            static_cast<unsigned char>(rgb >> 8U & byte), static_cast<unsigned char>(rgb & byte)};
}

void readWindow(unsigned char* rgb, int width, int height)
{
    readCanvas(rgb, width, height);
}
