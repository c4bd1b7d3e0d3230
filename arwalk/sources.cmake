# The lister's sources, one line each, for every build that compiles
# them: the host library (arwalk/CMakeLists.txt), the freestanding check
# and the DOS build (cmake/freestanding.cmake, cmake/dos_build.cmake).
# Everything of the lister but its entry points, host (main.cc) and DOS
# (dos/main.cc), and the list engine below it (lists/sources.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/lists/sources.cmake)
set(ARWALK_SHARED_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/area_explain.cc
  ${CMAKE_CURRENT_LIST_DIR}/area_filter.cc
  ${CMAKE_CURRENT_LIST_DIR}/area_json.cc
  ${CMAKE_CURRENT_LIST_DIR}/area_scan.cc
  ${CMAKE_CURRENT_LIST_DIR}/arwalk.cc
  ${CMAKE_CURRENT_LIST_DIR}/board_data.cc
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics.cc
  ${CMAKE_CURRENT_LIST_DIR}/exit_cleanup.cc
  ${CMAKE_CURRENT_LIST_DIR}/list_check.cc
  ${CMAKE_CURRENT_LIST_DIR}/list_output.cc
  ${CMAKE_CURRENT_LIST_DIR}/report.cc
  ${CMAKE_CURRENT_LIST_DIR}/sharing_retry.cc
  ${CMAKE_CURRENT_LIST_DIR}/usage.cc
  ${ARWALK_LISTS_SOURCES}
  ${ARWALK_LISTS_ENGINE_SOURCES})
# What only a host build of the lister compiles (the host library, the
# freestanding check), and what only the DOS build does.
set(ARWALK_HOST_SOURCES ${ARWALK_LISTS_HOST_SOURCES} ${ARWALK_LISTS_ENGINE_HOST_SOURCES})
set(ARWALK_DOS_SOURCES ${ARWALK_LISTS_DOS_SOURCES} ${ARWALK_LISTS_ENGINE_DOS_SOURCES})
