# Checks that includes run one way through the layers, lowest first:
#   util, xls, db, wizard, widgets, wizard/forms, then app, cli and data
#   (the programs, which nothing includes).
# A source file may include headers of its own layer and of lower ones only;
# a file of a program may not include another program's headers either.
# Tests, benchmarks and fuzz targets stand outside and may include anything.
#
#   cmake -DSOURCE_DIR=<repository> -P cmake/check_layers.cmake
# Fails with one line per offending include.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(layers util xls db wizard widgets wizard/forms app cli data)
set(rank_util 0)
set(rank_xls 1)
set(rank_db 2)
set(rank_wizard 3)
set(rank_widgets 4)
set(rank_wizard/forms 5)
set(rank_app 6)
set(rank_cli 6)
set(rank_data 6)

# The layer of a path relative to the repository: its longest matching folder.
function(layer_of path out)
  set(found "")
  foreach(layer ${layers})
    string(LENGTH "${layer}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${layer}/")
      set(found ${layer})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(failures "")
foreach(layer ${layers})
  file(GLOB files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(file ${files})
    layer_of("${file}" own)
    file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^#include \"[^\"]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      layer_of("${header}" target)
      if(target STREQUAL "" OR target STREQUAL own)
        continue()
      endif()
      if(NOT rank_${target} LESS rank_${own})
        list(APPEND failures "${file} (${own}) includes ${header} (${target})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes against the layering:\n  ${text}")
endif()
message(STATUS "Includes follow the layers")
