// A real toolkit window on the test display, with the program's rendering set up in it.
#pragma once

// Frames drawn through the window's display callback since the window opened.
extern int displayCalls;

// Initialises the toolkit once per process, opens a double-buffered RGBA window with depth of
// the given size, runs initRendering in it and waits for its first frame. Returns its id.
int openWindow(int width, int height);

// Runs the toolkit's event loop once: pending events, then any redraw they asked for.
void runEventLoopOnce();

// Runs the event loop until `displayCalls` grows or about five seconds have passed.
bool runEventLoopUntilDrawn();

// Puts the view state back to the values the program starts with.
void resetViewState();
