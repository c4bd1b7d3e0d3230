# The DOS build (preset "dos"): ARWALK.EXE and ADSCREEN.EXE from the same
# sources as the host programs, with DOS itself under the run time and the
# console on the PC's screen. Linked to ELF by dos/real/dos.ld, then
# copied out by objcopy as the .EXE, whose MZ header the script lays out.
set(root ${PROJECT_SOURCE_DIR})
set(linker_script ${root}/dos/real/dos.ld)

# The first three arguments of every call go in EAX, EDX and ECX rather
# than on the stack, which takes some 2 KB off ARWALK.EXE's code and so
# off the memory it runs in. dos/real/start.asm's routines take theirs so
# too. Set here rather than in the toolchain file, so that a build
# directory configured before takes it up with start.asm, the two
# always alike.
add_compile_options(-mregparm=3)

find_program(NASM nasm REQUIRED)
set(start_object ${CMAKE_BINARY_DIR}/start.o)
add_custom_command(
  OUTPUT ${start_object}
  COMMAND ${NASM} -f elf32 -w+all -w+error -o ${start_object} ${root}/dos/real/start.asm
  DEPENDS ${root}/dos/real/start.asm
  VERBATIM)

# What both programs stand on, from the folders' source lists
# (cmake/freestanding.cmake includes them): the run time and the console
# model as the host builds them, the DOS services' portable pieces, and the
# DOS build's own DOS services, language support and BIOS screen.
add_library(dos_runtime OBJECT
  ${RT_SHARED_SOURCES}
  ${CONSOLE_SHARED_SOURCES}
  ${DOS_SHARED_SOURCES}
  ${DOS_REAL_SOURCES}
  ${RT_DOS_SOURCES}
  ${CONSOLE_DOS_SOURCES})
target_include_directories(dos_runtime PRIVATE ${AREAWALK_INCLUDE_ROOT})
target_link_libraries(dos_runtime PRIVATE areawalk_warnings)

set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_LINKER> -m elf_i386 --no-check-sections --gc-sections -T ${linker_script} \
-Map=<TARGET>.map <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

function(areawalk_dos_program name)
  add_executable(${name}.ELF ${ARGN} ${start_object} $<TARGET_OBJECTS:dos_runtime>)
  set_target_properties(${name}.ELF PROPERTIES LINK_DEPENDS ${linker_script})
  target_include_directories(${name}.ELF PRIVATE ${AREAWALK_INCLUDE_ROOT})
  target_link_libraries(${name}.ELF PRIVATE areawalk_version areawalk_warnings)
  add_custom_command(TARGET ${name}.ELF POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${name}.ELF> ${CMAKE_BINARY_DIR}/${name}.EXE
    BYPRODUCTS ${CMAKE_BINARY_DIR}/${name}.EXE
    VERBATIM)
endfunction()

areawalk_dos_program(ARWALK ${ARWALK_SHARED_SOURCES} ${ARWALK_DOS_SOURCES} ${root}/arwalk/dos/main.cc)
# The list index's files compiled as one, as the file they were split from:
# without link-time optimisation their shared helpers stay the unit's own,
# and so does the code's size.
set_target_properties(ARWALK.ELF PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
set_source_files_properties(${ARWALK_LISTS_INDEX_SOURCES} PROPERTIES UNITY_GROUP filter_index)
areawalk_dos_program(ADSCREEN ${ADSCREEN_SHARED_SOURCES} ${root}/adscreen/dos/main.cc)
# adscreen's deepest run (--ans of the built-in advertisement) takes under
# 2 KB of stack: 4 KB leaves room for the interrupts that run on it.
target_link_options(ADSCREEN.ELF PRIVATE --defsym=PROGRAM_STACK_SIZE=0x1000)

# The DOSBox cases' helpers: SCRDUMP.COM keeps the text screen in a file,
# STUFFKEY.COM puts a key into the BIOS keyboard buffer, VMODE.COM sets a
# video mode, FILLATTR.COM clears the screen in an attribute, BLINKBIT.COM
# keeps whether attribute bit 7 blinks.
foreach(tool SCRDUMP STUFFKEY VMODE FILLATTR BLINKBIT)
  string(TOLOWER ${tool} source)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${tool}.COM
    COMMAND ${NASM} -f bin -w+all -w+error -I${root}/tests/dosbox/
            -o ${CMAKE_BINARY_DIR}/${tool}.COM ${root}/tests/dosbox/${source}.asm
    DEPENDS ${root}/tests/dosbox/${source}.asm ${root}/tests/dosbox/hex_argument.inc
            ${root}/tests/dosbox/file_argument.inc
    VERBATIM)
  list(APPEND dosbox_tools ${CMAKE_BINARY_DIR}/${tool}.COM)
endforeach()
add_custom_target(dosbox_tools ALL DEPENDS ${dosbox_tools})

# The real-mode check's own cases: a program for each fault it must catch
# (FARBYTE.COM ...) and CLEAN.COM, the same program without one.
foreach(fault NONE FARBYTE FARWORD FARCODE STRING32 FOREIGN STRADDLE)
  set(program ${fault})
  if(fault STREQUAL "NONE")
    set(program CLEAN)
  endif()
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${program}.COM
    COMMAND ${NASM} -f bin -w+all -w+error -DFAULT=${fault}
            -o ${CMAKE_BINARY_DIR}/${program}.COM ${root}/tests/realmode/faults.asm
    DEPENDS ${root}/tests/realmode/faults.asm
    VERBATIM)
  list(APPEND fault_programs ${CMAKE_BINARY_DIR}/${program}.COM)
endforeach()
add_custom_target(real_mode_faults ALL DEPENDS ${fault_programs})
