// The toolkit's solid cube, which the web's toolkit leaves out: as the native toolkit draws it,
// six faces of the given edge about the origin, each with its outward normal.
#include "toolkit.h"

namespace {
struct Face {
    GLfloat normal[3];
    GLfloat corners[4][3];  // counter-clockwise seen from outside, on a cube of edge 1
};

constexpr Face faces[] = {
    {{1, 0, 0},
     {{0.5F, -0.5F, -0.5F}, {0.5F, 0.5F, -0.5F}, {0.5F, 0.5F, 0.5F}, {0.5F, -0.5F, 0.5F}}},
    {{-1, 0, 0},
     {{-0.5F, -0.5F, 0.5F}, {-0.5F, 0.5F, 0.5F}, {-0.5F, 0.5F, -0.5F}, {-0.5F, -0.5F, -0.5F}}},
    {{0, 1, 0},
     {{-0.5F, 0.5F, -0.5F}, {-0.5F, 0.5F, 0.5F}, {0.5F, 0.5F, 0.5F}, {0.5F, 0.5F, -0.5F}}},
    {{0, -1, 0},
     {{-0.5F, -0.5F, 0.5F}, {-0.5F, -0.5F, -0.5F}, {0.5F, -0.5F, -0.5F}, {0.5F, -0.5F, 0.5F}}},
    {{0, 0, 1},
     {{-0.5F, -0.5F, 0.5F}, {0.5F, -0.5F, 0.5F}, {0.5F, 0.5F, 0.5F}, {-0.5F, 0.5F, 0.5F}}},
    {{0, 0, -1},
     {{0.5F, -0.5F, -0.5F}, {-0.5F, -0.5F, -0.5F}, {-0.5F, 0.5F, -0.5F}, {0.5F, 0.5F, -0.5F}}},
};
}  // namespace

void glutSolidCube(GLdouble size)
{
    const auto edge = static_cast<GLfloat>(size);
    glBegin(GL_QUADS);
    for (const Face& face : faces) {
        glNormal3fv(face.normal);
        for (const auto& corner : face.corners) {
            glVertex3f(corner[0] * edge, corner[1] * edge, corner[2] * edge);
        }
    }
    glEnd();
}
