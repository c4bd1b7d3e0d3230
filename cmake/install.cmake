# What `cmake --install` puts in place: the two programs and their manual
# pages, nothing else (the sample-board generator, the tests and the
# benchmarks stay in the build tree).
install(TARGETS arwalk adscreen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/arwalk.1 ${PROJECT_SOURCE_DIR}/man/adscreen.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The systemd units that write a board's list nightly (arwalk@.timer) and
# when its areas change (arwalk@.path), in the unit directory of the
# package's prefix (/usr/lib/systemd/system for the Debian package), and
# the example drop-ins that say per board what the units cannot, beside
# the documents. The units run /usr/bin/arwalk, where the package puts it.
set(AREAWALK_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING
    "Where the systemd units go, below the install prefix")
install(FILES ${PROJECT_SOURCE_DIR}/systemd/arwalk@.service ${PROJECT_SOURCE_DIR}/systemd/arwalk@.timer
              ${PROJECT_SOURCE_DIR}/systemd/arwalk@.path
        DESTINATION ${AREAWALK_SYSTEMD_UNIT_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/systemd/examples/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/systemd)
set(systemd_files
    "${AREAWALK_SYSTEMD_UNIT_DIR}/arwalk@.path;${AREAWALK_SYSTEMD_UNIT_DIR}/arwalk@.service"
    "${AREAWALK_SYSTEMD_UNIT_DIR}/arwalk@.timer"
    "${CMAKE_INSTALL_DOCDIR}/examples/systemd/arwalk@BOARD.path.d/board.conf"
    "${CMAKE_INSTALL_DOCDIR}/examples/systemd/arwalk@BOARD.service.d/board.conf")

# A clean install into an empty prefix holds exactly those files, and the
# programs it holds give the project's version.
if(BUILD_TESTING)
  add_test(NAME Install.PutsTheProgramsAndTheirManualPagesOnly
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_BINARY_DIR}/install-check -DVERSION=${PROJECT_VERSION}
                   "-DEXPECTED=${CMAKE_INSTALL_BINDIR}/adscreen;${CMAKE_INSTALL_BINDIR}/arwalk;${CMAKE_INSTALL_MANDIR}/man1/adscreen.1;${CMAKE_INSTALL_MANDIR}/man1/arwalk.1;${systemd_files}"
                   -P ${PROJECT_SOURCE_DIR}/tests/install/install_layout.cmake)
  set_tests_properties(Install.PutsTheProgramsAndTheirManualPagesOnly PROPERTIES LABELS install)
  # The units and the example drop-ins, installed into a scratch root with
  # systemd's own units, pass systemd-analyze verify without a word.
  find_program(SYSTEMD_ANALYZE systemd-analyze)
  if(SYSTEMD_ANALYZE)
    add_test(NAME Install.SystemdUnitsVerifyCleanWithTheExampleDropIns
             COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                     -DROOT=${CMAKE_BINARY_DIR}/systemd-check -DANALYZE=${SYSTEMD_ANALYZE}
                     -DUNIT_DIR=${AREAWALK_SYSTEMD_UNIT_DIR} -DDOC_DIR=${CMAKE_INSTALL_DOCDIR}
                     -P ${PROJECT_SOURCE_DIR}/tests/install/systemd_units.cmake)
    set_tests_properties(Install.SystemdUnitsVerifyCleanWithTheExampleDropIns
                         PROPERTIES LABELS install)
  endif()
  # The sanitizer and fuzz builds link their run-time libraries as well.
  if(CMAKE_READELF AND NOT AREAWALK_SANITIZE AND NOT AREAWALK_FUZZ)
    add_test(NAME Install.ProgramsNeedTheCLibraryAlone
             COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF}
                     "-DPROGRAMS=$<TARGET_FILE:arwalk>;$<TARGET_FILE:adscreen>"
                     -P ${PROJECT_SOURCE_DIR}/tests/install/runtime_libraries.cmake)
    set_tests_properties(Install.ProgramsNeedTheCLibraryAlone PROPERTIES LABELS install)
  endif()
endif()

# The Debian package: `cpack -G DEB` in the build directory (.ci/run builds
# it, checks it with lintian, installs it into a scratch root, runs and
# removes it). Beside the programs and their pages it carries what Debian
# wants of every package, which a plain install leaves out: the copyright
# (the licence, in Debian's machine-readable form) and the Debian
# changelog, whose newest entry gives the package's Debian revision and
# must be one for the project's version.
set(debian ${PROJECT_SOURCE_DIR}/cmake/debian)
file(STRINGS ${debian}/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^areawalk \\(([^-)]+)-([^)]+)\\) ")
  message(FATAL_ERROR "${debian}/changelog does not begin with an entry "
                      "\"areawalk (VERSION-REVISION) ...\": ${newest}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The newest entry of ${debian}/changelog is for ${CMAKE_MATCH_1}, the "
                      "project's version is ${PROJECT_VERSION}: add an entry for it.")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
set(CPACK_AREAWALK_DEBIAN_DIR ${debian})
set(CPACK_AREAWALK_OBJCOPY ${CMAKE_OBJCOPY})
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${debian}/changelog)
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
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_staging.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ libraries the programs need, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
