# The run time's sources, one line each, for every build that compiles
# them: the host library (rt/CMakeLists.txt), the freestanding check and
# the DOS build (cmake/freestanding.cmake, cmake/dos_build.cmake).
set(RT_SHARED_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/halt.cc
  ${CMAKE_CURRENT_LIST_DIR}/io_status.cc
  ${CMAKE_CURRENT_LIST_DIR}/memory_pool.cc
  ${CMAKE_CURRENT_LIST_DIR}/record_file.cc
  ${CMAKE_CURRENT_LIST_DIR}/runtime.cc
  ${CMAKE_CURRENT_LIST_DIR}/text_file.cc)
# What the compiled C++ may call in the DOS build, where no library gives it.
set(RT_DOS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/real/language_support.cc)
