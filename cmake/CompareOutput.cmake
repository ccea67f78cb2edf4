# Runs PROGRAM with ARGS (a ;-list), writes its standard output to OUTPUT and compares it with
# GOLDEN; fails on a non-zero exit or any difference.
get_filename_component(output_folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_folder}")  # a fresh build tree has none yet
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}" "${GOLDEN}" RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "${OUTPUT} differs from ${GOLDEN}")
endif()
