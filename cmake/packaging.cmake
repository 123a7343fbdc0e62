# Installation where a Debian system expects it, and a .deb built by CPack.
include(GNUInstallDirs)

set(ORMIC_PACKAGE ormic)
set(ORMIC_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${ORMIC_PACKAGE})

install(TARGETS vantor brenmar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/vantor.desktop packaging/brenmar.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/vantor.svg packaging/brenmar.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES README.md DESTINATION ${ORMIC_DOCDIR})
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
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Ormic developers <ormic@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The shared libraries (Qt among them) come from dpkg-shlibdeps; the window's
# fixed-pitch font is a package of its own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(WITH_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-freefont-ttf")
endif()
include(CPack)
