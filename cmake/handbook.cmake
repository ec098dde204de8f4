# The handbook: the Markdown chapters in docs/handbuch turned into HTML by cmark, with pictures of every
# window made offscreen on the demo farm, every internal link, anchor and picture checked (the build fails
# otherwise), built into the program as resources and installed as HTML.

find_program(KW_CMARK cmark REQUIRED)

add_executable(handbook_html src/buildtools/handbook_html.cpp)
target_link_libraries(handbook_html PRIVATE kw_settings Qt6::Core)
set_target_properties(handbook_html PROPERTIES AUTOMOC OFF)

# The picture maker opens every registered window; the GUI tests check it as well.
add_library(krumenwart_screenshots STATIC src/app/screenshots.cpp src/app/screenshots.h)
target_link_libraries(krumenwart_screenshots PUBLIC krumenwart_app)
add_executable(krumenwart-bilder src/app/screenshots_main.cpp)
target_link_libraries(krumenwart-bilder PRIVATE krumenwart_screenshots)

set(KW_HB ${CMAKE_BINARY_DIR}/handbuch)
file(GLOB KW_HB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/handbuch/*.md)
add_custom_command(OUTPUT ${KW_HB}/bilder.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KW_HB}/demo ${KW_HB}/bilder
  COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:krumenwart-cli> -DOUT=${KW_HB}/demo -P ${CMAKE_SOURCE_DIR}/cmake/handbook_demo.cmake
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:krumenwart-bilder> ${KW_HB}/demo ${KW_HB}/bilder
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KW_HB}/demo
  COMMAND ${CMAKE_COMMAND} -E touch ${KW_HB}/bilder.stamp
  DEPENDS krumenwart-bilder krumenwart-cli ${CMAKE_SOURCE_DIR}/cmake/handbook_demo.cmake
  COMMENT "Bildschirmfotos für das Handbuch" VERBATIM)
add_custom_command(OUTPUT ${KW_HB}/html/handbuch.qrc
  COMMAND handbook_html ${KW_CMARK} ${CMAKE_SOURCE_DIR}/docs/handbuch ${KW_HB}/bilder ${KW_HB}/html
  DEPENDS handbook_html ${KW_HB_SOURCES} ${KW_HB}/bilder.stamp
  COMMENT "Handbuch: HTML und Verweisprüfung" VERBATIM)
add_custom_command(OUTPUT ${KW_HB}/qrc_handbuch.cpp
  COMMAND Qt6::rcc --name handbuch --output ${KW_HB}/qrc_handbuch.cpp ${KW_HB}/html/handbuch.qrc
  DEPENDS ${KW_HB}/html/handbuch.qrc VERBATIM)
add_custom_target(handbuch DEPENDS ${KW_HB}/qrc_handbuch.cpp)
set_source_files_properties(${KW_HB}/qrc_handbuch.cpp PROPERTIES GENERATED TRUE SKIP_PRECOMPILE_HEADERS ON
                            SKIP_AUTOMOC ON)

target_sources(krumenwart PRIVATE ${KW_HB}/qrc_handbuch.cpp)
if(TARGET krumenwart_gui_tests)
  target_sources(krumenwart_gui_tests PRIVATE ${KW_HB}/qrc_handbuch.cpp)
  target_link_libraries(krumenwart_gui_tests PRIVATE krumenwart_screenshots)
endif()

# The GDAL version for the about box, when the program uses GDAL.
if(GDAL_FOUND AND GDAL_VERSION)
  target_compile_definitions(krumenwart_gui PRIVATE KW_GDAL_VERSION="${GDAL_VERSION}")
endif()

install(DIRECTORY ${KW_HB}/html/ DESTINATION share/doc/krumenwart/handbuch
        PATTERN "handbuch.qrc" EXCLUDE)
