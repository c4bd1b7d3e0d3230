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

# The run time and the console's model: what both programs stand on in
# both builds. The console's outputs for a host terminal are host code.
# Files are picked by folder and name only, never by a pattern over the
# whole path, which would also meet the folders above the checkout.
function(areawalk_runtime_sources out)
  set(root ${PROJECT_SOURCE_DIR})
  file(GLOB rt ${root}/rt/*.cc)
  set(console)
  foreach(name console screen cp437)
    list(APPEND console ${root}/console/${name}.cc)
  endforeach()
  set(${out} ${rt} ${console} PARENT_SCOPE)
endfunction()

# One program's code without its host main.cc.
function(areawalk_program_sources program out)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${program}/*.cc)
  list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${program}/main.cc)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The code that both builds share: the run time, the console model and
# both programs' code.
function(areawalk_freestanding_sources out)
  areawalk_runtime_sources(runtime)
  areawalk_program_sources(arwalk arwalk)
  areawalk_program_sources(adscreen adscreen)
  set(${out} ${runtime} ${arwalk} ${adscreen} PARENT_SCOPE)
endfunction()

# The DOS build uses the list above and compiles the code its own way.
if(AREAWALK_DOS)
  return()
endif()

areawalk_freestanding_sources(AREAWALK_FREESTANDING_SOURCES)
# Found again at every configure: new files take part at once.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/rt ${PROJECT_SOURCE_DIR}/arwalk
             ${PROJECT_SOURCE_DIR}/adscreen ${PROJECT_SOURCE_DIR}/console)

# Compiled as the DOS build compiles, never with the sanitizer options of
# the host build (areawalk_sanitizers), which would make it need their
# run-time libraries, nor to link-time objects, whose symbols nm cannot
# read.
function(areawalk_freestanding_target target)
  target_compile_options(${target} PRIVATE ${AREAWALK_FREESTANDING_FLAGS})
  target_include_directories(${target} PRIVATE ${AREAWALK_INCLUDE_ROOT})
  target_link_libraries(${target} PRIVATE areawalk_warnings)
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
