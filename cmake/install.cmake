# What `cmake --install` puts in place: the two programs and their manual
# pages, nothing else (the sample-board generator, the tests and the
# benchmarks stay in the build tree).
install(TARGETS arwalk adscreen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/arwalk.1 ${PROJECT_SOURCE_DIR}/man/adscreen.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A clean install into an empty prefix holds exactly those four files,
# and the programs it holds give the project's version.
if(BUILD_TESTING)
  add_test(NAME Install.PutsTheProgramsAndTheirManualPagesOnly
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_BINARY_DIR}/install-check -DVERSION=${PROJECT_VERSION}
                   "-DEXPECTED=${CMAKE_INSTALL_BINDIR}/adscreen;${CMAKE_INSTALL_BINDIR}/arwalk;${CMAKE_INSTALL_MANDIR}/man1/adscreen.1;${CMAKE_INSTALL_MANDIR}/man1/arwalk.1"
                   -P ${PROJECT_SOURCE_DIR}/tests/install/install_layout.cmake)
  set_tests_properties(Install.PutsTheProgramsAndTheirManualPagesOnly PROPERTIES LABELS install)
  # The sanitizer and fuzz builds link their run-time libraries as well.
  if(CMAKE_READELF AND NOT AREAWALK_SANITIZE AND NOT AREAWALK_FUZZ)
    add_test(NAME Install.ProgramsNeedTheCLibraryAlone
             COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF}
                     "-DPROGRAMS=$<TARGET_FILE:arwalk>;$<TARGET_FILE:adscreen>"
                     -P ${PROJECT_SOURCE_DIR}/tests/install/runtime_libraries.cmake)
    set_tests_properties(Install.ProgramsNeedTheCLibraryAlone PROPERTIES LABELS install)
  endif()
endif()

# The Debian package: `cpack -G DEB` in the build directory (.ci/run builds,
# installs and removes it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME areawalk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "AREAWALK maintainers <maintainers@areawalk.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Telegard board tools: file-area lister and advertisement screen")
set(CPACK_PACKAGE_DESCRIPTION "\
arwalk writes the list of a Telegard bulletin board's file-area directories
from the board's own CONFIG.TG and FAREAS.DAT, choosing areas by include and
exclude lists of wildcard patterns, for a board served by a DOS emulator.
adscreen paints the board's colour advertisement on the terminal and waits
for a key.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_man_pages.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ libraries the programs need, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
