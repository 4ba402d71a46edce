// Start-up on Windows: no standard streams to guard, and no X display for the toolkit.
#include <cstdlib>

#include "startup.h"

// There is no SIGPIPE, and a write to a console handle that is missing or whose reader has gone
// fails without reaching anything else.
void protectStandardStreams() {}

// The toolkit would hand DISPLAY to CreateDC as a device name, fail, and warn on every start.
// The program starts no other process, so removing it here hides it from the toolkit alone.
void keepToolkitFromForeignDisplay()
{
    _putenv("DISPLAY=");
}

void showViewState(const int* /*lightingEnabled*/, const int* /*dragging*/,
                   const std::int32_t* /*lastX*/, const std::int32_t* /*lastY*/,
                   const float* /*angleX*/, const float* /*angleY*/)
{
}
