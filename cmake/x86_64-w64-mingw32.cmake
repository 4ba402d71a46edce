# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (the POSIX-threads variant).
# Libraries and headers come from the mingw-w64 tree and from any root added to
# CMAKE_FIND_ROOT_PATH (the Windows build of freeglut); programs run on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
# Without it, pkg-config would hand out the build machine's own .pc files (its glut.pc).
set(PKG_CONFIG_EXECUTABLE ${mingw_triplet}-pkg-config)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
