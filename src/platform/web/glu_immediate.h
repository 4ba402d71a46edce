/* Put ahead of GLU's quadric code in the web build. The emulation of immediate mode over WebGL has
   no quad strips or polygons, packs each vertex with the attributes called since the one before
   it (GLU gives one normal per pair), and costs the page a few dozen WebGL calls a draw. So the
   filled primitives of GLU's quadrics become triangles, each vertex with its normal, gathered
   into a batch that is drawn as one vertex array: at each glEnd, or once a whole quadric is done
   where a quadric is batched (quadricBatch). Points and lines pass through as they are. */
#include <GL/gl.h>

enum { quadricBatchSize = 1200 }; /* vertices: a rod of the viewer (10 slices, 5 stacks) has 300 */
static GLfloat quadricPoints[quadricBatchSize][3];
static GLfloat quadricNormals[quadricBatchSize][3];
static int quadricCount;
static int quadricBatching;

static GLenum quadricMode;
static int quadricPassed;   /* the primitive goes to the emulation as it is */
static int quadricVertices; /* of the primitive so far */
static GLfloat quadricNormal[3] = {0.0F, 0.0F, 1.0F};
/* A vertex is a point and its normal; a fan's first, and the two last of the primitive. */
static GLfloat quadricFirst[6], quadricBefore[6], quadricLast[6];

static void quadricDraw(void)
{
    if (quadricCount == 0) {
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, quadricPoints);
    glNormalPointer(GL_FLOAT, 0, quadricNormals);
    glDrawArrays(GL_TRIANGLES, 0, quadricCount);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    quadricCount = 0;
}

/* While on, the triangles of every primitive wait in the batch; turned off, the batch is drawn. */
static void quadricBatch(int on)
{
    quadricBatching = on;
    if (!on) {
        quadricDraw();
    }
}

static void quadricTriangle(const GLfloat* a, const GLfloat* b, const GLfloat* c)
{
    const GLfloat* corners[3] = {a, b, c};
    int i, k;
    if (quadricCount + 3 > quadricBatchSize) {
        quadricDraw();
    }
    for (i = 0; i < 3; ++i, ++quadricCount) {
        for (k = 0; k < 3; ++k) {
            quadricPoints[quadricCount][k] = corners[i][k];
            quadricNormals[quadricCount][k] = corners[i][3 + k];
        }
    }
}

static void quadricBegin(GLenum mode)
{
    quadricMode = mode;
    quadricVertices = 0;
    quadricPassed = mode != GL_QUAD_STRIP && mode != GL_TRIANGLE_STRIP && mode != GL_POLYGON &&
                    mode != GL_TRIANGLE_FAN && mode != GL_TRIANGLES;
    if (quadricPassed) {
        glBegin(mode);
    }
}

static void quadricNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    quadricNormal[0] = x;
    quadricNormal[1] = y;
    quadricNormal[2] = z;
}

static void quadricVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    const GLfloat vertex[6] = {x, y, z, quadricNormal[0], quadricNormal[1], quadricNormal[2]};
    int k;
    if (quadricPassed) {
        glNormal3fv(quadricNormal);
        glVertex3f(x, y, z);
        return;
    }
    if (quadricMode == GL_TRIANGLES) {
        if (quadricVertices % 3 == 2) {
            quadricTriangle(quadricBefore, quadricLast, vertex);
        }
    } else if (quadricVertices >= 2) {
        /* A quad strip is the triangle strip of the same vertices; a convex polygon, their fan. */
        const int fan = quadricMode == GL_POLYGON || quadricMode == GL_TRIANGLE_FAN;
        quadricTriangle(fan ? quadricFirst : quadricBefore, quadricLast, vertex);
    }
    for (k = 0; k < 6; ++k) {
        if (quadricVertices == 0) {
            quadricFirst[k] = vertex[k];
        }
        quadricBefore[k] = quadricLast[k];
        quadricLast[k] = vertex[k];
    }
    ++quadricVertices;
}

static void quadricEnd(void)
{
    if (quadricPassed) {
        glEnd();
    } else if (!quadricBatching) {
        quadricDraw();
    }
}

#define glBegin quadricBegin
#define glEnd quadricEnd
#define glNormal3f quadricNormal3f
#define glVertex3f quadricVertex3f
