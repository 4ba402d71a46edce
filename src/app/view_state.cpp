// The view state: set before the program starts, never reset.
#include "view_state.h"

int lightingEnabled = 1;
int dragging = 0;
std::int32_t lastX = 0;
std::int32_t lastY = 0;
float angleX = 0.0F;
float angleY = 0.0F;
