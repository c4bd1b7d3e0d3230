cmake_minimum_required(VERSION 3.25)
# The layers' includes point down only. Each file below a layer's folder
# (subfolders such as console/bios belong to theirs; dos/host and dos/real
# are layers of their own, and so is arwalk/lists, the lister's list
# engine) may include files of its own layer and of the layers below it:
#   dos  <  dos/host, dos/real  <  rt  <  console  <  arwalk/lists  <  arwalk
#   console  <  adscreen
# The two implementations of the DOS services stand on the interface
# alone, so neither includes the other; and the two programs share
# nothing above rt and console, so neither includes the other (nor
# adscreen the lister's list engine). Fails
# naming every include that breaks this, and prints the graph: how many
# includes go from each layer to each other.
#   cmake -DSOURCE_DIR=<top of the tree> -P layers_check.cmake
set(layers dos dos/host dos/real rt console arwalk/lists arwalk adscreen)
set(rank_dos 0)
set(rank_dos/host 1)
set(rank_dos/real 1)
set(rank_rt 2)
set(rank_console 3)
set(rank_arwalk/lists 4)
set(rank_arwalk 5)
set(rank_adscreen 5)
# The program each layer above the shared ones belongs to: no layer
# includes another program's.
set(program_arwalk/lists arwalk)
set(program_arwalk arwalk)
set(program_adscreen adscreen)

# The layer that `path` (relative to the top) lies in, or "" outside them:
# the deepest layer folder that holds it.
function(layer_of path out)
  set(deepest "")
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}" length)
    string(LENGTH "${deepest}" deepest_length)
    if(path MATCHES "^${layer}/" AND length GREATER deepest_length)
      set(deepest ${layer})
    endif()
  endforeach()
  set(${out} "${deepest}" PARENT_SCOPE)
endfunction()

get_filename_component(root "${SOURCE_DIR}" ABSOLUTE)
set(failures "")
foreach(from IN LISTS layers)
  foreach(to IN LISTS layers)
    set(count_${from}_${to} 0)
  endforeach()
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/${from}/*.h ${root}/${from}/*.cc)
  list(SORT files)
  foreach(file IN LISTS files)
    # A layer's subfolder that is a layer of its own counts there.
    layer_of(${file} own)
    if(NOT own STREQUAL from)
      continue()
    endif()
    file(STRINGS ${root}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    get_filename_component(folder ${file} DIRECTORY)
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "include[ \t]*([\"<])([^\">]+)[\">]")
        continue()
      endif()
      set(named ${CMAKE_MATCH_2})
      # A quoted name is the tree's: from the top ("rt/halt.h"), or else
      # beside the including file. An angled one counts only when it
      # names a layer's folder.
      layer_of(${named} to)
      if(NOT to AND CMAKE_MATCH_1 STREQUAL "\"")
        cmake_path(SET beside NORMALIZE "${folder}/${named}")
        layer_of(${beside} to)
        set(named ${beside})
      endif()
      if(NOT to)
        continue()
      endif()
      math(EXPR count_${from}_${to} "${count_${from}_${to}} + 1")
      set(other_program FALSE)
      if(DEFINED program_${from} AND DEFINED program_${to})
        if(NOT program_${from} STREQUAL program_${to})
          set(other_program TRUE)
        endif()
      endif()
      if(rank_${to} GREATER rank_${from} OR (rank_${to} EQUAL rank_${from} AND NOT to STREQUAL from)
         OR other_program)
        string(APPEND failures "  ${file} (${from}) includes ${named} (${to})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

set(graph "")
foreach(from IN LISTS layers)
  set(row "")
  foreach(to IN LISTS layers)
    if(count_${from}_${to} GREATER 0)
      string(APPEND row " ${to} ${count_${from}_${to}},")
    endif()
  endforeach()
  string(REGEX REPLACE ",$" "" row "${row}")
  string(APPEND graph "  ${from} ->${row}\n")
endforeach()
message("includes from each layer's files, by the layer they include:\n${graph}")
if(failures)
  message(FATAL_ERROR "includes that point up a layer, or from one program into the "
                      "other:\n${failures}")
endif()
