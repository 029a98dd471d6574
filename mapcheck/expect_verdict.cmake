# Runs the map checker on MAP and passes when it exits with status 1 and its
# output matches PATTERN.
execute_process(COMMAND ${CHECKER} ${MAP}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 1)
  message(FATAL_ERROR "expected exit status 1, got ${status}")
endif()
if(NOT out MATCHES "${PATTERN}")
  message(FATAL_ERROR "output does not name the fault: ${PATTERN}")
endif()
