# The advertisement program's sources, one line each, for every build
# that compiles them: the host library (adscreen/CMakeLists.txt), the
# freestanding check and the DOS build (cmake/freestanding.cmake,
# cmake/dos_build.cmake). The writer, the advertisement and what prints
# or checks it, without the entry points, host (main.cc) and DOS
# (dos/main.cc).
set(ADSCREEN_SHARED_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ad_file.cc
  ${CMAKE_CURRENT_LIST_DIR}/adscreen.cc
  ${CMAKE_CURRENT_LIST_DIR}/ans_art.cc
  ${CMAKE_CURRENT_LIST_DIR}/ans_file.cc
  ${CMAKE_CURRENT_LIST_DIR}/advertisement_picture.cc
  ${CMAKE_CURRENT_LIST_DIR}/art_check.cc
  ${CMAKE_CURRENT_LIST_DIR}/colour_writer.cc
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cc
  ${CMAKE_CURRENT_LIST_DIR}/door_screen.cc
  ${CMAKE_CURRENT_LIST_DIR}/markup_check.cc
  ${CMAKE_CURRENT_LIST_DIR}/standard_streams.cc)
