# Checks that no test file declares a using-directive at file scope. The test programs compile
# in unity batches: a directive at file scope (an anonymous namespace included) reaches every
# file after it in the batch, so names that were distinct become ambiguous when the batches
# shift. A file keeps its directives inside a namespace of its own (named after the file).
# Usage: cmake -DSOURCE_DIR=<repo> -P check_test_usings.cmake
# A directive at the start of a line counts as file scope unless a named namespace was opened at
# the start of an earlier line of the file (the project writes namespaces unindented).
set(failures "")
file(GLOB_RECURSE files "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^(namespace [A-Za-z_][A-Za-z0-9_:]* \\{|using namespace )")
  set(named OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^namespace ")
      set(named ON)
    elseif(NOT named)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
      string(APPEND failures "${shown}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Using-directives at file scope in test files:\n${failures}")
endif()
