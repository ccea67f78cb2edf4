# Runs PROGRAM with ARGS (a ;-list) and checks its exit code against EXIT and that its standard
# output and error together contain TEXT. With TABLE and FOLDER, the program runs from a copy
# in FOLDER with TABLE as its data\btRoom.dat beside it.
if(TABLE)
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}/data")
  file(COPY "${PROGRAM}" DESTINATION "${FOLDER}")
  file(COPY_FILE "${TABLE}" "${FOLDER}/data/btRoom.dat")
  get_filename_component(program_name "${PROGRAM}" NAME)
  set(PROGRAM "${FOLDER}/${program_name}")
endif()
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result
                TIMEOUT 60)
if(NOT result STREQUAL "${EXIT}")
  message(FATAL_ERROR "${PROGRAM} exited with ${result}, not ${EXIT}:\n${out}${err}")
endif()
string(FIND "${out}${err}" "${TEXT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "\"${TEXT}\" is not in the output of ${PROGRAM}:\n${out}${err}")
endif()
