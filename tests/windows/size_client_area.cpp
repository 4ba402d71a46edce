// A Windows program for the end-to-end cases under Wine: gives the window with the given title a
// client area of the given size through SetWindowPos, as a program that arranges windows can,
// below the smallest size a user could drag it to. Says the size the window then has.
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
    // Without WM_WINDOWPOSCHANGING, no smallest tracking size is applied to the new size.
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    RECT client{};
    GetClientRect(window, &client);
    std::printf("%ldx%ld\n", client.right, client.bottom);
    return client.right == width && client.bottom == height ? 0 : 1;
}
