// What every desktop shares: the keys the cases press, drags made of moves, and the desktop the
// test binary was started for.
#include "desktop.h"

#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <thread>

#include "target.h"

namespace e2e {

// Builds what no single windowing system owns out of the virtual calls that one supplies: a drag
// is only movePointer, press and release in a fixed order. The desktop itself is made once, from
// the name in target(), so main must have filled that in before a case first calls desktop().
const Key enterKey{"Return", XK_Return, KEY_ENTER};
const Key escapeKey{"Escape", XK_Escape, KEY_ESC};

// A table, laid out alike by every clang-format the releases have.
// clang-format off
#define E2E_KEY(name) Key{#name, XK_##name, KEY_##name}
// The headers spell letters differently, XK_a but KEY_A, so both cases are passed; digits and
// function keys need one name.
#define E2E_LETTER(lower, upper) Key{#lower, XK_##lower, KEY_##upper}
const std::vector<Key> otherKeys = {
    Key{"space", XK_space, KEY_SPACE}, Key{"Tab", XK_Tab, KEY_TAB},
    Key{"BackSpace", XK_BackSpace, KEY_BACKSPACE}, Key{"Delete", XK_Delete, KEY_DELETE},
    Key{"Left", XK_Left, KEY_LEFT}, Key{"Right", XK_Right, KEY_RIGHT}, Key{"Up", XK_Up, KEY_UP},
    Key{"Down", XK_Down, KEY_DOWN}, Key{"Home", XK_Home, KEY_HOME}, Key{"End", XK_End, KEY_END},
    E2E_LETTER(a, A), E2E_LETTER(b, B), E2E_LETTER(c, C), E2E_LETTER(d, D), E2E_LETTER(e, E),
    E2E_LETTER(f, F), E2E_LETTER(g, G), E2E_LETTER(h, H), E2E_LETTER(i, I), E2E_LETTER(j, J),
    E2E_LETTER(k, K), E2E_LETTER(l, L), E2E_LETTER(m, M), E2E_LETTER(n, N), E2E_LETTER(o, O),
    E2E_LETTER(p, P), E2E_LETTER(q, Q), E2E_LETTER(r, R), E2E_LETTER(s, S), E2E_LETTER(t, T),
    E2E_LETTER(u, U), E2E_LETTER(v, V), E2E_LETTER(w, W), E2E_LETTER(x, X), E2E_LETTER(y, Y),
    E2E_LETTER(z, Z),
    E2E_KEY(0), E2E_KEY(1), E2E_KEY(2), E2E_KEY(3), E2E_KEY(4), E2E_KEY(5), E2E_KEY(6),
    E2E_KEY(7), E2E_KEY(8), E2E_KEY(9),
    E2E_KEY(F1), E2E_KEY(F2), E2E_KEY(F3), E2E_KEY(F4), E2E_KEY(F5), E2E_KEY(F6), E2E_KEY(F7),
    E2E_KEY(F8), E2E_KEY(F9), E2E_KEY(F10), E2E_KEY(F11), E2E_KEY(F12)};
#undef E2E_KEY
#undef E2E_LETTER
// clang-format on

void Desktop::moveInSteps(int x0, int y0, int x1, int y1)
{
    // A 45-pixel move becomes 15 steps and takes at least 30 ms. The start point is not sent.
    constexpr int step = 3;
    for (const Pixel& at : stepsBetween(x0, y0, x1, y1, step)) {
        movePointer(at.x, at.y);
        std::this_thread::sleep_for(2ms);
    }
}

void Desktop::drag(Button button, int x0, int y0, int x1, int y1)
{
    // Without this detour the move to (x0, y0) might be the one that enters the window, or no
    // motion at all if the pointer already rests there.
    constexpr int inside = 2;
    movePointer(x0 + inside, y0);
    movePointer(x0, y0);
    press(button);
    moveInSteps(x0, y0, x1, y1);
    release(button);
}

const std::vector<std::string> desktops = {"x", "openbox", "sway", "mutter", "kwin"};

Desktop& desktop()
{
    // Dereferencing relies on main having refused names outside `desktops`, since makeDesktop may
    // give nullptr.
    static const std::unique_ptr<Desktop> chosen = makeDesktop(target().desktop);
    return *chosen;
}

std::unique_ptr<Desktop> makeDesktop(const std::string& name)
{
    if (auto x = makeXDesktop(name)) {
        return x;
    }
    return makeWaylandDesktop(name);
}

}  // namespace e2e
