// The table of calls and what OpenGL gives for each: written once, run against the system's
// OpenGL (gl_calls_test.cpp) and against the page's own layer in each browser
// (web/gl_calls_page.cpp).
#include "gl_calls.h"

#include <cmath>

#include "toolkit.h"

namespace {

// Holds a table of small OpenGL programs, each with the results it must give. A case is a name, a
// function that makes the calls and notes errors and pixels in a Seen, and the list of texts
// expected in the order they were noted; the last two cases add the message with which the page's
// layer refuses the call. Cases leave matrices, lights and colours changed, so they count on
// startGlCallsCase being run before each one. The squares, the light and the pixel positions are
// shared, which lets the expected colours be worked out by hand.
constexpr GLenum unknown = 0xbad;  // no enum of OpenGL's

// Window pixels, from the bottom left, of a point of the window in device coordinates.
constexpr int at(float device)
{
    // The cast drops the fraction: in a window 64 wide, 0.5 gives 1.5 * 0.5 * 64 = 48. A device
    // coordinate of 1 would give the window's size, one past its last pixel, so the cases stay
    // below that.
    return static_cast<int>((device + 1.0F) * 0.5F * static_cast<float>(glCallsWindowSize));
}
constexpr int centre = at(0.0F);
constexpr int right = at(0.5F);
constexpr int left = at(-0.5F);
constexpr int top = at(0.5F);
constexpr int bottom = at(-0.5F);
// Far from every square the cases draw, so it shows whether a clear took effect.
constexpr int corner = 2;

// A square of 0.4 a side about (x, y), in the current matrices.
void square(float x, float y)
{
    // About 0 the square spans -0.2 to 0.2, so it covers the centre but not the points at 0.5 or
    // -0.5. Squares placed at those points do not touch one another, and one case can draw several
    // and read each by itself.
    constexpr float half = 0.2F;
    glBegin(GL_QUADS);
    glVertex3f(x - half, y - half, 0.0F);
    glVertex3f(x + half, y - half, 0.0F);
    glVertex3f(x + half, y + half, 0.0F);
    glVertex3f(x - half, y + half, 0.0F);
    glEnd();
}

const GLfloat anyColour[] = {0.5F, 0.5F, 0.5F, 1.0F};
// The last component, 0, makes this a direction and not a point: the light comes from +z, so a
// normal of (0, 0, 1) faces it fully.
const GLfloat directional[] = {0.0F, 0.0F, 1.0F, 0.0F};

void pushes(int count)
{
    for (int i = 0; i < count; ++i) {
        glPushMatrix();
    }
}

// Popping more than was pushed is allowed here: the extra pops leave the bottom matrix alone and
// raise GL_STACK_UNDERFLOW, which the caller must expect or clear.
void pops(int count)
{
    for (int i = 0; i < count; ++i) {
        glPopMatrix();
    }
}

// Light 0 white from the front, with no ambient light of its own, on a material of the given
// ambient and diffuse colours that gives off none.
void placeLightOn(const GLfloat* ambient, const GLfloat* diffuse)
{
    const GLfloat white[] = {1.0F, 1.0F, 1.0F, 1.0F};
    const GLfloat none[] = {0.0F, 0.0F, 0.0F, 1.0F};
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    // GL turns a light's position by the modelview matrix current at this call, so that matrix
    // must be the identity here for the light to come from the front.
    glLightfv(GL_LIGHT0, GL_POSITION, directional);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
}

// Lit by light 0 from the front, white, with no ambient light of its own; the material's diffuse
// colour white and its ambient colour as given, so that a face's shade is the scene's ambient
// light on that (a fifth of it) and the cosine of its normal with the light.
void light(float ambient)
{
    const GLfloat white[] = {1.0F, 1.0F, 1.0F, 1.0F};
    const GLfloat own[] = {ambient, ambient, ambient, 1.0F};
    placeLightOn(own, white);
    glEnable(GL_LIGHTING);
    // Both switches are needed: with GL_LIGHTING on and light 0 off, only the scene's ambient
    // light and the material's emission would be left.
    glEnable(GL_LIGHT0);
}

// The colours the cases draw with and clear to, as Seen::pixel gives them.
const std::string drawn = "1 1 1";
const std::string background = "0 0 0";

// The deepest stack OpenGL 1.x must hold, and what Mesa holds, for both matrices.
constexpr int stackDepth = 32;

}  // namespace

std::string errorName(GLenum code)
{
    switch (code) {
    case GL_NO_ERROR:
        return "GL_NO_ERROR";
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    default:
        // A code not listed keeps its number, so a failure still tells which it was:
        // GL_OUT_OF_MEMORY, 0x505, reads "error 1285".
        return "error " + std::to_string(code);
    }
}

void Seen::error()
{
    // glGetError also clears the error it returns, so a second call straight after notes
    // GL_NO_ERROR unless something else has failed. The cases use this to show that just one error
    // was held.
    items.push_back(errorName(glGetError()));
}

void Seen::pixel(int x, int y)
{
    // Sends on what has been drawn before the pixel is read. Since glFlush is itself refused
    // between glBegin and glEnd, pixel is for use after glEnd.
    glFlush();
    const Colour c = readPixel(x, y);
    std::string text;
    for (const unsigned char channel : {c.r, c.g, c.b}) {
        constexpr int full = 255;
        constexpr int tenths = 10;
        // Rounds to the nearest tenth, so that small differences of rounding between one OpenGL
        // and another do not count. A channel of 102 gives (1020 + 127) / 255 = 4, and so does
        // anything from 90 to 114.
        const int tenth = (channel * tenths + full / 2) / full;
        text += (text.empty() ? "" : " ") + (tenth == 0        ? std::string("0")
                                             : tenth == tenths ? std::string("1")
                                                               : "0." + std::to_string(tenth));
    }
    items.push_back(text);
}

void startGlCallsCase(int windowSize)
{
    // The modelview comes last so that it is the matrix selected when a case begins, and already
    // the identity when the light is placed below.
    constexpr GLenum modes[] = {GL_PROJECTION, GL_MODELVIEW};
    for (const GLenum mode : modes) {
        glMatrixMode(mode);
        // From a full stack 31 pops reach the bottom, so at least one of these underflows; the
        // loop at the end of this function clears that error.
        pops(stackDepth);
        glLoadIdentity();
    }
    glViewport(0, 0, windowSize, windowSize);
    // A case that needs one of these turns it on itself, and need not turn it off again.
    constexpr GLenum switches[] = {GL_LIGHTING, GL_LIGHT0, GL_NORMALIZE, GL_DEPTH_TEST};
    for (const GLenum cap : switches) {
        glDisable(cap);
    }
    // The material as GL starts it.
    const GLfloat ambient[] = {0.2F, 0.2F, 0.2F, 1.0F};
    const GLfloat diffuse[] = {0.8F, 0.8F, 0.8F, 1.0F};
    const GLfloat dull[] = {0.0F};
    placeLightOn(ambient, diffuse);
    // Undoes the shininess of 128 that one of the cases sets.
    glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, dull);
    const GLfloat white[] = {1.0F, 1.0F, 1.0F, 1.0F};
    // Unlit squares take the current colour, so white here is what makes them read as the text in
    // drawn.
    glColor4fv(white);
    glNormal3f(0.0F, 0.0F, 1.0F);
    glClearColor(0.0F, 0.0F, 0.0F, 1.0F);
    // The clear colour must be set first, since a case may have left another one. The depth buffer
    // is cleared too, for a case that turns the depth test on.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Must come last: it throws away the underflows of the pops above and any error the case
    // before left unread, which would otherwise hide the first error of the next case.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// The table is built on the first call and the same one is returned after that. Each expected list
// must have one text for every seen.error() and seen.pixel() its function makes, in the same
// order.
const std::vector<GlCallsCase>& glCallsCases()
{
    static const std::vector<GlCallsCase> cases = {
        {"AnUnknownCapabilityIsAnInvalidEnumToEnableAndToDisable",
         [](Seen& seen) {
             glEnable(unknown);
             seen.error();
             glDisable(unknown);
             seen.error();
         },
         {"GL_INVALID_ENUM", "GL_INVALID_ENUM"}},

        {"AnUnknownMatrixModeIsRefusedAndTheModeKept",
         [](Seen& seen) {
             glMatrixMode(GL_PROJECTION);
             glMatrixMode(unknown);
             seen.error();
             glTranslatef(0.5F, 0.0F, 0.0F);  // still the projection's
             glMatrixMode(GL_MODELVIEW);
             // Resets the modelview alone. Had the refused call changed the mode, the translation
             // would have gone elsewhere than the projection and the square would not be drawn at
             // the right.
             glLoadIdentity();
             square(0.0F, 0.0F);
             seen.pixel(centre, centre);
             seen.pixel(right, centre);
         },
         {"GL_INVALID_ENUM", background, drawn}},

        {"OrthoMultipliesTheProjectionByItsBox",
         [](Seen& seen) {
             glMatrixMode(GL_PROJECTION);
             // Takes x from 0 to 2 onto -1 to 1, so the square about x = 1 lands on the centre,
             // covering -0.2 to 0.2 across.
             glOrtho(0.0, 2.0, -1.0, 1.0, -1.0, 1.0);
             glMatrixMode(GL_MODELVIEW);
             square(1.0F, 0.0F);
             seen.error();
             seen.pixel(centre, centre);
             seen.pixel(left, centre);
         },
         {"GL_NO_ERROR", drawn, background}},

        {"OrthoWithNoWidthHeightOrDepthIsAnInvalidValueAndTheProjectionStays",
         [](Seen& seen) {
             glMatrixMode(GL_PROJECTION);
             glOrtho(1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
             seen.error();
             glOrtho(-1.0, 1.0, 2.0, 2.0, -1.0, 1.0);
             seen.error();
             glOrtho(-1.0, 1.0, -1.0, 1.0, 3.0, 3.0);
             seen.error();
             glMatrixMode(GL_MODELVIEW);
             // Drawn at the centre and not at the right, where a square would go if one of the
             // refused boxes had changed the projection's offset.
             square(0.0F, 0.0F);
             seen.pixel(centre, centre);
             seen.pixel(right, centre);
         },
         {"GL_INVALID_VALUE", "GL_INVALID_VALUE", "GL_INVALID_VALUE", drawn, background}},

        {"TheViewportTakesThePictureToItsPartOfTheWindow",
         [](Seen& seen) {
             glViewport(0, 0, glCallsWindowSize / 2, glCallsWindowSize / 2);
             square(0.0F, 0.0F);
             seen.error();
             // The picture's centre is now a quarter of the way into the window; the window's own
             // centre is the viewport's top right corner, which the square does not reach.
             seen.pixel(glCallsWindowSize / 4, glCallsWindowSize / 4);
             seen.pixel(centre, centre);
         },
         {"GL_NO_ERROR", drawn, background}},

        {"AViewportOfNegativeSizeIsAnInvalidValueAndTheViewportStays",
         [](Seen& seen) {
             glViewport(0, 0, -1, glCallsWindowSize);
             seen.error();
             glViewport(0, 0, glCallsWindowSize, -1);
             seen.error();
             square(0.0F, 0.0F);
             seen.pixel(centre, centre);
         },
         {"GL_INVALID_VALUE", "GL_INVALID_VALUE", drawn}},

        {"APopGivesBackTheMatrixPushed",
         [](Seen& seen) {
             glPushMatrix();
             glTranslatef(0.5F, 0.0F, 0.0F);
             // The pop must undo both the move and the turn; the pixel at the right would be drawn
             // if the move had stayed.
             glRotatef(45.0F, 0.0F, 0.0F, 1.0F);
             glPopMatrix();
             square(0.0F, 0.0F);
             seen.error();
             seen.pixel(centre, centre);
             seen.pixel(right, centre);
         },
         {"GL_NO_ERROR", drawn, background}},

        {"APopAtTheBottomOfTheStackUnderflowsAndLeavesTheMatrix",
         [](Seen& seen) {
             glTranslatef(0.5F, 0.0F, 0.0F);
             // There is just one matrix on the stack, so nothing can be popped; the translation
             // made before must survive, which puts the square at the right.
             glPopMatrix();
             seen.error();
             square(0.0F, 0.0F);
             seen.pixel(centre, centre);
             seen.pixel(right, centre);
         },
         {"GL_STACK_UNDERFLOW", background, drawn}},

        {"TheModelviewStackHolds32MatricesAndNoMore",
         [](Seen& seen) {
             // The stack starts with one matrix, so 31 pushes fill its 32 places. The push after
             // them is refused and adds nothing, which is why 31 pops are enough to reach the
             // bottom and the next one underflows.
             pushes(stackDepth - 1);
             seen.error();
             glPushMatrix();
             seen.error();
             pops(stackDepth - 1);
             seen.error();
             glPopMatrix();
             seen.error();
         },
         {"GL_NO_ERROR", "GL_STACK_OVERFLOW", "GL_NO_ERROR", "GL_STACK_UNDERFLOW"}},

        {"TheProjectionStackHolds32MatricesAndNoMore",
         [](Seen& seen) {
             // Pushes and pops act on the stack of the selected mode, so this is the same count
             // made on the projection's own stack.
             glMatrixMode(GL_PROJECTION);
             pushes(stackDepth - 1);
             seen.error();
             glPushMatrix();
             seen.error();
             pops(stackDepth - 1);
             seen.error();
             glPopMatrix();
             seen.error();
         },
         {"GL_NO_ERROR", "GL_STACK_OVERFLOW", "GL_NO_ERROR", "GL_STACK_UNDERFLOW"}},

        {"AskingForTheErrorBetweenBeginAndEndGivesNoneAndIsItselfAnInvalidOperation",
         [](Seen& seen) {
             glBegin(GL_TRIANGLES);
             // Inside the pair glGetError returns 0 and raises GL_INVALID_OPERATION for itself.
             // The first call after glEnd reads that error, and the second shows it was the only
             // one.
             seen.error();
             glEnd();
             seen.error();
             seen.error();
         },
         {"GL_NO_ERROR", "GL_INVALID_OPERATION", "GL_NO_ERROR"}},

        {"MatrixCallsBetweenBeginAndEndAreRefusedAndChangeNothing",
         [](Seen& seen) {
             glBegin(GL_QUADS);
             glMatrixMode(GL_PROJECTION);
             glTranslatef(0.5F, 0.0F, 0.0F);
             glRotatef(90.0F, 0.0F, 0.0F, 1.0F);
             glPushMatrix();
             glPopMatrix();
             glLoadIdentity();
             // Had this box taken effect, the square drawn after the block at 0.5 would land at
             // 0.5 / 2 * 2 - 1 = -0.5, and the pixel at the right would stay background.
             glOrtho(0.0, 2.0, -1.0, 1.0, -1.0, 1.0);
             glVertex3f(-0.2F, -0.2F, 0.0F);
             glVertex3f(0.2F, -0.2F, 0.0F);
             glVertex3f(0.2F, 0.2F, 0.0F);
             glVertex3f(-0.2F, 0.2F, 0.0F);
             glEnd();
             // Seven calls were refused, yet one error is held: the second read finds none.
             seen.error();
             seen.error();
             glTranslatef(0.5F, 0.0F, 0.0F);  // the modelview's, still selected
             square(0.0F, 0.0F);
             seen.pixel(centre, centre);
             seen.pixel(right, centre);
         },
         {"GL_INVALID_OPERATION", "GL_NO_ERROR", drawn, drawn}},

        {"SwitchesClearsTheViewportLightsAndFlushesBetweenBeginAndEndAreRefused",
         [](Seen& seen) {
             glBegin(GL_QUADS);
             // Were lighting turned on with light 0 off, the quad would have the scene's ambient
             // light alone, 0.2 * 0.2 = 0.04, which reads as 0 and not as drawn.
             glEnable(GL_LIGHTING);
             glClearColor(1.0F, 1.0F, 1.0F, 1.0F);
             glClear(GL_COLOR_BUFFER_BIT);
             // A viewport of one pixel would take the quad away from the centre, where it is
             // looked for below.
             glViewport(0, 0, 1, 1);
             glLightfv(GL_LIGHT0, GL_POSITION, directional);
             glFlush();
             glBegin(GL_QUADS);
             glVertex3f(-0.2F, -0.2F, 0.0F);
             glVertex3f(0.2F, -0.2F, 0.0F);
             glVertex3f(0.2F, 0.2F, 0.0F);
             glVertex3f(-0.2F, 0.2F, 0.0F);
             glEnd();
             seen.error();
             seen.pixel(centre, centre);
             // Black here shows that the clear to white was refused.
             seen.pixel(corner, corner);
         },
         {"GL_INVALID_OPERATION", drawn, background}},

        {"EndWithoutBeginIsAnInvalidOperation",
         [](Seen& seen) {
             glEnd();
             seen.error();
         },
         {"GL_INVALID_OPERATION"}},

        {"AnUnknownPrimitiveIsAnInvalidEnumAndBeginsNone",
         [](Seen& seen) {
             glBegin(unknown);
             seen.error();
             // The refused glBegin opened nothing, so this glEnd has no partner and is an error of
             // its own.
             glEnd();
             seen.error();
         },
         {"GL_INVALID_ENUM", "GL_INVALID_OPERATION"}},

        {"AClearOfABufferGlHasNoneOfIsAnInvalidValueAndClearsNothing",
         [](Seen& seen) {
             square(0.0F, 0.0F);
             // One unknown bit refuses the whole call: the colour buffer is not cleared either,
             // although its bit is valid, and the square stays.
             glClear(GL_COLOR_BUFFER_BIT | 0x8000U);
             seen.error();
             seen.pixel(centre, centre);
         },
         {"GL_INVALID_VALUE", drawn}},

        {"MaterialParametersOfUnknownNamesAreInvalidEnumsAndOutOfRangeInvalidValues",
         [](Seen& seen) {
             glMaterialfv(unknown, GL_DIFFUSE, anyColour);
             seen.error();
             glMaterialfv(GL_FRONT, unknown, anyColour);
             seen.error();
             // Shininess runs from 0 to 128 with both ends allowed, so 129 and -1 are refused and
             // 128 below is taken.
             const GLfloat tooShiny[] = {129.0F};
             glMaterialfv(GL_FRONT, GL_SHININESS, tooShiny);
             seen.error();
             const GLfloat belowNothing[] = {-1.0F};
             glMaterialfv(GL_FRONT, GL_SHININESS, belowNothing);
             seen.error();
             const GLfloat shiniest[] = {128.0F};
             glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, shiniest);
             glMaterialfv(GL_BACK, GL_DIFFUSE, anyColour);
             // One read covers both calls above, since an error from either would still be held.
             seen.error();
         },
         {"GL_INVALID_ENUM", "GL_INVALID_ENUM", "GL_INVALID_VALUE", "GL_INVALID_VALUE",
          "GL_NO_ERROR"}},

        {"LightParametersOfUnknownNamesAreInvalidEnumsAndOutOfRangeInvalidValues",
         [](Seen& seen) {
             constexpr GLenum lightCount = 8;
             // Lights are numbered from GL_LIGHT0, so adding 8 names the first one past light 7.
             glLightfv(GL_LIGHT0 + lightCount, GL_DIFFUSE, anyColour);
             seen.error();
             glLightfv(GL_LIGHT0, unknown, anyColour);
             seen.error();
             const GLfloat tooFocused[] = {129.0F};
             // Light 1 is never turned on in these cases, so the values it is left with do not
             // reach any picture.
             glLightfv(GL_LIGHT1, GL_SPOT_EXPONENT, tooFocused);
             seen.error();
             const GLfloat tooWide[] = {91.0F};
             glLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, tooWide);
             seen.error();
             // A cutoff is 0 to 90 degrees, or exactly 180 for a light with no cone; 91 above
             // falls between the two and is refused.
             const GLfloat noCone[] = {180.0F};
             glLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, noCone);
             const GLfloat cone[] = {45.0F};
             glLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, cone);
             seen.error();
             const GLfloat growing[] = {-1.0F};
             glLightfv(GL_LIGHT1, GL_LINEAR_ATTENUATION, growing);
             seen.error();
         },
         {"GL_INVALID_ENUM", "GL_INVALID_ENUM", "GL_INVALID_VALUE", "GL_INVALID_VALUE",
          "GL_NO_ERROR", "GL_INVALID_VALUE"}},

        {"TheFirstErrorIsKeptUntilAskedForAndTheOnesAfterItAreLost",
         [](Seen& seen) {
             glEnable(unknown);
             // This and the pop below fail in ways of their own, but the unknown capability came
             // first and is the one reported.
             glViewport(0, 0, -1, -1);
             glPopMatrix();
             seen.error();
             seen.error();
         },
         {"GL_INVALID_ENUM", "GL_NO_ERROR"}},

        {"TheCallsOfTheViewersFrameLeaveNoError",
         [](Seen& seen) {
             // Nothing is read until the end: the first error raised anywhere in the sequence is
             // held and shows in the one check.
             const GLfloat colour[] = {0.5F, 0.2F, 0.6F, 1.0F};
             const GLfloat normal[] = {0.0F, 0.0F, 1.0F};
             glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
             glLightfv(GL_LIGHT0, GL_POSITION, directional);
             glEnable(GL_LIGHT0);
             glColor4fv(colour);
             glEnable(GL_DEPTH_TEST);
             glEnable(GL_NORMALIZE);
             glMatrixMode(GL_PROJECTION);
             glLoadIdentity();
             glOrtho(-4.5, 4.5, -4.5, 4.5, -10.0, 10.0);
             glMatrixMode(GL_MODELVIEW);
             glLoadIdentity();
             glEnable(GL_LIGHTING);
             glClearColor(0.8F, 0.8F, 0.8F, 1.0F);
             glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
             glPushMatrix();
             glRotatef(30.0F, 1.0F, 0.0F, 0.0F);
             glTranslatef(0.0F, 0.0F, -1.5F);
             glBegin(GL_QUAD_STRIP);
             // Three pairs of vertices make two quads side by side, each sharing an edge with the
             // next.
             for (int i = 0; i <= 2; ++i) {
                 glNormal3f(0.0F, 1.0F, 0.0F);
                 glTexCoord2f(0.0F, 0.0F);
                 glVertex3f(static_cast<float>(i), 0.0F, 0.0F);
                 glVertex3f(static_cast<float>(i), 1.0F, 0.0F);
             }
             glEnd();
             glBegin(GL_QUADS);
             glNormal3fv(normal);
             glVertex3f(0.0F, 0.0F, 0.5F);
             glVertex3f(1.0F, 0.0F, 0.5F);
             glVertex3f(1.0F, 1.0F, 0.5F);
             glVertex3f(0.0F, 1.0F, 0.5F);
             glEnd();
             glPopMatrix();
             glFlush();
             seen.error();
         },
         {"GL_NO_ERROR"}},

        {"TrianglesStripsFansQuadsQuadStripsAndPolygonsAreFilled",
         [](Seen& seen) {
             // Six shapes stand on a grid of three columns by two rows, one kind of primitive at
             // each place, so each pixel read below answers for a single kind.
             constexpr float h = 0.2F;
             glBegin(GL_TRIANGLES);
             glVertex3f(-0.5F - h, 0.5F - h, 0.0F);
             glVertex3f(-0.5F + h, 0.5F - h, 0.0F);
             glVertex3f(-0.5F, 0.5F + h, 0.0F);
             glEnd();
             glBegin(GL_TRIANGLE_STRIP);
             // The corners go in zigzag, bottom then top, so that the two triangles of the strip
             // fill the square between them.
             glVertex3f(-h, 0.5F - h, 0.0F);
             glVertex3f(h, 0.5F - h, 0.0F);
             glVertex3f(-h, 0.5F + h, 0.0F);
             glVertex3f(h, 0.5F + h, 0.0F);
             glEnd();
             glBegin(GL_TRIANGLE_FAN);
             glVertex3f(0.5F, 0.5F, 0.0F);
             glVertex3f(0.5F - h, 0.5F - h, 0.0F);
             glVertex3f(0.5F + h, 0.5F - h, 0.0F);
             glVertex3f(0.5F + h, 0.5F + h, 0.0F);
             glVertex3f(0.5F - h, 0.5F + h, 0.0F);
             // The fan's first outer corner is repeated to close it: without this the triangle on
             // its left side would be missing.
             glVertex3f(0.5F - h, 0.5F - h, 0.0F);
             glEnd();
             square(-0.5F, -0.5F);
             glBegin(GL_QUAD_STRIP);
             glVertex3f(-h, -0.5F - h, 0.0F);
             glVertex3f(-h, -0.5F + h, 0.0F);
             glVertex3f(0.0F, -0.5F - h, 0.0F);
             glVertex3f(0.0F, -0.5F + h, 0.0F);
             glVertex3f(h, -0.5F - h, 0.0F);
             glVertex3f(h, -0.5F + h, 0.0F);
             glEnd();
             glBegin(GL_POLYGON);
             glVertex3f(0.5F - h, -0.5F - h, 0.0F);
             glVertex3f(0.5F + h, -0.5F - h, 0.0F);
             glVertex3f(0.5F + h, -0.5F + h, 0.0F);
             // The polygon's peak is at -0.5 + 0.3 = -0.2, still well below the upper row, which
             // starts at 0.3.
             glVertex3f(0.5F, -0.5F + 1.5F * h, 0.0F);
             glVertex3f(0.5F - h, -0.5F + h, 0.0F);
             glEnd();
             for (const int y : {top, bottom}) {
                 for (const int x : {left, centre, right}) {
                     seen.pixel(x, y);
                 }
             }
             seen.error();
         },
         {drawn, drawn, drawn, drawn, drawn, drawn, "GL_NO_ERROR"}},

        {"VerticesThatMakeNoWholePrimitiveDrawNothing",
         [](Seen& seen) {
             constexpr float h = 0.2F;
             glBegin(GL_TRIANGLES);
             glVertex3f(-0.5F - h, 0.5F - h, 0.0F);
             glVertex3f(-0.5F + h, 0.5F - h, 0.0F);
             glVertex3f(-0.5F, 0.5F + h, 0.0F);
             // Five vertices make one triangle; the two left over are dropped, and so are the
             // three of the quads and the three of the strip below, all without an error.
             glVertex3f(0.5F - h, 0.5F - h, 0.0F);
             glVertex3f(0.5F + h, 0.5F - h, 0.0F);
             glEnd();
             glBegin(GL_QUADS);
             glVertex3f(-0.5F - h, -0.5F - h, 0.0F);
             glVertex3f(-0.5F + h, -0.5F - h, 0.0F);
             glVertex3f(-0.5F + h, -0.5F + h, 0.0F);
             glEnd();
             glBegin(GL_QUAD_STRIP);
             glVertex3f(0.5F - h, -0.5F - h, 0.0F);
             glVertex3f(0.5F - h, -0.5F + h, 0.0F);
             glVertex3f(0.5F + h, -0.5F - h, 0.0F);
             glEnd();
             seen.pixel(left, top);
             seen.pixel(right, top);
             seen.pixel(left, bottom);
             seen.pixel(right, bottom);
             seen.error();
         },
         {drawn, background, background, background, "GL_NO_ERROR"}},

        // More vertices than a batch of the page's layer holds: drawn whole all the same.
        {"PrimitivesOfThousandsOfVerticesAreDrawnWhole",
         [](Seen& seen) {
             constexpr int count = 5000;
             constexpr float turn = 6.28318530718F;
             constexpr float radius = 0.6F;
             square(0.75F, 0.75F);  // the fan is not the first in its batch
             glBegin(GL_TRIANGLE_FAN);
             glVertex3f(0.0F, 0.0F, 0.0F);
             // Runs to count itself, so the last vertex falls back on the first and closes the
             // disc: 5,001 round the edge and one in the middle.
             for (int i = 0; i <= count; ++i) {
                 const float angle = turn * static_cast<float>(i) / count;
                 glVertex3f(radius * std::cos(angle), radius * std::sin(angle), 0.0F);
             }
             glEnd();
             // Round the disc near its middle, its last quarter among them.
             for (const float angle : {0.0F, 0.25F, 0.5F, 0.75F, 0.875F}) {
                 // These points are 0.2 from the middle of a disc of radius 0.6. The one at 0.875
                 // of a turn would be background if the fan's last vertices were lost.
                 seen.pixel(at(0.2F * std::cos(turn * angle)), at(0.2F * std::sin(turn * angle)));
             }
             glBegin(GL_QUAD_STRIP);
             // 5,001 pairs, 10,002 vertices in all, make a band from -0.9 to 0.9 across.
             for (int i = 0; i <= count; ++i) {
                 const float x = -0.9F + 1.8F * static_cast<float>(i) / count;
                 glVertex3f(x, -0.85F, 0.0F);
                 glVertex3f(x, -0.75F, 0.0F);
             }
             glEnd();
             // Along the band, its far end too; not above it.
             seen.pixel(at(-0.85F), at(-0.8F));
             seen.pixel(at(0.85F), at(-0.8F));
             // Between the band, whose top is at -0.75, and the disc, whose lowest point is at
             // -0.6.
             seen.pixel(at(0.0F), at(-0.7F));
             seen.error();
         },
         {drawn, drawn, drawn, drawn, drawn, drawn, drawn, background, "GL_NO_ERROR"}},

        {"AVertexOutsideBeginAndEndDrawsNothingAndIsNoError",
         [](Seen& seen) {
             glVertex3f(0.0F, 0.0F, 0.0F);
             glVertex3f(1.0F, 0.0F, 0.0F);
             glVertex3f(0.0F, 1.0F, 0.0F);
             seen.error();
             // Just inside the triangle these three vertices would make if they were drawn.
             seen.pixel(centre + 2, centre + 2);
         },
         {"GL_NO_ERROR", background}},
        // Lit: the shade is the cosine of the normal with the light, of the normal as given, or
        // made unit length first where normalising is on.
        {"NormalisingMakesANormalUnitLengthBeforeItIsLit",
         [](Seen& seen) {
             // With no ambient colour the shade is the cosine alone, so the pixels read directly
             // as the normals' z.
             light(0.0F);
             glDisable(GL_NORMALIZE);
             glNormal3f(0.0F, 0.0F, 0.4F);
             square(-0.5F, 0.0F);
             glEnable(GL_NORMALIZE);
             // The length is 0.5, so made unit its z is 0.3 / 0.5 = 0.6. The same normal with
             // normalising off, below, gives 0.3.
             glNormal3f(0.0F, 0.4F, 0.3F);  // 0.6 of the light, made unit
             square(0.5F, 0.0F);
             glDisable(GL_NORMALIZE);
             glNormal3f(0.0F, 0.4F, 0.3F);
             square(0.0F, 0.5F);
             seen.pixel(left, centre);
             seen.pixel(right, centre);
             seen.pixel(centre, top);
             seen.error();
         },
         {"0.4 0.4 0.4", "0.6 0.6 0.6", "0.3 0.3 0.3", "GL_NO_ERROR"}},

        {"AFaceTurnedFromTheLightHasTheAmbientLightAloneAndOneTurnedPartlyTheCosine",
         [](Seen& seen) {
             // The scene's ambient light of 0.2 on an ambient colour of 1 adds 0.2 to every face.
             light(1.0F);
             glNormal3f(0.0F, 0.0F, -1.0F);
             square(-0.5F, 0.0F);
             // 0.2 and a cosine of 1 make 1.2, which is held at 1.
             glNormal3f(0.0F, 0.0F, 1.0F);
             square(0.5F, 0.0F);
             glNormal3f(0.0F, 0.8F, 0.6F);
             square(0.0F, 0.5F);
             // A cosine of -0.6 counts as 0 and takes nothing from the ambient 0.2; with +0.6
             // above, the sum is 0.8.
             glNormal3f(0.0F, 0.8F, -0.6F);
             square(0.0F, -0.5F);
             seen.pixel(left, centre);
             seen.pixel(right, centre);
             seen.pixel(centre, top);
             seen.pixel(centre, bottom);
             seen.error();
         },
         {"0.2 0.2 0.2", "1 1 1", "0.8 0.8 0.8", "0.2 0.2 0.2", "GL_NO_ERROR"}},

        {"LitTheMaterialsColoursAreTakenAndTheCurrentColourIsNot",
         [](Seen& seen) {
             light(0.0F);
             const GLfloat red[] = {1.0F, 0.0F, 0.0F, 1.0F};
             const GLfloat green[] = {0.0F, 1.0F, 0.0F, 1.0F};
             const GLfloat blue[] = {0.0F, 0.0F, 1.0F, 1.0F};
             glColor4fv(red);
             glMaterialfv(GL_FRONT, GL_DIFFUSE, green);
             glMaterialfv(GL_BACK, GL_DIFFUSE, red);  // lit with the front's, face either way
             // Emission is added whatever the light does: green from the diffuse colour and blue
             // from this make 0 1 1, with no red from the current colour.
             glMaterialfv(GL_FRONT, GL_EMISSION, blue);
             glNormal3f(0.0F, 0.0F, 1.0F);
             square(0.0F, 0.0F);
             seen.pixel(centre, centre);
             glDisable(GL_LIGHTING);
             // With lighting off the material no longer counts, and the square takes the red set
             // by glColor4fv.
             square(0.5F, 0.0F);
             seen.pixel(right, centre);
             seen.error();
         },
         {"0 1 1", "1 0 0", "GL_NO_ERROR"}},

        // Vertices drawn between a push and its pop are placed by the matrix pushed on, and the
        // ones after the pop by the one under it again.
        {"AfterAPopTheNextVerticesArePlacedByTheMatrixUnderIt",
         [](Seen& seen) {
             glPushMatrix();
             glTranslatef(0.5F, 0.0F, 0.0F);
             square(0.0F, 0.0F);
             glPopMatrix();
             square(0.0F, 0.5F);
             seen.pixel(right, centre);
             seen.pixel(centre, top);
             // The second square would be here if the pushed translation were still in use after
             // the pop.
             seen.pixel(right, top);
             seen.error();
         },
         {drawn, drawn, background, "GL_NO_ERROR"}},

        // GL takes these and draws them; the page's layer stops the program, naming the call.
        {"FogIsACapabilityGlTakesAndTheLayerDoesNotDraw",
         [](Seen& seen) {
             // 0xb60 in the message below is GL_FOG, the argument the layer refuses.
             glEnable(GL_FOG);
             seen.error();
             // startGlCallsCase does not turn fog off, so the case does it here for the ones that
             // follow.
             glDisable(GL_FOG);
         },
         {"GL_NO_ERROR"},
         "glEnable(..., 0xb60, ...) is not drawn by the page's OpenGL layer"},

        {"ALightAtAPointIsOneGlTakesAndTheLayerDoesNotDraw",
         [](Seen& seen) {
             // A last component of 1 makes this a point in space, where directional has 0; 0x1203
             // in the message is GL_POSITION.
             const GLfloat near[] = {0.0F, 0.0F, 1.0F, 1.0F};
             glLightfv(GL_LIGHT0, GL_POSITION, near);
             seen.error();
             glLightfv(GL_LIGHT0, GL_POSITION, directional);
         },
         {"GL_NO_ERROR"},
         "glLightfv(..., 0x1203, ...) is not drawn by the page's OpenGL layer"},
    };
    return cases;
}
