# End-to-end cases register themselves: pytest collects the case files at
# configure time (conftest.py's --ctest-groups) and each group of cases (a
# class, or a file's test functions) becomes one CTest entry, e2e_FILE.GROUP.
# A case file is found by its name (test_*.py); a file of no group, or one
# that does not import, stops the configure.
#
#   dotwick_e2e_cases(LABELS e2e [windows|web] FILES test_a.py ...
#                     [DIRECTORY dir]          # the files' folder: tests/e2e unless named
#                     [GROUP_ARGS arg ...]     # @GROUP@ becomes the group's name
#                     [TESTS_VAR var])         # the names of the entries made
#
# A group's declared e2e_seconds becomes its COST (the longest start first),
# its e2e_lock a RESOURCE_LOCK, its e2e_slots its PROCESSORS; one that says
# e2e_sanitized = False is not registered in a sanitized tree. Each entry runs
#   python3 -m pytest --build=CMAKE_BINARY_DIR GROUP_ARGS FILE::GROUP
# (options in their --name=value form: pytest reads a separate value that
# names a folder as a path to collect from)
# from the files' folder, on the settings the build wrote in e2e-rig.json.
set(DOTWICK_E2E_DIR ${CMAKE_CURRENT_LIST_DIR})
find_program(DOTWICK_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

function(dotwick_e2e_cases)
  cmake_parse_arguments(PARSE_ARGV 0 E2E "" "TESTS_VAR;DIRECTORY" "LABELS;FILES;GROUP_ARGS")
  if(NOT E2E_DIRECTORY)
    set(E2E_DIRECTORY ${DOTWICK_E2E_DIR})
  endif()
  set(pytest ${DOTWICK_PYTHON3} -B -m pytest)
  execute_process(COMMAND ${pytest} --collect-only -q --ctest-groups ${E2E_FILES}
    WORKING_DIRECTORY ${E2E_DIRECTORY}
    RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "pytest could not collect the end-to-end cases ${E2E_FILES} "
      "(python3-pytest and python3-xlib: bash tools/deps.sh test):\n${listing}${errors}")
  endif()
  list(TRANSFORM E2E_FILES PREPEND ${E2E_DIRECTORY}/ OUTPUT_VARIABLE paths)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${paths})

  string(REGEX MATCHALL "GROUP [^\n]+" groups "${listing}")
  set(files_seen)
  set(made)
  foreach(line ${groups})
    string(REPLACE " " ";" fields "${line}")
    list(GET fields 1 node)
    list(GET fields 2 seconds)
    list(GET fields 3 lock)
    list(GET fields 4 slots)
    list(GET fields 5 sanitized)
    string(REGEX REPLACE "::.*" "" file ${node})
    list(APPEND files_seen ${file})
    string(REGEX REPLACE "\\.py(::|$)" "." name ${node})
    string(REGEX REPLACE "\\.$" "" name ${name})  # a file of test functions: e2e_FILE
    string(REGEX REPLACE ".*\\." "" group ${name})
    if(DOTWICK_SANITIZE AND sanitized STREQUAL "no")
      continue()
    endif()
    string(REPLACE "@GROUP@" ${group} group_args "${E2E_GROUP_ARGS}")
    add_test(NAME e2e_${name}
      COMMAND ${pytest} --build=${CMAKE_BINARY_DIR} ${group_args} ${node}
      WORKING_DIRECTORY ${E2E_DIRECTORY})
    set_tests_properties(e2e_${name} PROPERTIES LABELS "${E2E_LABELS}" TIMEOUT 900
      PROCESSORS ${slots})
    list(APPEND made e2e_${name})
    if(seconds GREATER 0)
      set_tests_properties(e2e_${name} PROPERTIES COST ${seconds})
    endif()
    if(NOT lock STREQUAL "-")
      set_tests_properties(e2e_${name} PROPERTIES RESOURCE_LOCK ${lock})
    endif()
  endforeach()
  foreach(file ${E2E_FILES})
    if(NOT file IN_LIST files_seen)
      message(FATAL_ERROR "end-to-end file ${file} holds no case that pytest collects")
    endif()
  endforeach()
  if(E2E_TESTS_VAR)
    set(${E2E_TESTS_VAR} ${made} PARENT_SCOPE)
  endif()
endfunction()
