// What the process sets up first, before the toolkit starts, as each platform needs it.
#pragma once

// Opens any of standard input, output and error that is closed on the null device, so that no
// connection or file opened later takes its place, and makes a write to a reader that has gone
// away fail instead of ending the process. Called first thing in main.
void protectStandardStreams();

// Keeps the toolkit from taking the environment's DISPLAY for a display of its own where the
// variable names something else: on Windows it names an X display (under Wine, or for an X
// server the user runs), never a display device. A -display argument still reaches the toolkit.
void keepToolkitFromForeignDisplay();
