# A distribution's compiler and linker flags, as a Debian package build gets
# them: dpkg-buildflags with DEB_BUILD_MAINT_OPTIONS=hardening=+all. Used as
# the tool-chain file of the "normal" preset. CMake reads CXXFLAGS and
# LDFLAGS but not CPPFLAGS: they go before CXXFLAGS, as a package build
# hands them over.
find_program(DOTWICK_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
      ${DOTWICK_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE dotwick_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status})")
  endif()
endforeach()
set(CMAKE_CXX_FLAGS_INIT "${dotwick_CPPFLAGS} ${dotwick_CXXFLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${dotwick_LDFLAGS}")
