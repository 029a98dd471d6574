# Runs the map checker on the link file LINK with --unpack OUT and passes
# when it judges each map sound and writes each of NAMES with the bytes of
# the file of that name in DATA.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CHECKER} --link ${LINK} --unpack ${OUT}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "expected exit status 0, got ${status}")
endif()
foreach(name ${NAMES})
  if(NOT out MATCHES "(^|\n)${name}: sound\n")
    message(FATAL_ERROR "${name} is not judged sound")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name} ${DATA}/${name}
    RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${OUT}/${name} differs from ${DATA}/${name}")
  endif()
endforeach()
