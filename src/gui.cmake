# The desktop program: the Qt 6 Widgets windows over the core, the only layer
# that includes Qt. The windows, the units they are laid out in
# (design_units.h) and the Qt platform pieces build as one library, which the
# program and its GUI tests link.
find_package(Qt6 REQUIRED COMPONENTS Widgets LinguistTools)

set(_gui ${PROJECT_SOURCE_DIR}/src/gui)
add_library(tessaro_gui STATIC
  ${_gui}/design_units.cpp
  ${_gui}/accessibility.cpp
  ${_gui}/focus_ring.cpp
  ${_gui}/qt_platform.cpp
  ${_gui}/render_window_widget.cpp
  ${_gui}/doodle_pad.cpp
  ${_gui}/report_window.cpp
  ${_gui}/probe_window.cpp
  ${_gui}/parameter_window.cpp
  ${_gui}/library_window.cpp
  ${_gui}/settings_file.cpp
  ${_gui}/desktop_program.cpp
  ${_gui}/startup.cpp
  ${_gui}/language.cpp
  ${_gui}/signal_watch.cpp
)
# The windows connect their signals to lambdas; the meta-object compiler
# runs for the library window alone, whose model and texts (tr) need it.
set_target_properties(tessaro_gui PROPERTIES AUTOMOC ON)
target_link_libraries(tessaro_gui PUBLIC tessaro_core Qt6::Widgets PRIVATE tessaro_options)
# The Qt texts are written in Japanese; the English translation is kept in
# translations/ (refreshed from the sources by the update_translations
# target) and built into the program as :/i18n/tessaro_en.qm.
qt_add_translations(tessaro_gui
  TS_FILES ${PROJECT_SOURCE_DIR}/translations/tessaro_en.ts
  RESOURCE_PREFIX /i18n
  LUPDATE_OPTIONS -source-language ja -target-language en -locations none
)

add_executable(tessaro ${_gui}/main.cpp)
target_compile_definitions(tessaro PRIVATE TESSARO_VERSION="${PROJECT_VERSION}" TESSARO_APP_ID="${TESSARO_APP_ID}")
qt_add_resources(tessaro tessaro_icons
  PREFIX /icons
  BASE ${PROJECT_SOURCE_DIR}/data
  FILES ${PROJECT_SOURCE_DIR}/data/tessaro.png
)
target_link_libraries(tessaro PRIVATE tessaro_gui tessaro_core tessaro_options)

install(TARGETS tessaro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The desktop entry is written at install time, with the program's full path.
install(CODE "
  set(TEMPLATE \"${PROJECT_SOURCE_DIR}/data/tessaro.desktop.in\")
  set(APP_ID \"${TESSARO_APP_ID}\")
  set(BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(WORK \"${CMAKE_CURRENT_BINARY_DIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")
")
configure_file(${PROJECT_SOURCE_DIR}/data/tessaro.metainfo.xml.in ${TESSARO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${TESSARO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/tessaro.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${TESSARO_APP_ID}.svg)
install(FILES ${PROJECT_SOURCE_DIR}/data/tessaro.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
  RENAME ${TESSARO_APP_ID}.png)
# The icon at the sizes docks, menus and software centres ask for. Each is
# drawn from tessaro.svg, and drawn again whenever it changes, with
# librsvg2-bin's `rsvg-convert -w N -h N data/tessaro.svg -o data/tessaro-N.png`.
foreach(size 48 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/data/tessaro-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${TESSARO_APP_ID}.png)
endforeach()
