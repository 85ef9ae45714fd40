# With TESSARO_DEBIAN_BUILD_FLAGS (the package preset turns it on), every
# program is compiled and linked with the flags Debian builds its own
# packages with, as dpkg-buildflags gives them with all hardening on: the
# stack protector, _FORTIFY_SOURCE's checked string and memory functions,
# format string checks, and a relocation table made read-only and bound at
# start (RELRO, BIND_NOW). The paths of the checkout are mapped to "." in
# what the compiler writes.
#
# They go into CMAKE_CXX_FLAGS, which comes before the build type's flags,
# so its -O3 still decides the optimisation. None of them touches floating
# point, and the floating-point flags of tessaro_options (-ffp-contract=off,
# no fast-math) come after them all: the pictures are the same as any other
# build's.
if(NOT TESSARO_DEBIAN_BUILD_FLAGS)
  return()
endif()
find_program(TESSARO_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TESSARO_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "TESSARO_DEBIAN_BUILD_FLAGS needs dpkg-buildflags (Debian's dpkg-dev)")
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  # Run in the checkout, whose path the file-prefix map then names.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
      ${TESSARO_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE _debian_${kind}
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${_debian_CPPFLAGS} ${_debian_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${_debian_LDFLAGS}")
message(STATUS "Debian's build flags: ${_debian_CPPFLAGS} ${_debian_CXXFLAGS}; linking: ${_debian_LDFLAGS}")
