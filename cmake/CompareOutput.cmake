# Runs PROGRAM with ARGS (a ;-list) and compares OUTPUT with GOLDEN; fails on a non-zero exit or
# any difference. OUTPUT is the program's standard output, or with WRITES_OUTPUT a file the
# program writes itself (named in ARGS).
get_filename_component(output_folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_folder}")  # a fresh build tree has none yet
if(WRITES_OUTPUT)
  execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE result)
else()
  execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}" "${GOLDEN}" RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "${OUTPUT} differs from ${GOLDEN}")
endif()
