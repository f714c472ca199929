# The Debian package, made by `cpack -G DEB` in a configured build folder
# (scripts/package.sh does it with Debian's hardening flags). It holds what
# `cmake --install` installs, under /usr, and the install component debian.

set(KELVORAN_PACKAGE_MAINTAINER
    "Kelvoran-Spielrunde <maintainers@users.noreply.c-seed-b9d818ef.example>"
    CACHE STRING "Maintainer field of the Debian package, name and address")
# The package's own revision: a new package of the same program version
# counts it up.
set(KELVORAN_DEBIAN_RELEASE 1 CACHE STRING "Debian revision of the package")

# The changelog's newest entry dates the package: every file in it, and the
# archive itself, carries that time (SOURCE_DATE_EPOCH, which CPack honours),
# so two packages of the same sources are the same bytes. The changelog is
# filled in here, before CPack's configuration is written; an epoch the caller
# sets wins, as everywhere SOURCE_DATE_EPOCH is known.
set(KELVORAN_DEBIAN_CHANGELOG ${PROJECT_BINARY_DIR}/resources/desktop/changelog.Debian.in)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${KELVORAN_DEBIAN_CHANGELOG} @ONLY)
find_program(DPKG_PARSECHANGELOG_PROGRAM dpkg-parsechangelog)
if(DPKG_PARSECHANGELOG_PROGRAM)
    execute_process(COMMAND ${DPKG_PARSECHANGELOG_PROGRAM} -l ${KELVORAN_DEBIAN_CHANGELOG} -STimestamp
        OUTPUT_VARIABLE CPACK_KELVORAN_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_options.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvoran-creator)
set(CPACK_PACKAGE_VENDOR "Kelvoran-Spielrunde")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KELVORAN_PACKAGE_MAINTAINER})
# The user reads this in the package manager; the program speaks German.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sternsysteme für das Rollenspiel Kelvoran auswürfeln")
set(CPACK_PACKAGE_DESCRIPTION
    "Ein Werkzeug für die Spielleitung des Science-Fiction-Rollenspiels Kelvoran.
Auf einen Klick würfelt es ein vollständiges Sternsystem nach den Tabellen
des Spiels aus: Zentralsterne, Bahnen und Lebenszone, Gasriesen, Planeten,
Asteroidengürtel, Monde und Ringe, Raumstationen, Weltprofile und
Gesellschaftswerte. Jedes System steht in einem eigenen Fenster als
bearbeitbare Tabelle und wird als Systemdatei (.KVX) gespeichert.

Das Paket enthält das Programm kelvoran-creator und Werkzeuge für die
Befehlszeile, darunter kelvoran-roll, das Systeme ohne Fenster auswürfelt.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# One package of everything installed and the papers only the package carries
# (the changelog, the copyright, lintian's overrides: component debian, which
# a plain `cmake --install` leaves out).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
# Unspecified: the component of every install() that names none.
set(CPACK_COMPONENTS_ALL Unspecified debian)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KELVORAN_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELVORAN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link decide the dependencies (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's German texts for its dialogs, and its Wayland platform: without it the
# program runs through XWayland on a Wayland desktop. It starts without
# either.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
