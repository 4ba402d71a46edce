# Checks the Debian package: its control fields, the paths it installs, and its contents
# unpacked under ROOT for the end-to-end suite to run. Usage:
#   cmake -DPACKAGE=dist/cube-frame-viewer_..._ARCH.deb -DARCHITECTURE=amd64|arm64 -DROOT=DIR
#         -P tests/package_check.cmake
if(NOT ARCHITECTURE)
  message(FATAL_ERROR "name the package's architecture: -DARCHITECTURE=amd64 or arm64")
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

run(dpkg-deb --info "${PACKAGE}")
foreach(field "Package: cube-frame-viewer" "Version: [0-9]+\\.[0-9]+\\.[0-9]+"
        "Architecture: ${ARCHITECTURE}" "Maintainer: [^\n]+ <[^@\n]+@[^>\n]+>" "Section: graphics"
        "Depends: [^\n]*libglut3[^\n]*" "Depends: [^\n]*libglu1[^\n]*"
        "Description: [^\n]+\n  [^\n]+")
  if(NOT output MATCHES "\n ${field}")
    message(FATAL_ERROR "no field matching \"${field}\" in:\n${output}")
  endif()
endforeach()

run(dpkg-deb --contents "${PACKAGE}")
foreach(entry "-rwxr-xr-x root/root [^\n]* ./usr/bin/cube-frame-viewer\n"
        "-rw-r--r-- root/root [^\n]* ./usr/share/man/man1/cube-frame-viewer.1.gz\n"
        "-rw-r--r-- root/root [^\n]* ./usr/share/doc/cube-frame-viewer/copyright\n"
        "-rw-r--r-- root/root [^\n]* ./usr/share/doc/cube-frame-viewer/changelog.gz\n")
  if(NOT output MATCHES "${entry}")
    message(FATAL_ERROR "no entry matching \"${entry}\" in:\n${output}")
  endif()
endforeach()

file(REMOVE_RECURSE "${ROOT}")
run(dpkg-deb -x "${PACKAGE}" "${ROOT}")
file(READ "${ROOT}/usr/share/doc/cube-frame-viewer/copyright" copyright)
if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
   OR NOT copyright MATCHES "\nLicense: Expat\n")
  message(FATAL_ERROR "the copyright file is not machine-readable, or names no Expat licence")
endif()
run(gzip -dc "${ROOT}/usr/share/man/man1/cube-frame-viewer.1.gz")
if(NOT output MATCHES "^\\.TH CUBE-FRAME-VIEWER 1 ")
  message(FATAL_ERROR "the compressed man page is not a section 1 page")
endif()
message(STATUS "package fields and paths as expected; unpacked under ${ROOT}")
