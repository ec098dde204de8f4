# Icon, desktop entry, AppStream data, manual pages, install layout and the Debian package.
# The programs live in lib/krumenwart/ (their folder is where plug-ins in "Extern" and an old settings
# file are looked for); bin/ only holds links to them.

set(KW_HOMEPAGE "https://krumenwart.de/" CACHE STRING "Project homepage (AppStream data; the README screenshot is published below it)")
set(KW_PROGRAM_DIR lib/krumenwart)

# Icon: one drawing, rendered to PNG at build time.
find_program(KW_RSVG_CONVERT rsvg-convert REQUIRED)
set(KW_ICON_SVG ${CMAKE_SOURCE_DIR}/data/icons/krumenwart.svg)
set(KW_ICON_PNGS)
foreach(size 48 128 256)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}/krumenwart.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
    COMMAND ${KW_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${KW_ICON_SVG}
    DEPENDS ${KW_ICON_SVG} VERBATIM)
  list(APPEND KW_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${KW_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps)
# The window icon is built into the program.
qt_add_resources(krumenwart_gui krumenwart_icons PREFIX /krumenwart BASE ${CMAKE_BINARY_DIR}/icons FILES ${KW_ICON_PNGS})

# Manual pages from the programs' own --help.
set(KW_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(KW_MAN_FILES_TEXT "Einstellungen: ~/.config/Krumenwart/KRUMWART.ini. Jahresdateien, Hilfslisten und das Protokoll (Log/KRUMWART.log) liegen im Datenordner. Zusatzmodule: /usr/lib/krumenwart/Extern/*.so.")
add_custom_command(OUTPUT ${KW_MAN_DIR}/krumenwart-cli.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KW_MAN_DIR}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:krumenwart-cli> -DNAME=krumenwart-cli
          "-DSUMMARY=Schlagkartei ohne Fenster: Auswertungen, Ausdrucke, Prüfungen und Datenausgabe"
          "-DSECTION_TITLE=Krumenwart" -DSUBCOMMANDS=ON "-DFILES_TEXT=${KW_MAN_FILES_TEXT}" "-DSEE_ALSO=krumenwart(1)"
          -DOUT=${KW_MAN_DIR}/krumenwart-cli.1 -P ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
  COMMAND gzip -9nf ${KW_MAN_DIR}/krumenwart-cli.1
  DEPENDS krumenwart-cli ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake VERBATIM)
add_custom_command(OUTPUT ${KW_MAN_DIR}/krumenwart.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KW_MAN_DIR}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:krumenwart> -DNAME=krumenwart
          "-DSUMMARY=Schlagkartei für Ackerbaubetriebe" "-DSECTION_TITLE=Krumenwart"
          "-DFILES_TEXT=${KW_MAN_FILES_TEXT}" "-DSEE_ALSO=krumenwart-cli(1)"
          -DOUT=${KW_MAN_DIR}/krumenwart.1 -P ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
  COMMAND gzip -9nf ${KW_MAN_DIR}/krumenwart.1
  DEPENDS krumenwart ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake VERBATIM)
add_custom_target(manpages ALL DEPENDS ${KW_MAN_DIR}/krumenwart-cli.1.gz ${KW_MAN_DIR}/krumenwart.1.gz)
install(FILES ${KW_MAN_DIR}/krumenwart.1.gz ${KW_MAN_DIR}/krumenwart-cli.1.gz DESTINATION share/man/man1)

# Desktop entry and AppStream data.
configure_file(${CMAKE_SOURCE_DIR}/data/de.krumenwart.Krumenwart.metainfo.xml
               ${CMAKE_BINARY_DIR}/data/de.krumenwart.Krumenwart.metainfo.xml @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/data/krumenwart.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/data/de.krumenwart.Krumenwart.metainfo.xml DESTINATION share/metainfo)

# Programs, their links and the (empty) plug-in folder.
install(TARGETS krumenwart krumenwart-cli RUNTIME DESTINATION ${KW_PROGRAM_DIR})
install(DIRECTORY DESTINATION ${KW_PROGRAM_DIR}/Extern)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/links)
foreach(program krumenwart krumenwart-cli)
  file(CREATE_LINK ../${KW_PROGRAM_DIR}/${program} ${CMAKE_BINARY_DIR}/links/${program} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/links/${program} DESTINATION bin)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/krumenwart)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION share/doc/krumenwart)

# Debian package (scripts/package.sh): dependencies found by dpkg-shlibdeps; the printouts need the
# DejaVu fonts and the German Qt dialogs need Qt's translations, which no library link reveals.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME krumenwart)
set(CPACK_PACKAGE_VENDOR "Krumenwart-Entwickler")
set(KW_MAINTAINER "Krumenwart-Entwickler <info@krumenwart.de>" CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${KW_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Schlagkartei für Ackerbaubetriebe")
set(CPACK_PACKAGE_DESCRIPTION "Krumenwart keeps the field record of an arable farm: fields per harvest year,\nevery work operation, fertiliser planning, nutrient and humus balances,\ncontribution margins, land and lease register and crop rotation plans.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KW_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
