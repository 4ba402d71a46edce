# Checks the Windows release archive as whoever unpacks it sees it: exactly the program, the
# README and the two licences, the text files as Windows text (CR LF), and a README about the
# program itself, not about building it. Usage:
#   cmake -DARCHIVE=dist/cube-frame-viewer-...-windows-x86_64.zip -DROOT=DIR -P archive_check.cmake
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}")
file(ARCHIVE_EXTRACT INPUT "${ARCHIVE}" DESTINATION "${ROOT}")

file(GLOB_RECURSE unpacked RELATIVE "${ROOT}" "${ROOT}/*")
list(SORT unpacked)
set(expected LICENSE-freeglut.txt LICENSE.txt README.txt cube-frame-viewer.exe)
if(NOT unpacked STREQUAL expected)
  message(FATAL_ERROR "the archive holds ${unpacked}, not ${expected}")
endif()

# Each text file, and the words it must have.
set(README.txt "cube-frame-viewer\\.exe" "console" "double-click" "left mouse button" "Enter"
               "Escape" "Attention, erreur OpenGL 1281" "LICENSE\\.txt" "LICENSE-freeglut\\.txt")
set(LICENSE.txt "MIT License")
set(LICENSE-freeglut.txt "Freeglut Copyright")
foreach(text README.txt LICENSE.txt LICENSE-freeglut.txt)
  file(READ "${ROOT}/${text}" content HEX)
  # Every line feed after a carriage return, and the file ending in one.
  string(REGEX REPLACE "(..)" "\\1 " bytes "${content}")
  if(bytes MATCHES "(^|[^d] |[^0]d )0a " OR NOT bytes MATCHES "0d 0a $")
    message(FATAL_ERROR "${text} is not CR LF text throughout")
  endif()
  file(READ "${ROOT}/${text}" content)
  foreach(words IN LISTS ${text})
    if(NOT content MATCHES "${words}")
      message(FATAL_ERROR "${text} does not say \"${words}\"")
    endif()
  endforeach()
endforeach()
# Whoever unpacks the archive has none of the build's scripts or pictures.
file(READ "${ROOT}/README.txt" readme)
foreach(unshipped "scripts/" "\\.sh" "\\.png" "cmake")
  if(readme MATCHES "${unshipped}")
    message(FATAL_ERROR "README.txt speaks of ${unshipped}, which the archive does not hold")
  endif()
endforeach()
message(STATUS "archive holds ${expected}, CR LF text, and a README for its user")
