# The Linux build beside its desktop layer (cmake/desktop.cmake): the map
# checker, which is a program players install, the installed files, and the
# tests and benchmarks, built only when asked for, and only then needing
# their packages.
enable_testing()
add_subdirectory(mapcheck)
add_subdirectory(board)
include(cmake/install.cmake)
if(BUILD_TESTING)
  add_subdirectory(tests)
  add_subdirectory(bench)
elseif(DOTWICK_FUZZ)
  add_subdirectory(tests/fuzz)
endif()
