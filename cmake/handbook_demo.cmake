# Writes the demo farm the handbook's pictures are taken on (cmake -DCLI=... -DOUT=... -P).
execute_process(COMMAND ${CLI} demo ${OUT} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "krumenwart-cli demo: ${err}")
endif()
