# Installs the build under ROOT/usr as the package does, puts the example
# drop-ins where an operator puts them (ROOT/etc/systemd/system) and
# systemd's own units into ROOT, then runs `systemd-analyze verify
# --root=ROOT` on the units of the board BOARD: it must pass and say
# nothing. Inputs: BUILD_DIR, ROOT, ANALYZE, UNIT_DIR, DOC_DIR.
file(REMOVE_RECURSE ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${ROOT}/usr
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
set(units ${ROOT}/usr/${UNIT_DIR})
foreach(unit arwalk@.service arwalk@.timer arwalk@.path)
  if(NOT EXISTS ${units}/${unit})
    message(FATAL_ERROR "${unit} is not installed in ${units}")
  endif()
endforeach()
# The targets and slices the units depend on by default, as the machine's
# systemd has them (copied by the shell: their names hold backslashes).
set(system_units /usr/lib/systemd/system)
if(NOT EXISTS ${system_units}/sysinit.target)
  set(system_units /lib/systemd/system)
endif()
execute_process(COMMAND sh -c "cp -P \"$0\"/*.target \"$0\"/*.slice \"$1\""
                        ${system_units} ${units}
                RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "systemd's own units could not be copied from ${system_units}: ${output}")
endif()
file(COPY ${ROOT}/usr/${DOC_DIR}/examples/systemd/ DESTINATION ${ROOT}/etc/systemd/system)
foreach(dropin arwalk@BOARD.service.d/board.conf arwalk@BOARD.path.d/board.conf)
  if(NOT EXISTS ${ROOT}/etc/systemd/system/${dropin})
    message(FATAL_ERROR "the example drop-in ${dropin} is not shipped")
  endif()
endforeach()
# Documentation=man:arwalk(1) is looked up with man, in the root's pages.
set(ENV{MANPATH} ${ROOT}/usr/share/man)
execute_process(COMMAND ${ANALYZE} verify --root=${ROOT}
                        arwalk@BOARD.service arwalk@BOARD.timer arwalk@BOARD.path
                WORKING_DIRECTORY ${ROOT}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "systemd-analyze verify: status ${result}\n${output}")
endif()
file(REMOVE_RECURSE ${ROOT})
message(STATUS "systemd-analyze verify passes on the units with the example drop-ins")
