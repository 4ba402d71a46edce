// Start-up in a page: the page's console is standard output and stays open, no display is named
// in an environment, and the page reads the view state where the program keeps it.
#include <emscripten/emscripten.h>

#include "startup.h"

void protectStandardStreams() {}

void keepToolkitFromForeignDisplay() {}

// Where the values are in the program's memory (Module.viewState: the memory, then their
// addresses), so that the page reads them as they are when it asks, never a copy. The memory
// never grows, so the page's views of it stay the program's.
// clang-format off
EM_JS(void, offerViewState, (const int* lightingEnabled, const int* dragging, const std::int32_t* lastX,
                             const std::int32_t* lastY, const float* angleX, const float* angleY), {
  Module['viewState'] = [HEAP8.buffer, lightingEnabled, dragging, lastX, lastY, angleX, angleY];
});
// clang-format on

void showViewState(const int* lightingEnabled, const int* dragging, const std::int32_t* lastX,
                   const std::int32_t* lastY, const float* angleX, const float* angleY)
{
    offerViewState(lightingEnabled, dragging, lastX, lastY, angleX, angleY);
}
