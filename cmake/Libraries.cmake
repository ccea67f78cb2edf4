# zerin_library(name deps...): a static library of the .cpp files under src/<name>
# (the folder's subfolders included), with src/ as its include root.
function(zerin_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${name}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/src/shell/main/")
  if(NOT sources)
    set(sources "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# zerin_test_suite(name libs...): one GoogleTest program per tests/<name> folder.
function(zerin_test_suite name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(test_${name} PRIVATE ${ARGN} "$<LINK_LIBRARY:WHOLE_ARCHIVE,test_support>" GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    ZERIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    ZERIN_TEST_OUTPUT="${CMAKE_BINARY_DIR}/test-output")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;ZERIN_TESTING=1;ZERIN_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
endfunction()

# zerin_tolua_package(target name pkg): the C++ that tolua++ generates from a package file at
# build time (its open function is tolua_<name>_open), compiled into the target. A package's
# $pfile and $cfile lines are read relative to the package's folder. Every function it registers
# goes through tovrane::lua::guarded (GuardBindings.cmake, run on the generated file).
find_program(TOLUA_PROGRAM NAMES tolua++5.1 REQUIRED)
function(zerin_tolua_package target name pkg)
  get_filename_component(pkg "${pkg}" ABSOLUTE)
  get_filename_component(pkg_dir "${pkg}" DIRECTORY)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/tolua/${name}_bind.cpp")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/tolua"
    COMMAND ${TOLUA_PROGRAM} -n ${name} -o "${output}" "${pkg}"
    COMMAND ${CMAKE_COMMAND} -DFILE=${output} -P "${PROJECT_SOURCE_DIR}/cmake/GuardBindings.cmake"
    DEPENDS "${pkg}" "${PROJECT_SOURCE_DIR}/cmake/GuardBindings.cmake"
    WORKING_DIRECTORY "${pkg_dir}"
    COMMENT "Script bindings ${name} from ${pkg}")
  target_sources(${target} PRIVATE "${output}")
  # Generated code: its style is tolua++'s own.
  set_source_files_properties("${output}" PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
