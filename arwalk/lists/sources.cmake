# The list engine's sources, one line each: the matcher, the index, the
# automaton and the engine that answers for a list. The lister's source lists (arwalk/sources.cmake) and the fuzz
# targets (fuzz/CMakeLists.txt) take them from here.
# The index's files, which the DOS build compiles as one unit.
set(ARWALK_LISTS_INDEX_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/filter_index.cc
  ${CMAKE_CURRENT_LIST_DIR}/filter_index_keys.cc
  ${CMAKE_CURRENT_LIST_DIR}/filter_index_needs.cc
  ${CMAKE_CURRENT_LIST_DIR}/filter_index_probe.cc)
set(ARWALK_LISTS_SOURCES
  ${ARWALK_LISTS_INDEX_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/wildcard.cc)
# The index's chains laid out for a host's look-ups, and the automaton,
# which only a host has room for (the host library, the freestanding
# check, the fuzz targets).
set(ARWALK_LISTS_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/filter_index_host.cc
  ${CMAKE_CURRENT_LIST_DIR}/list_automaton.cc)
# The same in the DOS build, which keeps them as filed.
set(ARWALK_LISTS_DOS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/filter_index_dos.cc)
# The engine of a list, which the lister asks (it reads the entries from
# the run time's memory pool): what both builds share, and the parts of a
# host (the automaton, the sets read once) and of DOS (the index alone).
set(ARWALK_LISTS_ENGINE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/list_engine.cc)
set(ARWALK_LISTS_ENGINE_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/list_engine_host.cc)
set(ARWALK_LISTS_ENGINE_DOS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/list_engine_dos.cc)
