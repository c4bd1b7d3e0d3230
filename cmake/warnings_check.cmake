# Every target the project compiles links areawalk_warnings, so no code of
# ours is built without -Wall -Wextra. A target that does not is named at
# configure time, with the line that mends it.

function(areawalk_targets_under directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    areawalk_targets_under(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

areawalk_targets_under(${PROJECT_SOURCE_DIR} areawalk_all_targets)
set(unwarned)
foreach(target IN LISTS areawalk_all_targets)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    continue()
  endif()
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT "areawalk_warnings" IN_LIST links)
    list(APPEND unwarned ${target})
  endif()
endforeach()
if(unwarned)
  list(JOIN unwarned ", " names)
  message(FATAL_ERROR "These targets are built without the project's warnings: ${names}.\n"
                      "Add: target_link_libraries(<target> PRIVATE areawalk_warnings)")
endif()
