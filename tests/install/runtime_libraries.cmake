cmake_minimum_required(VERSION 3.25)
# Checks that each of PROGRAMS is linked as a distribution links its
# programs: dynamically (it has a program interpreter), and needing no
# shared library but the C library's own (libc and its loader), so that
# it runs wherever the C library is, with no C++ run time installed.
# Inputs: READELF, PROGRAMS.
set(allowed "^(libc\\.so\\.6|ld-linux[-a-z0-9_]*\\.so\\.[0-9]+)$")
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${READELF} --program-headers --dynamic ${program}
                  RESULT_VARIABLE result OUTPUT_VARIABLE table ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${READELF} failed on ${program}:\n${errors}")
  endif()
  if(NOT table MATCHES "INTERP")
    message(FATAL_ERROR "${program} is linked statically: it has no program interpreter")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" entries "${table}")
  set(needed)
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${entry}")
    list(APPEND needed ${library})
  endforeach()
  if(NOT "libc.so.6" IN_LIST needed)
    message(FATAL_ERROR "${program} does not link the C library dynamically: it needs ${needed}")
  endif()
  foreach(library IN LISTS needed)
    if(NOT library MATCHES "${allowed}")
      message(FATAL_ERROR "${program} needs ${library} at run time (it needs ${needed}); "
                          "only the C library's own may be needed")
    endif()
  endforeach()
  message(STATUS "${program} needs ${needed}")
endforeach()
