# Brings the DOS build up to date before DOSBox runs its .EXE files, so
# that the DOSBox cases never judge programs older than the sources a
# maintainer has just changed. Skipped when that build was never
# configured (a host-only checkout has no .EXE to run); refused when it
# holds .EXE files with nothing that could rebuild them.
#   cmake -DDOS_BUILD=<dir> -P dos_build_refresh.cmake
if(NOT EXISTS ${DOS_BUILD}/CMakeCache.txt)
  file(GLOB programs ${DOS_BUILD}/*.EXE)
  if(programs)
    message(FATAL_ERROR "${DOS_BUILD} holds ${programs} but is no configured build, so they "
                        "may be older than the sources. Configure it again "
                        "(cmake --preset dos) or remove them.")
  endif()
  message(STATUS "no DOS build configured in ${DOS_BUILD}: skipped")
  return()
endif()

# One build at a time in that folder, however many test runs want it.
file(LOCK ${DOS_BUILD}/refresh.lock TIMEOUT 600 RESULT_VARIABLE locked)
if(NOT locked EQUAL 0)
  message(FATAL_ERROR "could not lock ${DOS_BUILD}/refresh.lock: ${locked}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${DOS_BUILD} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the DOS build in ${DOS_BUILD} failed (${result}): its .EXE files "
                      "would be older than the sources, so the DOSBox cases do not run")
endif()
