# Runs PROGRAM with ARGS (a ;-list), which writes OUTPUT, and compares OUTPUT with GOLDEN; fails
# on a non-zero exit or any difference.
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}" "${GOLDEN}" RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "${OUTPUT} differs from ${GOLDEN}")
endif()
