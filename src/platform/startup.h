// What the process sets up before the toolkit runs, as each platform needs it.
#pragma once

#include <cstdint>

// Opens any of standard input, output and error that is closed on the null device, so that no
// connection or file opened later takes its place, and makes a write to a reader that has gone
// away fail instead of ending the process. Called first thing in main.
void protectStandardStreams();

// Keeps the toolkit from taking the environment's DISPLAY for a display of its own where the
// variable names something else: on Windows it names an X display (under Wine, or for an X
// server the user runs), never a display device. A -display argument still reaches the toolkit.
void keepToolkitFromForeignDisplay();

// Tells a page where the view state lives, so that the page can say what the window shows (its
// canvas's name) from the program's own values. A window on a desktop shows it in its picture
// alone: elsewhere nothing is done.
void showViewState(const int* lightingEnabled, const int* dragging, const std::int32_t* lastX,
                   const std::int32_t* lastY, const float* angleX, const float* angleY);
