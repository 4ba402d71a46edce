// Standard streams on Windows: nothing to guard. There is no SIGPIPE, and a write to a console
// handle that is missing or whose reader has gone fails without reaching anything else.
#include "standard_streams.h"

void protectStandardStreams() {}
