# Reproducible builds: two copies of the tree, at different paths, built by
# the same commands, give the same bytes (tests/repro checks it).
# - The compilers write the source and build folders as "." and "build" in
#   debugging lines and __FILE__, so no path of the machine is kept.
# - SOURCE_DATE_EPOCH, from the environment or else the last commit's time,
#   stands for the clock: the Windows linker's time stamp and the zip's
#   member times.

# The build folder is named after the source one, which it may lie in: the
# compilers try the later, longer map first.
add_compile_options(
  $<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>
  $<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(DOTWICK_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  set(DOTWICK_SOURCE_DATE_EPOCH "")
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE DOTWICK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE dotwick_git_status ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE dotwick_git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT dotwick_git_status EQUAL 0)
      set(DOTWICK_SOURCE_DATE_EPOCH "")
    elseif(EXISTS ${dotwick_git_dir}/logs/HEAD)
      # a new commit configures the tree again, with its time
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dotwick_git_dir}/logs/HEAD)
    endif()
  endif()
  if(NOT DOTWICK_SOURCE_DATE_EPOCH AND WIN32)
    message(WARNING "SOURCE_DATE_EPOCH is not set and the source is no git clone: "
      "the Windows programs and zip carry the build's clock")
  endif()
endif()

# The Windows linker stamps each program with SOURCE_DATE_EPOCH rather than
# the clock (set before any target, which takes it when made).
if(WIN32 AND DOTWICK_SOURCE_DATE_EPOCH)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${DOTWICK_SOURCE_DATE_EPOCH})
endif()
