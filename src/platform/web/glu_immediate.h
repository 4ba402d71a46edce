/* Put ahead of GLU's quadric code in the web build. The emulation of immediate mode over WebGL has
   no quad strips or polygons, and packs each vertex with the attributes called since the one
   before it, so every vertex must be given its normal: GLU gives one normal per pair. */
#include <GL/gl.h>

static GLfloat quadricNormal[3] = {0.0F, 0.0F, 1.0F};

/* A quad strip is the triangle strip of the same vertices; a convex polygon, their fan. */
static void quadricBegin(GLenum mode)
{
    glBegin(mode == GL_QUAD_STRIP ? GL_TRIANGLE_STRIP
            : mode == GL_POLYGON  ? GL_TRIANGLE_FAN
                                  : mode);
}

static void quadricNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    quadricNormal[0] = x;
    quadricNormal[1] = y;
    quadricNormal[2] = z;
}

static void quadricVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    glNormal3fv(quadricNormal);
    glVertex3f(x, y, z);
}

#define glBegin quadricBegin
#define glNormal3f quadricNormal3f
#define glVertex3f quadricVertex3f
