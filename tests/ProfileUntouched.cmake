# Runs a test program the way a developer would run it by hand, with HOME and the
# settings folders pointing at a fresh folder, and fails when the run left anything
# there: the tests must never read or write the profile of the person running them.
# Arguments: -DTEST_PROGRAM=<path> -DTEST_FILTER=<gtest filter> -DWORK_DIR=<folder>
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/.config")
set(ENV{HOME} "${WORK_DIR}")
set(ENV{XDG_CONFIG_HOME} "${WORK_DIR}/.config")
unset(ENV{XDG_DATA_HOME})
unset(ENV{XDG_CACHE_HOME})
unset(ENV{XDG_STATE_HOME})
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${TEST_PROGRAM}" "--gtest_filter=${TEST_FILTER}" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the test program failed:\n${output}")
endif()
file(GLOB_RECURSE left RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
if(left)
  message(FATAL_ERROR "the tests wrote into the home folder: ${left}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
