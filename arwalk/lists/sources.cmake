# The list engine's sources, one line each: the matcher, the index and the
# automaton. No build-specific files: every build that compiles the lister
# (arwalk/sources.cmake) and the fuzz targets (fuzz/CMakeLists.txt) take
# this one list.
set(ARWALK_LISTS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/filter_index.cc
  ${CMAKE_CURRENT_LIST_DIR}/list_automaton.cc
  ${CMAKE_CURRENT_LIST_DIR}/wildcard.cc)
