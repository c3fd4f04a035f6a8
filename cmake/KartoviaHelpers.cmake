# The source tree, for the files every test program shares.
set(KARTOVIA_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# kartovia_precompile(<target> <set> ...)
# Parses the common outside headers once per program instead of once per file: each <set> names
# a header of cmake/pch (Std, QtCore, QtWidgets, Test, QtTest). Only outside headers go there, so
# a change to the project's own headers rebuilds no more than before. C files are left alone.
function(kartovia_precompile target)
  if(NOT KARTOVIA_PCH)
    return()
  endif()
  set(headers)
  foreach(set IN LISTS ARGN)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${KARTOVIA_SOURCE_ROOT}/cmake/pch/${set}.h>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# kartovia_add_gtest(<target> SOURCES ... LIBS ... [FIXTURES_REQUIRED name ...] [PCH set ...])
# Builds one GoogleTest executable and registers each case with CTest.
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
  if(NOT ARG_PCH)
    set(ARG_PCH Std Test)
  endif()
  kartovia_precompile(${target} ${ARG_PCH})
  set(fixtures)
  if(ARG_FIXTURES_REQUIRED)
    set(fixtures FIXTURES_REQUIRED "${ARG_FIXTURES_REQUIRED}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1"
               ${fixtures})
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
