// A Windows program for the end-to-end cases under Wine, about the window with the given title.
// With a size, it gives the window a client area of that size through SetWindowPos, as a program
// that arranges windows can (also below the smallest size a user could drag it to), and as the
// window's own frame does when a user drags it. Without one, it prints where Windows has the
// window's frame and its client area on the screen: "frame X Y client X Y", the one from the
// other as far apart as the frame's border and caption are in this Windows (Wine's own metrics).
// What the viewer then does is the cases' to see.
// Usage: client-area TITLE [WIDTH HEIGHT]
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: client-area TITLE [WIDTH HEIGHT]\n");
        return 2;
    }
    HWND window = FindWindowA(nullptr, argv[1]);
    if (window == nullptr) {
        std::fprintf(stderr, "no window titled %s\n", argv[1]);
        return 1;
    }
    if (argc == 2) {
        RECT frame{};
        POINT client{0, 0};
        if (!GetWindowRect(window, &frame) || !ClientToScreen(window, &client)) {
            std::fprintf(stderr, "no place for the window: error %lu\n", GetLastError());
            return 1;
        }
        std::printf("frame %ld %ld client %ld %ld\n", frame.left, frame.top, client.x, client.y);
        return 0;
    }
    const LONG width = std::atol(argv[2]);
    const LONG height = std::atol(argv[3]);
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    // Without WM_WINDOWPOSCHANGING, no smallest tracking size is applied to the new size. The size
    // is not read back: once the X server reports it, Wine may already have given the window its
    // smallest size again, before or after a read here, as the machine's load has it.
    if (!SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING)) {
        std::fprintf(stderr, "SetWindowPos failed: error %lu\n", GetLastError());
        return 1;
    }
    return 0;
}
