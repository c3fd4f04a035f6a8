# Runs the include check (IncludeFloors.cmake) on small source trees made here and fails
# when it lets an include against the floors through or refuses one that points down.
# Arguments: -DCHECK_SCRIPT=<IncludeFloors.cmake> -DWORK_DIR=<scratch folder>

# Each case: name | the including file | the include line's path | the expected outcome
# (PASS, or a text the failure must show).
set(cases
  "upward into the frame|Vector/Data/MXThing.cpp|app/MainFrame.h|Vector/Data \\(level 10\\) may not include app \\(level 50\\)"
  "dialog reaching the frame|Dialog/MXThingDlg.cpp|app/KartoviaDoc.h|Dialog \\(level 42\\) may not include app"
  "two areas' window sides|Database/ui/MXThingDlg.cpp|general/ui/MXOtherDlg.h|Database/ui \\(level 43\\) may not include general/ui \\(level 43\\)"
  "data types into geometry|Vector/Data/MXThing.cpp|GeoProcess/MXGeometry.h|may not include GeoProcess"
  "translator into the attribute engine|FileIO/ZRM/Translator/ZrmThing.cpp|Database/MXDBEngine.h|FileIO/ZRM/Translator \\(level 30\\) may not include Database"
  "renderer into its window side|Vector/Draw/MXThing.cpp|Vector/Draw/ui/MXPainterDC.h|Vector/Draw \\(level 21\\) may not include Vector/Draw/ui"
  "shared widgets into the view|Control/MXThing.h|view/MXViewHost.h|Control \\(level 41\\) may not include view"
  "a path written from the file's folder|Vector/Data/MXThing.cpp|../../app/MainFrame.h|may not include app"
  "a folder with no level|Newfolder/MXThing.cpp|Platform/Profile.h|src/Newfolder/MXThing.cpp: its folder has no level"
  "geometry onto data types|GeoProcess/MXThing.cpp|Vector/Data/MXVertex.h|PASS"
  "the bridge onto the translator|FileIO/ZRM/MXThing.cpp|FileIO/ZRM/Translator/ZrmNames.h|PASS"
  "shared widgets onto the painter|Control/MXThing.cpp|Vector/Draw/ui/MXPainterDC.h|PASS"
  "a dialog onto the frame's interfaces|Dialog/MXThingDlg.cpp|Control/MXFrameClient.h|PASS"
  "the view onto the frame|view/MXThing.cpp|app/MainFrame.h|PASS"
  "a header beside the file|Dialog/MXThingDlg.cpp|MXOtherDlg.h|PASS"
  "the start-up onto everything|MXStartup.cpp|DialogBar/MXInstallPanes.h|PASS"
  "a library header|Vector/Data/MXThing.cpp|gdal.h|PASS")

set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 source)
  list(GET fields 2 included)
  list(GET fields 3 expected)
  math(EXPR index "${index} + 1")
  set(tree "${WORK_DIR}/case${index}/src")
  file(REMOVE_RECURSE "${WORK_DIR}/case${index}")
  get_filename_component(source_dir "${source}" DIRECTORY)
  file(WRITE "${tree}/${source}" "#include \"${included}\"\n")
  # The included file: none for a library header, beside the file for a bare name or a
  # path from the file's folder, else below src/.
  if(included MATCHES "^[^/]+\\.h$" OR included MATCHES "^\\.\\./")
    if(NOT included STREQUAL "gdal.h")
      file(WRITE "${tree}/${source_dir}/${included}" "#pragma once\n")
    endif()
  else()
    file(WRITE "${tree}/${included}" "#pragma once\n")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -P "${CHECK_SCRIPT}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "PASS")
    if(NOT result EQUAL 0)
      string(APPEND failures "${name}: refused an include that points down:\n${output}\n")
    endif()
  elseif(result EQUAL 0)
    string(APPEND failures "${name}: let an include against the floors through\n")
  elseif(NOT output MATCHES "${expected}")
    string(APPEND failures "${name}: the failure does not say \"${expected}\":\n${output}\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${index} cases of the include check hold")
