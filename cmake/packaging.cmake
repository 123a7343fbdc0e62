# SPDX-License-Identifier: GPL-3.0-or-later
# Installation where a Debian system expects it, and a .deb built by CPack.
include(GNUInstallDirs)

set(ORMIC_PACKAGE ormic)
set(ORMIC_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${ORMIC_PACKAGE})
set(ORMIC_MAINTAINER "Ormic developers <ormic-devel@example.org>")
set(ORMIC_GENERATED ${CMAKE_BINARY_DIR}/packaging)

# The release date in the forms the changelog, the manual pages and the
# AppStream file want it.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
                        date -u -d "${ORMIC_RELEASE_DATE}" "+%a, %d %b %Y 12:00:00 +0000"
                OUTPUT_VARIABLE ORMIC_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE date_status)
if(NOT date_status EQUAL 0)
  message(FATAL_ERROR "ORMIC_RELEASE_DATE '${ORMIC_RELEASE_DATE}' is not a date (YYYY-MM-DD)")
endif()

# Files that carry the version: generated here, compressed at build time
# (gzip -n: no name or time stamp, so that the package is reproducible).
set(ORMIC_GZ_FILES)
function(ormic_gzip source compressed)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND gzip -n -9 -c ${source} > ${compressed}
                     DEPENDS ${source} VERBATIM)
  set(ORMIC_GZ_FILES ${ORMIC_GZ_FILES} ${compressed} PARENT_SCOPE)
endfunction()

# The package is native (its version is the program's version, with no Debian
# revision), so its changelog is changelog.gz, not changelog.Debian.gz.
configure_file(packaging/changelog.in ${ORMIC_GENERATED}/changelog @ONLY)
ormic_gzip(${ORMIC_GENERATED}/changelog ${ORMIC_GENERATED}/changelog.gz)
foreach(program vantor brenmar)
  configure_file(packaging/man/${program}.1.in ${ORMIC_GENERATED}/${program}.1 @ONLY)
  ormic_gzip(${ORMIC_GENERATED}/${program}.1 ${ORMIC_GENERATED}/${program}.1.gz)
  configure_file(packaging/io.github.ormic.${program}.metainfo.xml.in
                 ${ORMIC_GENERATED}/io.github.ormic.${program}.metainfo.xml @ONLY)
endforeach()
add_custom_target(ormic_package_files ALL DEPENDS ${ORMIC_GZ_FILES})

install(TARGETS vantor brenmar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, and CPack) also drops the
# compiler's .comment and .note sections, as Debian's own packages do.
if(CMAKE_STRIP)
  foreach(program vantor brenmar)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
      endif()")
  endforeach()
endif()
install(FILES packaging/vantor.desktop packaging/brenmar.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/vantor.svg packaging/brenmar.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${ORMIC_GENERATED}/io.github.ormic.vantor.metainfo.xml
              ${ORMIC_GENERATED}/io.github.ormic.brenmar.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ORMIC_GENERATED}/vantor.1.gz ${ORMIC_GENERATED}/brenmar.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md docs/methods.md CITATION.cff packaging/copyright ${ORMIC_GENERATED}/changelog.gz
        DESTINATION ${ORMIC_DOCDIR})
install(FILES examples/garnet_peridotite.txt examples/spinel_peridotite.txt
              examples/garnet_peridotite.xlsx examples/spinel_peridotite.xlsx
              examples/garnet_peridotite.ods examples/spinel_peridotite.ods
              examples/garnet_peridotite.csv examples/spinel_peridotite.csv
        DESTINATION ${ORMIC_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME ${ORMIC_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ormic")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "oxygen fugacity of garnet and spinel peridotite (vantor, brenmar)")
set(CPACK_PACKAGE_DESCRIPTION
    "vantor (garnet - olivine - orthopyroxene) and brenmar (spinel - olivine -\n\
orthopyroxene) compute mineral formulae, end-member activities, log fO2 from\n\
several redox equilibria with propagated uncertainties, a covariance-weighted\n\
mean and every value relative to the FMQ buffer, from electron-microprobe\n\
analyses in a plain-text sample file.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ORMIC_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The shared libraries (Qt among them) come from dpkg-shlibdeps; the window's
# fixed-pitch font is a package of its own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(WITH_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-freefont-ttf")
endif()
include(CPack)
