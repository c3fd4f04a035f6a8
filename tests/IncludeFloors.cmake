# Fails when an #include in the source tree points up the floors.
#
# Every folder of src/ has a level (the table below, the same as in docs/ARCHITECTURE.md).
# A file may include a file of its own folder and files of folders with a lower level;
# folders of one level never include one another, so no two folders can form a knot.
# Includes that name no file below src/ (system, Qt and library headers) are not checked.
#
# Arguments: -DSOURCE_DIR=<the src folder>
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR must name the src folder")
endif()

# Folder (relative to src, longest match wins) and level. "*/ui" stands for the window side
# of any area (Database/ui, general/ui, ...) that has no line of its own; "." for the files
# directly in src/.
set(KARTOVIA_FLOORS
  # Floor 0: the platform and the low helpers.
  "Platform=0"
  # Floor 1: data types and geometry.
  "Vector/Data=10"
  "GeoProcess=11"
  # Floor 2: engines.
  "Vector/Engine=20"
  "Vector/Draw=21"
  "Vector/Edit=22"
  "ImageEngine=23"
  # Floor 3: formats, attributes and the subsystems built on the engines.
  "FileIO/ZRM/Translator=30"
  "Database=31"
  "FileIO=32"
  "conversion=33"
  "FrameworkData=34"
  "GPS=34"
  "Utility=35"
  "general=36"
  "QA=37"
  # Floor 4: painting, shared widgets and the frame's interfaces, dialogs, each area's ui/.
  "Vector/Draw/ui=40"
  "Control=41"
  "Dialog=42"
  "*/ui=43"
  # Floor 5: the window layer.
  "app=50"
  "view=51"
  "Xtreme=52"
  "DialogBar=53"
  # The program: main() and the start-up that wires every subsystem in.
  ".=60")

# Sets out_area and out_level for a path relative to src (a file or an included path).
function(kartovia_floor_of path out_area out_level)
  get_filename_component(dir "${path}" DIRECTORY)
  if(dir STREQUAL "")
    set(dir ".")
  endif()
  set(best_area "")
  set(best_level "")
  set(best_length -1)
  foreach(entry IN LISTS KARTOVIA_FLOORS)
    string(REGEX REPLACE "=.*" "" folder "${entry}")
    string(REGEX REPLACE ".*=" "" level "${entry}")
    set(matched "")
    if(folder STREQUAL ".")
      if(dir STREQUAL ".")
        set(matched ".")
      endif()
    elseif(folder STREQUAL "*/ui")
      if(dir MATCHES "^([^/]+/ui)(/|$)")
        set(matched "${CMAKE_MATCH_1}")
      endif()
    elseif(dir STREQUAL folder OR dir MATCHES "^${folder}/")
      set(matched "${folder}")
    endif()
    if(NOT matched STREQUAL "")
      string(LENGTH "${matched}" length)
      # A named folder wins over the "*/ui" pattern when both have the same length.
      if(length GREATER best_length OR (length EQUAL best_length AND NOT folder STREQUAL "*/ui"))
        set(best_area "${matched}")
        set(best_level "${level}")
        set(best_length ${length})
      endif()
    endif()
  endforeach()
  set(${out_area} "${best_area}" PARENT_SCOPE)
  set(${out_level} "${best_level}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.c")
list(SORT sources)
set(problems "")
set(count 0)
foreach(source IN LISTS sources)
  kartovia_floor_of("${source}" area level)
  if(area STREQUAL "")
    string(APPEND problems "  src/${source}: its folder has no level: add it to tests/IncludeFloors.cmake and docs/ARCHITECTURE.md\n")
    continue()
  endif()
  get_filename_component(source_dir "${source}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    # Paths are written from src/; a name beside the including file is taken as well.
    if(EXISTS "${SOURCE_DIR}/${included}")
      set(target "${included}")
    elseif(NOT source_dir STREQUAL "" AND EXISTS "${SOURCE_DIR}/${source_dir}/${included}")
      file(RELATIVE_PATH target "${SOURCE_DIR}" "${SOURCE_DIR}/${source_dir}/${included}")
    else()
      continue()
    endif()
    math(EXPR count "${count} + 1")
    kartovia_floor_of("${target}" target_area target_level)
    if(target_area STREQUAL area OR target_area STREQUAL "")
      continue()
    endif()
    if(NOT target_level LESS level)
      string(APPEND problems
             "  src/${source}: #include \"${included}\": ${area} (level ${level}) may not include ${target_area} (level ${target_level})\n")
    endif()
  endforeach()
endforeach()

if(NOT problems STREQUAL "")
  message(FATAL_ERROR "Includes against the floors (see docs/ARCHITECTURE.md, \"The floors\"):\n${problems}")
endif()
message(STATUS "${count} includes of the source tree checked: all point down the floors")
