# Installs the build into a fresh prefix and checks that the tree holds the program, executable,
# and its section 1 man page. Run by ctest with -DBUILD_DIR=... -DPREFIX=...
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(program "${PREFIX}/bin/cube-frame-viewer")
set(manual "${PREFIX}/share/man/man1/cube-frame-viewer.1")
foreach(path "${program}" "${manual}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

execute_process(COMMAND test -x "${program}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installed but not executable: ${program}")
endif()

file(STRINGS "${manual}" header LIMIT_COUNT 1)
if(NOT header MATCHES "^\\.TH CUBE-FRAME-VIEWER 1 ")
  message(FATAL_ERROR "not a section 1 man page: ${header}")
endif()
foreach(section NAME SYNOPSIS DESCRIPTION CONTROLS "STANDARD OUTPUT" "EXIT STATUS")
  file(STRINGS "${manual}" found REGEX "^\\.SH ${section}$")
  if(NOT found)
    message(FATAL_ERROR "the man page has no ${section} section")
  endif()
endforeach()
message(STATUS "installed ${program} and ${manual}")
