# Run by CPack once it has installed into its staging folder, before it
# packs: the package carries the manual pages gzipped, as Debian packages
# do and man reads them. gzip -n leaves out the name and time, so the
# same page always packs to the same bytes.
file(GLOB_RECURSE pages ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.1)
if(NOT pages)
  message(FATAL_ERROR "no manual pages in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9 -n -f ${page} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${page} failed (${result})")
  endif()
endforeach()
