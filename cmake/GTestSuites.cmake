# Read by ctest before it runs anything (see kartovia_add_gtest): registers one test per
# GoogleTest suite of a test program, each running that suite's cases in one process.
#
# The including file sets:
#   KARTOVIA_SUITES_PROGRAM     the test program
#   KARTOVIA_SUITES_TAG         prefix of the test names, so that suites of the same name in
#                               two programs stay two tests ("core:AttributeToolTest")
#   KARTOVIA_SUITES_FILE        where the list of tests is kept between runs
#   KARTOVIA_SUITES_PROPERTIES  the test properties, as text for set_tests_properties
#   KARTOVIA_SUITES_CMAKE       the cmake program, to report a program that cannot list its cases
#   KARTOVIA_SUITES_INCLUDE     the including file (a new one lists the cases again)
#
# The cases are listed from the built program (--gtest_list_tests) when the program is newer
# than the kept list, so a build never has to run a test program and an unchanged program is
# not asked again.

function(kartovia_suites_write_failure file name message)
  file(WRITE "${file}"
       "add_test([==[${name}]==] [==[${KARTOVIA_SUITES_CMAKE}]==] -E echo [==[${message}]==])\n"
       "set_tests_properties([==[${name}]==] PROPERTIES WILL_FAIL TRUE)\n")
endfunction()

# Adds to `text` the test of the suite read so far, running all its cases.
macro(kartovia_suites_flush)
  if(suite AND cases)
    string(APPEND text "add_test([==[${KARTOVIA_SUITES_TAG}:${suite}]==] [==[${KARTOVIA_SUITES_PROGRAM}]==] "
           "[==[--gtest_filter=${suite}.*]==])\n"
           "set_tests_properties([==[${KARTOVIA_SUITES_TAG}:${suite}]==] PROPERTIES ${KARTOVIA_SUITES_PROPERTIES})\n")
  endif()
  set(cases)
endmacro()

function(kartovia_suites_list)
  set(program "${KARTOVIA_SUITES_PROGRAM}")
  set(file "${KARTOVIA_SUITES_FILE}")
  get_filename_component(name "${program}" NAME)
  if(NOT EXISTS "${program}")
    kartovia_suites_write_failure("${file}" "${KARTOVIA_SUITES_TAG}:NOT_BUILT"
                                  "${program} is not built: build it before running its tests")
    return()
  endif()
  if(EXISTS "${file}" AND "${file}" IS_NEWER_THAN "${program}"
     AND "${file}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
     AND "${file}" IS_NEWER_THAN "${KARTOVIA_SUITES_INCLUDE}"
     AND NOT "${program}" IS_NEWER_THAN "${file}")
    return()
  endif()
  execute_process(COMMAND "${program}" --gtest_list_tests
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
  if(NOT result EQUAL 0)
    kartovia_suites_write_failure("${file}" "${KARTOVIA_SUITES_TAG}:CASES_NOT_LISTED"
                                  "${name} --gtest_list_tests failed (${result}):\n${output}\n${errors}")
    return()
  endif()
  # Parameterised cases carry their parameter after a '#'; the names come before it.
  string(REGEX REPLACE "[ \t]*#[^\n]*" "" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(text)
  set(suite)
  set(cases)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
      kartovia_suites_flush()
      set(suite "${CMAKE_MATCH_1}")
      # A disabled suite does not run; nor does it here.
      if(suite MATCHES "(^|/)DISABLED_")
        set(suite)
      endif()
    elseif(line MATCHES "^  ([A-Za-z0-9_/]+)$")
      set(case "${CMAKE_MATCH_1}")
      if(NOT case MATCHES "^DISABLED_")
        list(APPEND cases "${case}")
      endif()
    elseif(NOT line STREQUAL "")
      kartovia_suites_write_failure("${file}" "${KARTOVIA_SUITES_TAG}:CASES_NOT_LISTED"
                                    "${name} --gtest_list_tests printed a line that is no test name: ${line}")
      return()
    endif()
  endforeach()
  kartovia_suites_flush()
  file(WRITE "${file}" "${text}")
endfunction()

kartovia_suites_list()
include("${KARTOVIA_SUITES_FILE}")
