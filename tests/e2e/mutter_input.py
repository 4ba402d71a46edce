#!/usr/bin/env python3
# A pointer and a keyboard of mutter's seat, through its remote desktop interface on the session
# bus, held for as long as this runs: the end-to-end cases under mutter send their input through
# it. It reads the same commands as wayland-input, one a line, and answers "ok" once mutter has
# taken each:
#   move X Y          the pointer to (X, Y) of the output
#   button CODE 0|1   a button (Linux's BTN_* code) released or pressed
#   key CODE 0|1      a key (Linux's KEY_* code) released or pressed
#   unplug 0 0        the session's devices taken away, with whatever they hold, and new ones
# Usage: mutter_input.py WIDTH HEIGHT   (the output's size)
import sys
import time

import dbus

SERVICE = "org.gnome.Mutter.RemoteDesktop"
KEY_LEFTSHIFT = 42


def main():
    if len(sys.argv) != 3:
        print(f"usage: {sys.argv[0]} WIDTH HEIGHT", file=sys.stderr)
        return 2
    width, height = int(sys.argv[1]), int(sys.argv[2])
    bus = dbus.SessionBus()
    # mutter takes its name on the bus as it comes up, which on a busy machine can be after it has
    # started the session's programs: until then the bus knows no such name.
    deadline = time.monotonic() + 30
    while not bus.name_has_owner(SERVICE):
        if time.monotonic() > deadline:
            print(f"{SERVICE} is not on the session bus after 30 s", file=sys.stderr)
            return 1
        time.sleep(0.05)
    desktop = bus.get_object(SERVICE, "/org/gnome/Mutter/RemoteDesktop")

    def start():
        path = desktop.CreateSession(dbus_interface=SERVICE)
        session = dbus.Interface(bus.get_object(SERVICE, path), SERVICE + ".Session")
        session.Start()
        # The first key of a new session is lost; a Shift costs nothing.
        session.NotifyKeyboardKeycode(KEY_LEFTSHIFT, True)
        session.NotifyKeyboardKeycode(KEY_LEFTSHIFT, False)
        return session

    session = start()
    # Motion to a place on the output needs a screen cast stream; motion by a distance does not.
    # Pushed far past the top left corner, the pointer is at (0, 0), and then where it is moved.
    session.NotifyPointerMotionRelative(float(-2 * width), float(-2 * height))
    at = [0, 0]
    print("ready", flush=True)

    for line in sys.stdin:
        words = line.split()
        try:
            verb, a, b = words[0], int(words[1]), int(words[2])
        except (IndexError, ValueError):
            print("error: " + line.strip(), flush=True)
            continue
        if verb == "move":
            session.NotifyPointerMotionRelative(float(a - at[0]), float(b - at[1]))
            at = [a, b]
        elif verb == "button":
            session.NotifyPointerButton(a, bool(b))
        elif verb == "key":
            session.NotifyKeyboardKeycode(a, bool(b))
        elif verb == "unplug":
            # The pointer stays where it was: its place is the seat's.
            session.Stop()
            session = start()
        else:
            print("error: " + line.strip(), flush=True)
            continue
        print("ok", flush=True)
    session.Stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
