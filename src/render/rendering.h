// Render set-up, projection and frame: everything OpenGL sees apart from the model's geometry.
#pragma once

// Sets the lasting OpenGL state once; needs the new window's context current.
void initRendering();
// Viewport and an orthographic projection 9 units high whose width follows the window's shape.
void reshape(int w, int h);
// Draws one frame from the view state and reports an OpenGL error left pending by it.
void display();
