// The end-to-end binary's entry: GoogleTest's flags first, then the desktop and the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "desktop.h"
#include "target.h"

// Fills the shared Target from the command line before any case can read it. InitGoogleTest goes
// first because it takes its own flags out of argv; what is left up to "--" is options, and the
// rest is the viewer's command. Bad usage returns 2.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    e2e::Target& chosen = e2e::chosenTarget();
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--desktop") == 0 && i + 1 < argc) {
            chosen.desktop = argv[++i];
        } else if (std::strcmp(argv[i], "--windows") == 0) {
            chosen.windows = true;
        } else if (std::strcmp(argv[i], "--emulated") == 0) {
            chosen.emulated = true;
        } else if (std::strcmp(argv[i], "--client-area") == 0 && i + 1 < argc) {
            chosen.clientArea = argv[++i];
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    // Steps over "--"; without one, i is already argc and the command stays empty.
    for (++i; i < argc; ++i) {
        chosen.command.emplace_back(argv[i]);
    }
    // Listing the cases needs no target.
    if ((chosen.command.empty() || chosen.windows == chosen.clientArea.empty()) &&
        !GTEST_FLAG_GET(list_tests)) {
        // --windows and --client-area go together: either one alone makes the comparison above
        // true.
        std::fprintf(stderr,
                     "usage: %s [GoogleTest flags] [--desktop NAME] [--windows --client-area EXE "
                     "| --emulated] -- COMMAND [ARGS...]\n",
                     argv[0]);
        return 2;
    }
    // Applies even when only listing cases.
    if (std::find(e2e::desktops.begin(), e2e::desktops.end(), chosen.desktop) ==
        e2e::desktops.end()) {
        std::fprintf(stderr, "no desktop named %s\n", chosen.desktop.c_str());
        return 2;
    }
    return RUN_ALL_TESTS();
}
