# How the host programs' image is laid out, for a short start: a run that
# shows the usage screen or lists an empty board uses a small part of the
# program, and the kernel maps the program's pages around each one that
# is touched, so the less there is around the code and data such a run
# uses, the fewer pages it faults in and holds.
#
# - Each function and object in a section of its own, and the sections
#   nothing refers to left out of the link: the pieces of the C++ library
#   the host layer brings in come without their unused neighbours.
# - The image's relative relocations packed (DT_RELR): the loader reads a
#   few hundred bytes instead of 13 KB of them. The linker falls back to
#   the plain table where the C library lacks support for it.
#
# Each flag is used only where the toolchain accepts it, so that a
# builder's compiler or linker without it still builds the programs.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

check_cxx_compiler_flag(-ffunction-sections AREAWALK_HAS_FUNCTION_SECTIONS)
check_cxx_compiler_flag(-fdata-sections AREAWALK_HAS_DATA_SECTIONS)
check_linker_flag(CXX -Wl,--gc-sections AREAWALK_HAS_GC_SECTIONS)
check_linker_flag(CXX -Wl,-z,pack-relative-relocs AREAWALK_HAS_PACKED_RELOCS)

if(AREAWALK_HAS_FUNCTION_SECTIONS AND AREAWALK_HAS_DATA_SECTIONS AND AREAWALK_HAS_GC_SECTIONS)
  add_compile_options(-ffunction-sections -fdata-sections)
  # Given to the link as well: a link-time optimised build compiles the
  # programs' code again there.
  target_link_options(areawalk_program_linking INTERFACE
    -ffunction-sections -fdata-sections -Wl,--gc-sections)
endif()
if(AREAWALK_HAS_PACKED_RELOCS)
  target_link_options(areawalk_program_linking INTERFACE -Wl,-z,pack-relative-relocs)
endif()

# The code of the short runs (the usage screen, --help, a board with no
# areas) ahead of the rest of the text: the kernel maps a program's pages
# in windows of 64 KiB around each page touched, so code a short run uses
# that lies spread over the whole text brings all of it in. A linker
# script per program names the sections of those functions
# (tools/make_text_order.sh writes it from runs of the built program;
# `cmake --build --preset default --target text-order` runs it again).
# Only where the linker takes such a script; the order changes no code.
check_linker_flag(CXX "-Wl,-T,${CMAKE_CURRENT_LIST_DIR}/arwalk_text_order.ld"
                  AREAWALK_HAS_TEXT_ORDER)
#   areawalk_order_text(TARGET) places TARGET's short-run code first, by
#   cmake/TARGET_text_order.ld.
function(areawalk_order_text target)
  set(script ${PROJECT_SOURCE_DIR}/cmake/${target}_text_order.ld)
  if(AREAWALK_HAS_TEXT_ORDER AND EXISTS ${script})
    target_link_options(${target} PRIVATE "LINKER:-T,${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  endif()
endfunction()
