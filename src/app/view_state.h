// The view state that input writes and each frame reads, and the input handlers that change it.
#pragma once

#include <cstdint>

extern int lightingEnabled;  // lighting applied to the model: 0 or 1
extern int dragging;         // a left-button drag is in progress: 0 or 1
extern std::int32_t lastX;   // last recorded pointer x, window pixels
extern std::int32_t lastY;   // last recorded pointer y, window pixels
extern float angleX;         // turn about the X axis, degrees, never wrapped
extern float angleY;         // turn about the Y axis, degrees, never wrapped

void mouse(int button, int state, int x, int y);
void motion(int x, int y);
void keyboard(unsigned char key, int x, int y);
void windowStatus(int state);
