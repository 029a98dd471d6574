# Read by CPack twice. As it starts (its project configuration file): sets
# SOURCE_DATE_EPOCH, when the build has one, for its strip and its zip.
# Once it has made the players' zip (its post-build script): writes it again
# from the same staged folder with the members in name order (CPack takes
# them in the file system's order), every time SOURCE_DATE_EPOCH, so that the
# same programs always give the same zip. A zip member's date is a local
# time (its DOS field), so the zip is written in UTC: the builder's time zone
# changes no byte.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_DOTWICK_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_DOTWICK_SOURCE_DATE_EPOCH})
endif()
if(NOT CPACK_PACKAGE_FILES)
  return()  # the start: nothing made yet
endif()
get_filename_component(staged_top ${CPACK_TEMPORARY_DIRECTORY} NAME)
get_filename_component(staged_parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE ${staged_parent}
  ${CPACK_TEMPORARY_DIRECTORY}/*)
if(NOT members)
  message(FATAL_ERROR "nothing staged in ${CPACK_TEMPORARY_DIRECTORY} for the zip")
endif()
list(SORT members)
foreach(zip ${CPACK_PACKAGE_FILES})
  file(REMOVE ${zip})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0
      ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip -- ${members}
    WORKING_DIRECTORY ${staged_parent} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "writing ${zip} in name order failed (${status})")
  endif()
endforeach()
