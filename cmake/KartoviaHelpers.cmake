# The source tree, for the files every test program shares.
set(KARTOVIA_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
# What a test program prints when every case it ran was skipped (tests/IsolatedTestMain.cpp).
set(KARTOVIA_EVERY_CASE_SKIPPED "Every case of this run was skipped")
# The environment every test program runs in.
set(KARTOVIA_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")

# kartovia_precompile(<target> <set> ...)
# Parses the common outside headers once per program instead of once per file: each <set> names
# a header of cmake/pch (Std, QtCore, QtWidgets, Test, QtTest). Only outside headers go there, so
# a change to the project's own headers rebuilds no more than before. C files are left alone.
function(kartovia_precompile target)
  kartovia_unity(${target})
  if(NOT KARTOVIA_PCH)
    return()
  endif()
  set(headers)
  foreach(set IN LISTS ARGN)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${KARTOVIA_SOURCE_ROOT}/cmake/pch/${set}.h>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# kartovia_unity(<target>)
# With KARTOVIA_UNITY, compiles the target's C++ files in groups of up to KARTOVIA_UNITY_SIZE
# files of one folder, each group as one compile: the headers every file includes (the
# standard library, Qt, GDAL, GoogleTest) are then parsed, instantiated, instrumented and
# optimised once per group instead of once per file, which is most of a sanitizer build's
# time. The files of a group share one translation unit, so their file-local names must
# differ; a file that cannot share one (a helper named like a neighbour's) is listed in
# cmake/unity-alone.txt and compiled on its own. Grouping by folder keeps a new or listed
# file from reshuffling the groups of other folders.
function(kartovia_unity target)
  if(NOT KARTOVIA_UNITY)
    return()
  endif()
  file(STRINGS ${KARTOVIA_SOURCE_ROOT}/cmake/unity-alone.txt alone REGEX "^[^#]")
  # A line added to the list regroups at the next build.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KARTOVIA_SOURCE_ROOT}/cmake/unity-alone.txt)
  cmake_path(ABSOLUTE_PATH KARTOVIA_SOURCE_ROOT NORMALIZE OUTPUT_VARIABLE root)
  string(REGEX REPLACE "/$" "" root "${root}")
  list(TRANSFORM alone PREPEND "${root}/")
  get_target_property(sources ${target} SOURCES)
  set(files)
  foreach(src IN LISTS sources)
    if(src MATCHES "\\.cpp$")
      cmake_path(ABSOLUTE_PATH src NORMALIZE)
      list(APPEND files ${src})
    endif()
  endforeach()
  list(SORT files)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC takes a file included into a group as a header, and then warns of every test class
  # whose fixture is file-local (in an anonymous namespace) as if a header defined it; in
  # a group the file is still compiled once, so that warning says nothing here.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  foreach(src IN LISTS files)
    cmake_path(GET src PARENT_PATH folder)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR group "${count_${key}} / ${KARTOVIA_UNITY_SIZE}")
    math(EXPR count_${key} "${count_${key}} + 1")
    # A listed file keeps its place in the count: taking it out of its group leaves the
    # other groups as they were, so listing a file never makes a new clash elsewhere.
    if(src IN_LIST alone)
      continue()
    endif()
    string(REPLACE "${root}/" "" name "${folder}")
    string(MAKE_C_IDENTIFIER "${name}_${group}" name)
    set_source_files_properties(${src} PROPERTIES UNITY_GROUP ${name})
  endforeach()
endfunction()

# kartovia_fast_start(<target>)
# A test run starts the test programs hundreds of times (once per suite; some two thousand
# times with a process per case). Linked at a fixed address, the program's own pointers need
# no relocation at start (a sanitizer build has millions of them, and each written page costs
# a fault).
function(kartovia_fast_start target)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# kartovia_add_gtest(<target> SOURCES ... LIBS ... [FIXTURES_REQUIRED name ...] [PCH set ...])
# Builds one GoogleTest executable and registers its suites with CTest (each case on its own
# with KARTOVIA_TEST_PER_CASE).
# GUI tests run headless; the profile of every test run lives in the build tree.
function(kartovia_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FIXTURES_REQUIRED;PCH" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  # Every test program runs with a home and settings folders of its own.
  add_executable(${target} ${ARG_SOURCES} ${KARTOVIA_SOURCE_ROOT}/tests/IsolatedTestMain.cpp)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE KARTOVIA_TEST_DATA_DIR="${KARTOVIA_TEST_DATA_DIR}")
  kartovia_fast_start(${target})
  # A test run's time goes into starting the programs, not into the test bodies, while their
  # instrumented bodies are most of a cold test build: the layers under test keep the build's
  # optimisation, the tests' own code is compiled without any.
  if(KARTOVIA_TEST_O0)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O0>)
  endif()
  if(NOT ARG_PCH)
    set(ARG_PCH Std Test)
  endif()
  kartovia_precompile(${target} ${ARG_PCH})
  set(environment "${KARTOVIA_TEST_ENVIRONMENT}")
  if(KARTOVIA_TEST_PER_CASE)
    set(fixtures)
    if(ARG_FIXTURES_REQUIRED)
      set(fixtures FIXTURES_REQUIRED "${ARG_FIXTURES_REQUIRED}")
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "${environment}" ${fixtures})
  else()
    string(REGEX REPLACE "^kartovia_" "" tag ${target})
    string(REGEX REPLACE "_tests$" "" tag ${tag})
    kartovia_add_gtest_suites(${tag} $<TARGET_FILE:${target}> "${environment}" "${ARG_FIXTURES_REQUIRED}")
  endif()
endfunction()

# kartovia_add_gtest_suites(<tag> <program> <environment> <fixtures>)
# Registers one test per GoogleTest suite of <program> (a path; a test program of this tree is
# given as $<TARGET_FILE:...>), named "<tag>:<suite>" (the tag of a program of this tree is its
# name without kartovia_ and _tests), that runs the suite's cases in one process: a test run
# then starts each program once per suite instead of once per case, and the start of a
# sanitizer test program costs more than most of its cases. The cases are listed by ctest
# from the built program (cmake/GTestSuites.cmake), so building never runs a test program.
# Each case still starts as a process of its own would: IsolatedTestMain.cpp gives it new home
# and settings folders and reopens the profile there, DataCoreTestEnvironment.cpp resets the
# program's settings.
function(kartovia_add_gtest_suites tag program environment fixtures)
  set(properties "WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==] ENVIRONMENT [==[${environment}]==]")
  # A suite all of whose cases were skipped (no OpenGL, no server) shows as skipped, not passed.
  string(APPEND properties " SKIP_REGULAR_EXPRESSION [==[${KARTOVIA_EVERY_CASE_SKIPPED}]==]")
  if(fixtures)
    string(APPEND properties " FIXTURES_REQUIRED [==[${fixtures}]==]")
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${tag}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(KARTOVIA_SUITES_PROGRAM [==[${program}]==])
set(KARTOVIA_SUITES_TAG [==[${tag}]==])
set(KARTOVIA_SUITES_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${tag}_suites.cmake]==])
set(KARTOVIA_SUITES_INCLUDE [==[${include_file}]==])
set(KARTOVIA_SUITES_PROPERTIES [===[${properties}]===])
set(KARTOVIA_SUITES_CMAKE [==[${CMAKE_COMMAND}]==])
include([==[${KARTOVIA_SOURCE_ROOT}/cmake/GTestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Collects the source files (.cpp, .c, .h) below each listed folder of `base` (recursively).
function(kartovia_collect_sources out base)
  set(result)
  foreach(folder IN LISTS ARGN)
    if(IS_DIRECTORY ${base}/${folder})
      # Headers are listed too, so that the moc sees a new Q_OBJECT header at once.
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${base}/${folder}/*.cpp ${base}/${folder}/*.c
           ${base}/${folder}/*.h)
      list(APPEND result ${found})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
