# Installs the build into an empty prefix and compares what arrived with
# EXPECTED (paths below the prefix); each installed program answers
# --version with its name and the project's VERSION. Inputs: BUILD_DIR,
# PREFIX, EXPECTED, VERSION.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()
foreach(path IN LISTS expected)
  if(path MATCHES "/(arwalk|adscreen)$")
    get_filename_component(name ${path} NAME)
    execute_process(COMMAND ${PREFIX}/${path} --version RESULT_VARIABLE status
                    OUTPUT_VARIABLE answer ERROR_VARIABLE answer)
    if(NOT status EQUAL 0 OR NOT answer STREQUAL "${name} ${VERSION}\n")
      message(FATAL_ERROR "${path} --version: status ${status}, \"${answer}\"; "
                          "expected \"${name} ${VERSION}\"")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "installed exactly: ${installed}")
