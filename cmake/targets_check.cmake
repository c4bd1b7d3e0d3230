# Every target the project compiles links areawalk_warnings, so no code of
# ours is built without -Wall -Wextra, and every host target links
# areawalk_sanitizers, so a sanitizer or fuzz build instruments all of it
# (apart from the freestanding check's objects, which must not need the
# sanitizers' run-time libraries). A target that breaks either rule is
# named at configure time, with the line that mends it.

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
set(uninstrumented)
set(instrumented)
foreach(target IN LISTS areawalk_all_targets)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    continue()
  endif()
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT "areawalk_warnings" IN_LIST links)
    list(APPEND unwarned ${target})
  endif()
  get_target_property(freestanding ${target} AREAWALK_FREESTANDING)
  if(AREAWALK_DOS OR freestanding)
    if("areawalk_sanitizers" IN_LIST links)
      list(APPEND instrumented ${target})
    endif()
  elseif(NOT "areawalk_sanitizers" IN_LIST links)
    list(APPEND uninstrumented ${target})
  endif()
endforeach()
if(unwarned)
  list(JOIN unwarned ", " names)
  message(FATAL_ERROR "These targets are built without the project's warnings: ${names}.\n"
                      "Add: target_link_libraries(<target> PRIVATE areawalk_warnings)")
endif()
if(uninstrumented)
  list(JOIN uninstrumented ", " names)
  message(FATAL_ERROR "These targets are built without the sanitizer options: ${names}.\n"
                      "Add: target_link_libraries(<target> PRIVATE areawalk_sanitizers)")
endif()
if(instrumented)
  list(JOIN instrumented ", " names)
  message(FATAL_ERROR "These targets are compiled as for DOS but link the sanitizer "
                      "options, whose run-time libraries DOS lacks: ${names}.")
endif()
