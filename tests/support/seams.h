// Link seams for the tests: test binaries define these toolkit and GLU entry points themselves,
// so the program's calls land here first. Each records what it saw and forwards to the real one.
#pragma once

#include <array>
#include <vector>

namespace seams {

using Matrix = std::array<float, 16>;  // column-major, as OpenGL returns it

struct CylinderCall {
    Matrix modelview;
    double baseRadius;
    double topRadius;
    double height;
    int slices;
    int stacks;
};

struct CubeCall {
    Matrix modelview;
    double size;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // rows bottom to top, as glReadPixels gives them
};

extern int postRedisplayCalls;
extern int swapBuffersCalls;
extern int newQuadricCalls;
extern int deleteQuadricCalls;
extern int failQuadricCall;  // the gluNewQuadric call (counting from 1) that returns null; 0: none

extern bool recordGeometry;  // record each gluCylinder and glutSolidCube with its modelview
extern std::vector<CylinderCall> cylinders;
extern std::vector<CubeCall> cubes;

extern bool captureFrames;  // read the back buffer into lastFrame before each swap
extern Image lastFrame;

// Clears every count and record and turns recording and failures off.
void reset();

}  // namespace seams
