# The console's sources, one line each, for every build that compiles
# them: the host libraries (console/CMakeLists.txt), the freestanding
# check and the DOS build (cmake/freestanding.cmake, cmake/dos_build.cmake).
# The portable screen model: the console's writes, the screen and the code
# page. No host calls: the DOS build compiles the same files.
set(CONSOLE_SHARED_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/console.cc
  ${CMAKE_CURRENT_LIST_DIR}/screen.cc
  ${CMAKE_CURRENT_LIST_DIR}/cp437.cc)
# The PC's own screen, through the BIOS, in the DOS build.
set(CONSOLE_DOS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/bios/bios_output.cc)
