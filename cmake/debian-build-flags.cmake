# The flags Debian builds its packages with, asked of dpkg-buildflags on the release the build
# runs on, with every hardening feature that release has (stack protector, stack-clash and
# control-flow protection where it has them, fortify, RELRO, immediate binding; PIE is the
# compilers' own default). A cross build asks for the architecture it builds for. Where there is
# no dpkg (not Debian), the build goes on with the compiler's own defaults, and says so:
# dpkg-buildflags asks the dpkg on the PATH for the architecture, so it is no use without it.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
find_program(DPKG dpkg NO_DEFAULT_PATH PATHS ENV PATH)
if(NOT DPKG_BUILDFLAGS OR NOT DPKG OR NOT EXISTS /var/lib/dpkg/status)
  message(STATUS "Debian's build flags: no dpkg here, so the compiler's own defaults")
  return()
endif()
set(buildflags_environment DEB_BUILD_MAINT_OPTIONS=hardening=+all)
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE host_architecture OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND buildflags_environment DEB_HOST_ARCH=${host_architecture})
endif()
# Run from the top of the sources, as a package's build is: the file prefix it maps is theirs.
function(debian_build_flags name out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${buildflags_environment}
                          ${DPKG_BUILDFLAGS} --get ${name}
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE flags
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()
debian_build_flags(CPPFLAGS cppflags)
debian_build_flags(CXXFLAGS cxxflags)
debian_build_flags(CFLAGS cflags)
debian_build_flags(LDFLAGS ldflags)
string(PREPEND CMAKE_CXX_FLAGS "${cppflags} ${cxxflags} ")
string(PREPEND CMAKE_C_FLAGS "${cppflags} ${cflags} ")
string(PREPEND CMAKE_EXE_LINKER_FLAGS "${ldflags} ")
message(STATUS "Debian's build flags: ${cppflags} ${cxxflags}; linked with ${ldflags}")
