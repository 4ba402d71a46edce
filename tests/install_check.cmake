# Installs the build into a fresh prefix and checks that the tree holds the program, executable,
# its section 1 man page, compressed, and the licence and change log in its documentation
# directory. Run by ctest with -DBUILD_DIR=... -DPREFIX=...
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(program "${PREFIX}/bin/cube-frame-viewer")
set(manual "${PREFIX}/share/man/man1/cube-frame-viewer.1.gz")
set(docs "${PREFIX}/share/doc/cube-frame-viewer")
foreach(path "${program}" "${manual}" "${docs}/copyright" "${docs}/changelog.gz")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

execute_process(COMMAND test -x "${program}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installed but not executable: ${program}")
endif()

execute_process(COMMAND gzip -dc "${manual}" OUTPUT_VARIABLE page RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the man page does not decompress: ${result}")
endif()
if(NOT page MATCHES "^\\.TH CUBE-FRAME-VIEWER 1 ")
  message(FATAL_ERROR "not a section 1 man page")
endif()
foreach(section NAME SYNOPSIS DESCRIPTION CONTROLS "STANDARD OUTPUT" "EXIT STATUS")
  if(NOT page MATCHES "\n\\.SH ${section}\n")
    message(FATAL_ERROR "the man page has no ${section} section")
  endif()
endforeach()
message(STATUS "installed ${program} and ${manual}")
