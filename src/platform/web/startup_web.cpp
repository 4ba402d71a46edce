// Start-up in a page: nothing to set up. The page's console is standard output and stays open,
// and no display is named in an environment.
#include "startup.h"

void protectStandardStreams() {}

void keepToolkitFromForeignDisplay() {}
