/* GLU's quadric code as the web build compiles it: through glu_immediate.h, with each of its
   cylinders drawn as one batch, not as a draw per stack. */
#include "glu_immediate.h"

#define gluCylinder quadricCylinder
#include "libutil/quad.c"
#undef gluCylinder

void GLAPIENTRY gluCylinder(GLUquadric* quadric, GLdouble baseRadius, GLdouble topRadius,
                            GLdouble height, GLint slices, GLint stacks)
{
    quadricBatch(1);
    quadricCylinder(quadric, baseRadius, topRadius, height, slices, stacks);
    quadricBatch(0);
}
