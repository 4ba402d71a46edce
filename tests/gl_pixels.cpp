// The window's pixels as the system's OpenGL reads them back, for the table of calls and the
// scenes.
#include "gl_calls.h"
#include "gl_scenes.h"
#include "toolkit.h"

Colour readPixel(int x, int y)
{
    unsigned char rgb[3] = {};
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

void readWindow(unsigned char* rgb, int width, int height)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}
