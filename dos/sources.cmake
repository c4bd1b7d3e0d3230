# The DOS services' portable sources, one line each, for every build that
# compiles them: the host library (dos/CMakeLists.txt), the freestanding
# check and the DOS build (cmake/freestanding.cmake, cmake/dos_build.cmake).
# The name-based forms of the interface's calls, which every
# implementation shares, and the rename aside.
set(DOS_SHARED_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dos_services.cc
  ${CMAKE_CURRENT_LIST_DIR}/rename_aside.cc)
# DOS's own implementation, in the DOS build.
set(DOS_REAL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/real/real_dos.cc)
