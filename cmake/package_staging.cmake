# Run by CPack once it has installed (and stripped) into its staging
# folder, before it packs, to give the package what a Debian package
# holds: programs without the compiler's version notes (the .comment
# section, which Debian's own strip removes too), the manual pages
# gzipped, as man reads them, and in /usr/share/doc/areawalk the copyright
# and the Debian changelog, gzipped as changelog.Debian.gz. gzip -n leaves
# out the name and time, so the same text always packs to the same bytes.
set(staging ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

file(GLOB programs ${staging}/bin/*)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_AREAWALK_OBJCOPY} --remove-section=.comment ${program}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CPACK_AREAWALK_OBJCOPY} on ${program} failed (${result})")
  endif()
endforeach()

function(gzip_in_place path)
  execute_process(COMMAND gzip -9 -n -f ${path} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${path} failed (${result})")
  endif()
endfunction()

file(GLOB_RECURSE pages ${staging}/share/man/*.1)
if(NOT pages)
  message(FATAL_ERROR "no manual pages in ${staging}/share/man")
endif()
foreach(page IN LISTS pages)
  gzip_in_place(${page})
endforeach()

set(documents ${staging}/share/doc/${CPACK_PACKAGE_NAME})
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(MAKE_DIRECTORY ${documents})
file(COPY_FILE ${CPACK_AREAWALK_DEBIAN_DIR}/copyright ${documents}/copyright)
file(COPY_FILE ${CPACK_AREAWALK_DEBIAN_DIR}/changelog ${documents}/changelog.Debian)
file(CHMOD ${documents}/copyright ${documents}/changelog.Debian PERMISSIONS ${readable})
gzip_in_place(${documents}/changelog.Debian)

# What lintian is told to leave alone, each tag with its reason in the file.
set(overrides ${staging}/share/lintian/overrides)
file(MAKE_DIRECTORY ${overrides})
file(COPY_FILE ${CPACK_AREAWALK_DEBIAN_DIR}/lintian-overrides ${overrides}/${CPACK_PACKAGE_NAME})
file(CHMOD ${overrides}/${CPACK_PACKAGE_NAME} PERMISSIONS ${readable})
