// Keeps the standard streams safe to write to, however the program was started.
#pragma once

// Opens any of standard input, output and error that is closed on the null device, so that no
// connection or file opened later takes its place, and makes a write to a reader that has gone
// away fail instead of ending the process. Called first thing in main.
void protectStandardStreams();
