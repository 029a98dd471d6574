# Runs the map checker on MAP and passes when it exits with STATUS and its
# output matches PATTERN; or on ARGS, its arguments apart by "|", when
# what it writes on stdout and then stderr matches.
if(DEFINED ARGS)
  string(REPLACE "|" ";" MAP "${ARGS}")
endif()
execute_process(COMMAND ${CHECKER} ${MAP}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "expected exit status ${STATUS}, got ${status}")
endif()
if(DEFINED ARGS)
  set(out "${out}${err}")
endif()
if(NOT out MATCHES "${PATTERN}")
  message(FATAL_ERROR "output does not match: ${PATTERN}")
endif()
