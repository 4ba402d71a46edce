// A pointer and a keyboard of the compositor's seat, as a user's devices are, held for as long as
// this runs: the end-to-end cases under a Wayland compositor send their input through it, by the
// wlroots virtual pointer and keyboard (sway) or by KWin's fake input. Reads one command a line
// and answers "ok" once the compositor has handled it:
//   move X Y          the pointer to (X, Y) of the layout
//   button CODE 0|1   a button (Linux's BTN_* code) released or pressed
//   key CODE 0|1      a key (Linux's KEY_* code) released or pressed, on a US keyboard
//   unplug 0 0        the pointer taken away, with whatever it holds, and another plugged in
// Usage: wayland-input WIDTH HEIGHT   (the layout's size)
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include "fake-input-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

// Filled by announced() during main's first roundtrip, then read to pick one of two routes. Fake
// input, once bound, takes every command; without it the seat and both managers must be there. A
// null member means the compositor did not offer that global. fakeName is kept so that unplug can
// bind the same global again.
struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    org_kde_kwin_fake_input* fake = nullptr;
    uint32_t fakeName = 0;
};

// Fake input's first version with absolute motion, keys, and an end of its own (its device taken
// away).
constexpr uint32_t fakeInputVersion = 5;

// Called for each global while a roundtrip dispatches events. Fake input older than
// fakeInputVersion is passed over, which leaves fake null and sends main down the wlroots route.
void announced(void* data, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t version)
{
    auto* globals = static_cast<Globals*>(data);
    // Only the first seat is bound; a second one fails the null test, matches no other branch and
    // is ignored.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
               version >= fakeInputVersion) {
        globals->fake = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, fakeInputVersion));
        globals->fakeName = name;
    }
}

// Does nothing, but must exist: libwayland calls through the listener's table, and a null entry
// would end the program.
void withdrawn(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

const wl_registry_listener registryListener = {announced, withdrawn};

// Milliseconds, as the protocols' timestamps are.
uint32_t now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Seconds and nanoseconds joined: 12 s and 345678901 ns give 12345. The cast wraps around
    // after about 49.7 days of uptime.
    return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// A US keyboard's keymap, in a file the compositor can map.
bool uploadKeymap(zwp_virtual_keyboard_v1* keyboard)
{
    // Each stage runs only if the one before it succeeded, so a failure leaves null pointers that
    // the unref calls below accept, and the function returns false.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap =
        context != nullptr ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                           : nullptr;
    char* text =
        keymap != nullptr ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    bool uploaded = false;
    if (text != nullptr) {
        // The terminating null is part of the size written and announced.
        const size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("keymap", MFD_CLOEXEC);
        // A short write counts as a failure, so that a truncated keymap is not announced.
        if (fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size)) {
            // libwayland duplicates the descriptor when it queues the request, so ours can be
            // closed straight away.
            zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                           static_cast<uint32_t>(size));
            uploaded = true;
        }
        if (fd >= 0) {
            close(fd);
        }
        // The string from xkb_keymap_get_as_string belongs to the caller.
        std::free(text);
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return uploaded;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    // The extents against which the wlroots route sends absolute positions; the fake input route
    // does not use them.
    const auto width = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const auto height = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    // A null name means the display is taken from the environment, as WAYLAND_DISPLAY gives it.
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no Wayland compositor to connect to\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    // Globals arrive as events, so they can be read only after this roundtrip has dispatched them.
    wl_display_roundtrip(display);
    const bool fake = globals.fake != nullptr;
    if (!fake &&
        (globals.seat == nullptr || globals.pointers == nullptr || globals.keyboards == nullptr)) {
        std::fprintf(stderr, "the compositor offers neither a seat with a virtual pointer and "
                             "keyboard nor fake input\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
    // Captures globals by reference, so that after an unplug it authenticates the newly bound
    // object.
    const auto authenticate = [&globals] {
        org_kde_kwin_fake_input_authenticate(globals.fake, "cube-frame-viewer tests",
                                             "the end-to-end cases' input");
    };
    if (fake) {
        authenticate();
    } else {
        pointer =
            zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
        keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboards,
                                                                           globals.seat);
        // The keymap has to come before any key: the protocol makes a key without one an error.
        if (!uploadKeymap(keyboard)) {
            std::fprintf(stderr, "no keymap for the virtual keyboard\n");
            return 1;
        }
    }
    // Has the compositor handle the setup requests before "ready" invites the first command.
    wl_display_roundtrip(display);
    std::cout << "ready\n" << std::flush;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string verb;
        uint32_t a = 0;
        uint32_t b = 0;
        // All three words are required, which is why unplug carries two zeros; "unplug" alone
        // fails here and is answered with an error.
        words >> verb >> a >> b;
        if (words.fail()) {
            std::cout << "error: " << line << "\n" << std::flush;
            continue;
        }
        // The fake input branches come first. On that route pointer and keyboard stay null, so an
        // unknown verb falls through to the error at the end.
        if (fake && verb == "move") {
            // Coordinates travel as 24.8 fixed point: 100 is sent as 25600.
            org_kde_kwin_fake_input_pointer_motion_absolute(globals.fake,
                                                            wl_fixed_from_int(static_cast<int>(a)),
                                                            wl_fixed_from_int(static_cast<int>(b)));
        } else if (fake && verb == "button") {
            org_kde_kwin_fake_input_button(globals.fake, a, b);
        } else if (fake && verb == "key") {
            org_kde_kwin_fake_input_keyboard_key(globals.fake, a, b);
        } else if (fake && verb == "unplug") {
            org_kde_kwin_fake_input_destroy(globals.fake);
            // The removal is handled before the replacement is bound, so the two devices do not
            // overlap.
            wl_display_roundtrip(display);
            globals.fake = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
                registry, globals.fakeName, &org_kde_kwin_fake_input_interface, fakeInputVersion));
            authenticate();
        } else if (verb == "move" && pointer != nullptr) {
            // The position is a fraction of the extents: 400 with a width of 800 is halfway
            // across.
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), a, b, width, height);
            // A frame closes a group of pointer events; here each command forms its own group.
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (verb == "button" && pointer != nullptr) {
            zwlr_virtual_pointer_v1_button(pointer, now(), a, b);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (verb == "unplug" && pointer != nullptr) {
            zwlr_virtual_pointer_v1_destroy(pointer);
            wl_display_roundtrip(display);
            // Only the pointer is replaced; the keyboard keeps its keymap and any keys held.
            pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers,
                                                                             globals.seat);
        } else if (verb == "key" && keyboard != nullptr) {
            zwp_virtual_keyboard_v1_key(keyboard, now(), a, b);
        } else {
            std::cout << "error: " << line << "\n" << std::flush;
            // Skips the roundtrip and the "ok", so that a line gets a single answer.
            continue;
        }
        // Sends the queued request and waits for the compositor's reply to a sync placed after it,
        // so "ok" means the input was processed. A negative result means the connection has
        // failed.
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "the compositor went away\n");
            return 1;
        }
        std::cout << "ok\n" << std::flush;
    }
    // Reached when standard input ends. Both pointers are null on the fake input route.
    if (keyboard != nullptr) {
        zwp_virtual_keyboard_v1_destroy(keyboard);
    }
    if (pointer != nullptr) {
        zwlr_virtual_pointer_v1_destroy(pointer);
    }
    wl_display_disconnect(display);
    return 0;
}
