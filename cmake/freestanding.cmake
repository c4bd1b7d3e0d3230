# The freestanding check: the run time, the console model and both
# programs' code are compiled once more as the DOS build compiles them
# (no exceptions, no RTTI, no hosted library), then checked so that a
# std::string, a container, iostreams or a `new` in that code fails the
# host build too:
#  - every header a source reaches must be the project's own or one that
#    the allowed standard headers (<cstdint>, <cstddef>, <type_traits>,
#    <climits>) bring in themselves;
#  - the objects together may need nothing from outside but memcpy,
#    memset, memmove and memcmp, which the DOS run time provides.

set(AREAWALK_FREESTANDING_FLAGS
    -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -fno-stack-protector -fno-pic -fno-asynchronous-unwind-tables)

# Each folder names its sources in its sources.cmake, one line a file
# (<FOLDER>_SHARED_SOURCES for what both builds compile): the host
# libraries, this check and the DOS build take them from there, so that a
# file named once is in all three.
foreach(folder dos rt console arwalk adscreen)
  include(${PROJECT_SOURCE_DIR}/${folder}/sources.cmake)
endforeach()

# The code that both builds share: the portable pieces of the DOS
# services, the run time, the console's model (its outputs for a host
# terminal are host code) and both programs' code without their entry
# points.
set(AREAWALK_FREESTANDING_SOURCES ${DOS_SHARED_SOURCES} ${RT_SHARED_SOURCES}
    ${CONSOLE_SHARED_SOURCES} ${ARWALK_SHARED_SOURCES} ${ARWALK_HOST_SOURCES}
    ${ADSCREEN_SHARED_SOURCES})

# The DOS build uses the lists above and compiles the code its own way.
if(AREAWALK_DOS)
  return()
endif()

# Compiled as the DOS build compiles, never with the sanitizer options of
# the host build (areawalk_sanitizers), which would make it need their
# run-time libraries, nor to link-time objects, whose symbols nm cannot
# read.
function(areawalk_freestanding_target target)
  target_compile_options(${target} PRIVATE ${AREAWALK_FREESTANDING_FLAGS})
  target_include_directories(${target} PRIVATE ${AREAWALK_INCLUDE_ROOT})
  target_link_libraries(${target} PRIVATE areawalk_version areawalk_warnings)
  set_target_properties(${target} PROPERTIES AREAWALK_FREESTANDING ON
    INTERPROCEDURAL_OPTIMIZATION OFF INTERPROCEDURAL_OPTIMIZATION_RELEASE OFF
    INTERPROCEDURAL_OPTIMIZATION_RELWITHDEBINFO OFF)
endfunction()

add_library(freestanding_objects OBJECT ${AREAWALK_FREESTANDING_SOURCES})
areawalk_freestanding_target(freestanding_objects)

set(stamp ${CMAKE_BINARY_DIR}/freestanding_check.stamp)
add_custom_command(
  OUTPUT ${stamp}
  COMMAND ${CMAKE_COMMAND}
          -DCXX=${CMAKE_CXX_COMPILER}
          -DNM=${CMAKE_NM}
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          "-DFLAGS=-std=c++20;${AREAWALK_FREESTANDING_FLAGS}"
          "-DSOURCES=${AREAWALK_FREESTANDING_SOURCES}"
          "-DOBJECTS=$<TARGET_OBJECTS:freestanding_objects>"
          -DSTAMP=${stamp}
          -P ${PROJECT_SOURCE_DIR}/cmake/freestanding_check.cmake
  DEPENDS freestanding_objects $<TARGET_OBJECTS:freestanding_objects>
          ${PROJECT_SOURCE_DIR}/cmake/freestanding_check.cmake
  COMMENT "Checking that the shared code is freestanding"
  VERBATIM)
add_custom_target(freestanding_check ALL DEPENDS ${stamp})

# The check itself refuses what it is there to refuse: a hosted header and
# a heap allocation.
if(BUILD_TESTING)
  set(probes ${PROJECT_SOURCE_DIR}/tests/freestanding)
  add_library(freestanding_probe OBJECT ${probes}/takes_heap.cc)
  areawalk_freestanding_target(freestanding_probe)
  # Built with everything, so that the test finds its object.
  add_custom_target(freestanding_probe_built ALL DEPENDS freestanding_probe)
  function(areawalk_freestanding_probe name sources objects expected)
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DNM=${CMAKE_NM}
                     -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                     "-DFLAGS=-std=c++20;${AREAWALK_FREESTANDING_FLAGS}"
                     "-DSOURCES=${sources}" "-DOBJECTS=${objects}"
                     -DSTAMP=${CMAKE_BINARY_DIR}/${name}.stamp
                     -P ${PROJECT_SOURCE_DIR}/cmake/freestanding_check.cmake)
    set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}"
                                            LABELS freestanding)
  endfunction()
  areawalk_freestanding_probe(FreestandingCheck.RefusesHostedHeader
    ${probes}/takes_string.cc "" "takes_string.cc includes [^\n]*/string\n")
  areawalk_freestanding_probe(FreestandingCheck.RefusesHeap
    ${probes}/takes_heap.cc "$<TARGET_OBJECTS:freestanding_probe>" "operator new")
endif()
