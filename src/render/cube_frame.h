// The model: a cube-shaped frame of twelve rods with a solid block on each corner.
// Each function draws into the current modelview and leaves it as it found it.
#pragma once

// A filled tube along the current Y axis, centred on the current origin, with open ends.
void drawCylinder(float radius, float length, int slices, int stacks);
// One quarter of the frame: an arch of three rods and two corner blocks in the plane z = 2.
void drawArm();
// The whole frame: four arms at quarter turns about X.
void drawCubeFrame();
