# Runs PROGRAM with ARGS (a ;-list), which writes its frames into FOLDER, and compares the frames
# named in FRAMES (a ;-list of file names) with the goldens of GOLDENS (a ;-list, in the same
# order); fails on a non-zero exit, a missing frame or any difference. The frames named in WRITTEN
# (a ;-list) need only exist.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${result}")
endif()
foreach(frame IN LISTS WRITTEN)
  if(NOT EXISTS "${FOLDER}/${frame}")
    message(FATAL_ERROR "${FOLDER}/${frame} was not written")
  endif()
endforeach()
foreach(frame golden IN ZIP_LISTS FRAMES GOLDENS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${FOLDER}/${frame}" "${golden}" RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${FOLDER}/${frame} differs from ${golden}")
  endif()
endforeach()
