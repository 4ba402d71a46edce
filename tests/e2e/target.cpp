// The end-to-end binary's entry: GoogleTest's flags first, then the target to start.
// GoogleTest before the X11 headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "target.h"

namespace e2e {
namespace {
Target chosen;
}  // namespace

const Target& target()
{
    return chosen;
}

}  // namespace e2e

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--windows") == 0) {
            e2e::chosen.windows = true;
        } else if (std::strcmp(argv[i], "--emulated") == 0) {
            e2e::chosen.emulated = true;
        } else if (std::strcmp(argv[i], "--client-area") == 0 && i + 1 < argc) {
            e2e::chosen.clientArea = argv[++i];
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    for (++i; i < argc; ++i) {
        e2e::chosen.command.emplace_back(argv[i]);
    }
    // Listing the cases needs no target.
    if ((e2e::chosen.command.empty() || e2e::chosen.windows == e2e::chosen.clientArea.empty()) &&
        !GTEST_FLAG_GET(list_tests)) {
        std::fprintf(stderr,
                     "usage: %s [GoogleTest flags] [--windows --client-area EXE | --emulated] -- "
                     "COMMAND [ARGS...]\n",
                     argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
