// The model, issued afresh from constants on every call: nothing of it is stored.
#include "cube_frame.h"

#include "toolkit.h"

namespace {
constexpr float rodRadius = 0.25F;    // model units
constexpr float rodLength = 3.0F;     // model units: from one block face to the next
constexpr int rodSlices = 10;         // subdivisions around the rod
constexpr int rodStacks = 5;          // subdivisions along the rod
constexpr double blockEdge = 1.0;     // model units
constexpr float armOffsetX = 2.0F;    // model units
constexpr float armOffsetZ = 2.0F;    // model units
constexpr float armStep = 2.0F;       // model units: from a rod's middle to a block's centre
constexpr float quarterTurn = 90.0F;  // degrees
constexpr int blocksPerArm = 2;
constexpr int armCount = 4;
}  // namespace

void drawCylinder(float radius, float length, int slices, int stacks)
{
    glPushMatrix();
    {
        // GLU builds the tube along +Z from its base; lay it along Y with its middle here.
        glRotatef(quarterTurn, 1.0F, 0.0F, 0.0F);
        glTranslatef(0.0F, 0.0F, -0.5F * length);
        GLUquadric* quadric = gluNewQuadric();
        // Out of memory: this rod is left out of the frame rather than the frame lost.
        if (quadric != nullptr) {
            gluQuadricDrawStyle(quadric, GLU_FILL);
            gluCylinder(quadric, radius, radius, length, slices, stacks);
            gluDeleteQuadric(quadric);
        }
    }
    glPopMatrix();
}

void drawArm()
{
    glPushMatrix();
    {
        glTranslatef(armOffsetX, 0.0F, armOffsetZ);
        drawCylinder(rodRadius, rodLength, rodSlices, rodStacks);
        for (int block = 0; block < blocksPerArm; ++block) {
            glTranslatef(0.0F, armStep, 0.0F);
            glutSolidCube(blockEdge);
            glRotatef(quarterTurn, 0.0F, 0.0F, 1.0F);
            glTranslatef(0.0F, armStep, 0.0F);
            drawCylinder(rodRadius, rodLength, rodSlices, rodStacks);
        }
    }
    glPopMatrix();
}

void drawCubeFrame()
{
    glPushMatrix();
    {
        drawArm();
        for (int arm = 1; arm < armCount; ++arm) {
            glPushMatrix();
            {
                glRotatef(static_cast<float>(arm) * quarterTurn, 1.0F, 0.0F, 0.0F);
                drawArm();
            }
            glPopMatrix();
        }
    }
    glPopMatrix();
}
