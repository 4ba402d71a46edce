// Start-up in a page: the page's console is standard output and stays open, no display is named
// in an environment, and the page reads the view state where the program keeps it.
#include <emscripten/emscripten.h>

#include "startup.h"

void protectStandardStreams() {}

void keepToolkitFromForeignDisplay() {}

// The values as they are in the program's memory when the page asks (Module.viewState), never a
// copy. The memory never grows, so its views stay the program's.
// clang-format off
EM_JS(void, offerViewState, (const int* lightingEnabled, const int* dragging, const std::int32_t* lastX,
                             const std::int32_t* lastY, const float* angleX, const float* angleY), {
  Module['viewState'] = function() {
    return {
      'lightingEnabled': HEAP32[lightingEnabled >> 2],
      'dragging': HEAP32[dragging >> 2],
      'lastX': HEAP32[lastX >> 2],
      'lastY': HEAP32[lastY >> 2],
      'angleX': HEAPF32[angleX >> 2],
      'angleY': HEAPF32[angleY >> 2],
    };
  };
});
// clang-format on

void showViewState(const int* lightingEnabled, const int* dragging, const std::int32_t* lastX,
                   const std::int32_t* lastY, const float* angleX, const float* angleY)
{
    offerViewState(lightingEnabled, dragging, lastX, lastY, angleX, angleY);
}
