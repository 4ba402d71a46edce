# The Debian package, made by CPack from the install rules (scripts/package.sh): what
# `cmake --install` puts under a prefix is what the package holds under /usr.
set(PACKAGE_MAINTAINER "cube-frame-viewer maintainers <maintainers@cube-frame-viewer.invalid>"
    CACHE STRING "Maintainer field of the Debian package: whoever publishes it")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# CPack names the build machine's architecture, with no warning: a cross build's package is for
# the architecture it was built for (aarch64-linux-gnu: arm64).
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies worked out from the libraries the program links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive viewer of a lit cube frame in an OpenGL window")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "cube-frame-viewer opens one window and shows a fixed model: a cube-shaped
frame of twelve cylindrical rods with a solid block on each corner, lit
from the viewer's side. Dragging with the left mouse button turns it,
Enter switches lighting off and on, Escape quits.

The window keeps the model's proportions when resized, and the program
draws only when something has changed. It is written on freeglut,
fixed-function OpenGL and GLU.")
include(CPack)
