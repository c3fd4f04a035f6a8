# Fails when starting the program would load GDAL: the program loads it when a command
# first needs it, so that the many libraries under GDAL cost no start.
#
# Arguments: -DPROGRAM=<the built program>
find_program(LDD_PROGRAM ldd)
if(NOT LDD_PROGRAM)
  message(STATUS "no ldd: the program's libraries are not checked")
  return()
endif()
execute_process(COMMAND ${LDD_PROGRAM} ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd could not list the libraries of ${PROGRAM}")
endif()
if(libraries MATCHES "libgdal[.]so")
  message(FATAL_ERROR "${PROGRAM} loads GDAL at start:\n${libraries}")
endif()
