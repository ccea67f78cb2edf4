# Precompiled headers: the headers nearly every source reads (cmake/precompiled_headers.h) are
# parsed once by a holder target, whose precompiled header every target built with the same flags
# reuses. zerin_precompiled_header_holder(holder header links...) makes the holder (links give it
# the include paths and definitions of its users); zerin_use_precompiled_headers(holder targets...)
# gives the targets its header. Sources built with other target flags (-mavx2) skip it
# (SKIP_PRECOMPILE_HEADERS).
function(zerin_precompiled_header_holder holder header)
  add_library(${holder} OBJECT "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  target_include_directories(${holder} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${holder} PRIVATE ${ARGN})
  if(ZERIN_PRECOMPILED_HEADERS)
    target_precompile_headers(${holder} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endif()
endfunction()
function(zerin_use_precompiled_headers holder)
  if(ZERIN_PRECOMPILED_HEADERS)
    foreach(target IN LISTS ARGN)
      target_precompile_headers(${target} REUSE_FROM ${holder})
    endforeach()
  endif()
endfunction()

# zerin_unity_batches(target): the target's sources compile in unity batches (one compiler run
# for several files, which then read their common headers once), ZERIN_UNITY_BATCH_SIZE files to
# a batch, so names at file scope, anonymous namespaces included, must differ between the files
# of one target. Sources with options of their own (COMPILE_OPTIONS, COMPILE_DEFINITIONS) and
# those marked SKIP_UNITY_BUILD_INCLUSION still compile alone.
function(zerin_unity_batches target)
  if(ZERIN_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZERIN_UNITY_BATCH_SIZE})
    # A batch includes its files, so a type in a file's anonymous namespace used as a member looks
    # to the compiler like a header's type with internal linkage: harmless here.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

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
  zerin_use_precompiled_headers(engine_headers ${name})
  zerin_unity_batches(${name})
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# zerin_test_suite(name libs...): one GoogleTest program per tests/<name> folder. Its sources are
# compiled in unity batches (zerin_unity_batches); the files under a folder named in
# zerin_tests_compiled_per_file (tests/CMakeLists.txt) still compile one by one.
function(zerin_test_suite name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  zerin_use_precompiled_headers(test_headers test_${name})
  zerin_unity_batches(test_${name})
  if(ZERIN_UNITY_BUILD)
    foreach(folder IN LISTS zerin_tests_compiled_per_file)
      foreach(source IN LISTS sources)
        string(FIND "${source}" "${PROJECT_SOURCE_DIR}/tests/${folder}/" at)
        if(at EQUAL 0)
          set_property(SOURCE "${source}" PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endforeach()
  endif()
  target_link_libraries(test_${name} PRIVATE ${ARGN} "$<LINK_LIBRARY:WHOLE_ARCHIVE,test_support>" GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    ZERIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    ZERIN_TEST_OUTPUT="${CMAKE_BINARY_DIR}/test-output")
  zerin_register_gtest_suites(test_${name} ${name}
    "SDL_AUDIODRIVER=dummy;ZERIN_TESTING=1;ZERIN_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;ZERIN_DEVICE=software")
endfunction()

# zerin_register_gtest_suites(target name environment [launcher]): one ctest test per GoogleTest
# suite of the program, named <name>.<suite> (cmake/GTestSuites.cmake writes them when the program
# is linked), run under the launcher when one is given.
# Each needs one slot of the "cpus" resource, which scripts/test.sh sizes to the machine's cores,
# so the tests that wait on child programs and displays run beside as many CPU-bound suites.
function(zerin_register_gtest_suites target name environment)
  set(launcher "${ARGN}")
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  string(REPLACE ";" "|" environment_words "${environment}")  # a list would split the command
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${target}>" "-DNAME=${name}" "-DOUTPUT=${suites_file}"
            "-DENVIRONMENT=${environment_words}" -DTIMEOUT=600 "-DLAUNCHER=${launcher}"
            -P "${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake"
    BYPRODUCTS "${suites_file}"
    VERBATIM)
  # Until the program is built its suites are unknown: ctest then reports it as not built.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS [=[${suites_file}]=])\n"
    "  include([=[${suites_file}]=])\n"
    "else()\n"
    "  add_test([=[${name}_NOT_BUILT]=] [=[${name}_NOT_BUILT]=])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# zerin_tolua_package(target name pkg): the C++ that tolua++ generates from a package file at
# build time (its open function is tolua_<name>_open), compiled into the target. A package's
# $pfile and $cfile lines are read relative to the package's folder. Every function it registers
# goes through tovrane::lua::guarded (GuardBindings.cmake, run on the generated file). A target's
# generated sources compile together in one batch (tolua/<target>_bindings.cpp), each giving
# tolua++'s type registration function, the one name every generated file repeats, a name of
# its own.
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
  # The generated file is read through the batch, not compiled on its own.
  target_sources(${target} PRIVATE "${output}")
  set_source_files_properties("${output}" PROPERTIES HEADER_FILE_ONLY ON)
  set(batch "${CMAKE_CURRENT_BINARY_DIR}/tolua/${target}_bindings.cpp")
  get_property(packages TARGET ${target} PROPERTY ZERIN_TOLUA_PACKAGES)
  list(APPEND packages ${name})
  set_property(TARGET ${target} PROPERTY ZERIN_TOLUA_PACKAGES ${packages})
  set(text "// Generated by zerin_tolua_package (cmake/Libraries.cmake): the script bindings of ${target}.\n")
  foreach(package IN LISTS packages)
    string(APPEND text "#define tolua_reg_types tolua_reg_types_${package}\n"
                       "#include \"${CMAKE_CURRENT_BINARY_DIR}/tolua/${package}_bind.cpp\"\n"
                       "#undef tolua_reg_types\n")
  endforeach()
  file(CONFIGURE OUTPUT "${batch}" CONTENT "${text}" @ONLY)
  if(packages STREQUAL name)  # the target's first package
    target_sources(${target} PRIVATE "${batch}")
  endif()
  # Generated code: its style is tolua++'s own. The batch waits for every generated file.
  set_property(SOURCE "${batch}" APPEND PROPERTY OBJECT_DEPENDS "${output}")
  set_source_files_properties("${batch}" PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
