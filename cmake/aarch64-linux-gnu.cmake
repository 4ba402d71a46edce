# Cross build for 64-bit ARM Linux (Raspberry Pi OS, Debian's arm64 port) with Debian's
# crossbuild-essential-arm64, on a system with arm64 added as a second architecture: the arm64
# libraries are found in their multiarch folder, /usr/lib/aarch64-linux-gnu, beside the headers
# that both architectures share; programs run on the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(arm64_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${arm64_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${arm64_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${arm64_triplet})
# Without it, pkg-config would hand out the build machine's own .pc files.
set(PKG_CONFIG_EXECUTABLE ${arm64_triplet}-pkg-config)
