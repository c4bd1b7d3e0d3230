# The include check, run by CTest (IncludeLayers): every include of the
# code's own headers points down the layers, dos < rt < console < the
# programs, and neither program includes the other's headers. Prints the
# include graph, each layer with the layers it includes, then each
# include that breaks the rule, and fails when there is one.
#   cmake -DSOURCE_DIR=<checkout> -P cmake/layers_check.cmake

cmake_minimum_required(VERSION 3.25)

set(layers dos rt console arwalk adscreen)
set(rank_dos 0)
set(rank_rt 1)
set(rank_console 2)
set(rank_arwalk 3)
set(rank_adscreen 3)

set(upward)
foreach(layer IN LISTS layers)
  set(reached)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cc)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" target "${line}")
      if(NOT target IN_LIST layers)
        continue()
      endif()
      list(APPEND reached ${target})
      if(rank_${target} GREATER rank_${layer} OR
         (rank_${target} EQUAL rank_${layer} AND NOT target STREQUAL layer))
        file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
        string(STRIP "${line}" line)
        list(APPEND upward "${name}: ${line}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES reached)
  list(JOIN reached " " reached)
  message(STATUS "${layer} -> ${reached}")
endforeach()

if(upward)
  list(JOIN upward "\n  " upward)
  message(FATAL_ERROR "includes that point up a layer, or into the other program:\n  ${upward}")
endif()
