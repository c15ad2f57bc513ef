# UI resources of the settings library: themes and their images, icons by key, SVG
# recolouring, actions and shortcuts, default text styles and editor CSS, UI macros and
# the event log. Included at the end of settings/CMakeLists.txt.

target_sources(settings PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EventLogItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UiIcons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommonIcons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UiMacros.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DefTextStyles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorCss.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NamedColors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppSettingsUi.cpp
)
target_link_libraries(settings PUBLIC Qt5::Svg Qt5::Widgets Qt5::Xml)

target_sources(settings_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tests/EventLog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/UiIcons_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/UiMacros_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TextStyles_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/Themes_test.cpp
)
target_link_libraries(settings_tests PRIVATE Qt5::Svg Qt5::Widgets Qt5::Xml)

# Widget tests need a QApplication, which the settings test main does not create.
add_executable(settings_ui_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/UiMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/AppActions_test.cpp
)
target_link_libraries(settings_ui_tests PRIVATE settings testsupport GTest::gtest Qt5::Widgets Qt5::Svg Qt5::Test)
tarnel_test_precompile_headers(settings_ui_tests core)
tarnel_use_widget_test_main(settings_ui_tests)
tarnel_add_gtest(settings_ui_tests)

# --- themes in the run-time folder: our own files, plus the mapped system icons ---
set(UI_THEMES_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/themes")
set(UI_THEMES_RUNTIME_DIR "${TARNEL_RUNTIME_DIR}/themes")
set(UI_ICON_THEME_DIR "/usr/share/icons/Adwaita" CACHE PATH "Icon theme folder the UI icons are taken from")
file(GLOB_RECURSE UI_THEME_FILES CONFIGURE_DEPENDS RELATIVE "${UI_THEMES_SOURCE_DIR}"
  "${UI_THEMES_SOURCE_DIR}/*/*")
set(UI_THEME_OUTPUTS)
foreach(f IN LISTS UI_THEME_FILES)
  add_custom_command(OUTPUT "${UI_THEMES_RUNTIME_DIR}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${UI_THEMES_SOURCE_DIR}/${f}" "${UI_THEMES_RUNTIME_DIR}/${f}"
    DEPENDS "${UI_THEMES_SOURCE_DIR}/${f}"
    COMMENT "Copying themes/${f}" VERBATIM)
  list(APPEND UI_THEME_OUTPUTS "${UI_THEMES_RUNTIME_DIR}/${f}")
endforeach()
set(UI_ICONS_STAMP "${CMAKE_CURRENT_BINARY_DIR}/ui_icons.stamp")
add_custom_command(OUTPUT "${UI_ICONS_STAMP}"
  COMMAND ${CMAKE_COMMAND} -DMAP=${UI_THEMES_SOURCE_DIR}/icon-map.txt -DSOURCE_ROOT=${UI_ICON_THEME_DIR}
          -DDEST=${UI_THEMES_RUNTIME_DIR}/common -DSTAMP=${UI_ICONS_STAMP} -P ${UI_THEMES_SOURCE_DIR}/CopyIcons.cmake
  DEPENDS "${UI_THEMES_SOURCE_DIR}/icon-map.txt" "${UI_THEMES_SOURCE_DIR}/CopyIcons.cmake"
  COMMENT "Copying the UI icons" VERBATIM)
set(UI_DARK_ICONS_STAMP "${CMAKE_CURRENT_BINARY_DIR}/ui_dark_icons.stamp")
add_custom_command(OUTPUT "${UI_DARK_ICONS_STAMP}"
  COMMAND ${CMAKE_COMMAND} -DMAP=${UI_THEMES_SOURCE_DIR}/icon-map-dark.txt -DSOURCE_ROOT=${UI_ICON_THEME_DIR}
          -DDEST=${UI_THEMES_RUNTIME_DIR}/dark "-DCOLOR=#d3d7cf" -DOPACITY=0.6 -DSTAMP=${UI_DARK_ICONS_STAMP}
          -P ${UI_THEMES_SOURCE_DIR}/CopyIcons.cmake
  DEPENDS "${UI_THEMES_SOURCE_DIR}/icon-map-dark.txt" "${UI_THEMES_SOURCE_DIR}/CopyIcons.cmake"
  COMMENT "Copying the dark theme's UI icons" VERBATIM)
add_custom_target(settings_themes ALL DEPENDS ${UI_THEME_OUTPUTS} "${UI_ICONS_STAMP}" "${UI_DARK_ICONS_STAMP}")
add_dependencies(settings settings_themes)

# Default wallpapers of the built-in themes, drawn at build time.
add_executable(theme_wallpaper_tool ${UI_THEMES_SOURCE_DIR}/WallpaperTool.cpp)
target_link_libraries(theme_wallpaper_tool PRIVATE Qt5::Gui)
set(UI_WALLPAPERS)
foreach(sEntry IN ITEMS "light|#fbfbfb|#e8eaed" "dark|#2d2d2d|#1a1a1a")
  string(REPLACE "|" ";" vEntry "${sEntry}")
  list(GET vEntry 0 sTheme)
  list(GET vEntry 1 sTop)
  list(GET vEntry 2 sBottom)
  set(sOut "${UI_THEMES_RUNTIME_DIR}/${sTheme}/bg_default.jpg")
  add_custom_command(OUTPUT "${sOut}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${UI_THEMES_RUNTIME_DIR}/${sTheme}"
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:theme_wallpaper_tool> "${sOut}" "${sTop}" "${sBottom}"
    DEPENDS theme_wallpaper_tool
    COMMENT "Drawing themes/${sTheme}/bg_default.jpg" VERBATIM)
  list(APPEND UI_WALLPAPERS "${sOut}")
endforeach()
add_custom_target(settings_wallpapers ALL DEPENDS ${UI_WALLPAPERS})
add_dependencies(settings settings_wallpapers)
