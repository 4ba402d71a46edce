// A Windows program for the end-to-end cases under Wine: gives the window with the given title a
// client area of the given size through SetWindowPos, as a program that arranges windows can,
// below the smallest size a user could drag it to. What the viewer then does is the cases' to see.
// Usage: size-client-area TITLE WIDTH HEIGHT
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: size-client-area TITLE WIDTH HEIGHT\n");
        return 2;
    }
    HWND window = FindWindowA(nullptr, argv[1]);
    if (window == nullptr) {
        std::fprintf(stderr, "no window titled %s\n", argv[1]);
        return 1;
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
