# The Linux build beside its desktop layer (cmake/desktop.cmake): the map
# checker, which is a program players install, the installed files, and the
# tests and benchmarks, built only when asked for, and only then needing
# their packages.
enable_testing()
add_subdirectory(mapcheck)
# The board's server is no part of the game: built with the tests (its
# cases need it) or when asked for, so that the game needs none of its packages.
option(DOTWICK_BOARD "Build the score board's server (needs cpp-httplib, SQLite, OpenSSL)" ${BUILD_TESTING})
if(DOTWICK_BOARD)
  add_subdirectory(board)
endif()
include(cmake/install.cmake)
if(BUILD_TESTING)
  add_subdirectory(tests)
  add_subdirectory(bench)
elseif(DOTWICK_FUZZ)
  add_subdirectory(tests/fuzz)
endif()
