# Tests of the desktop program's windows, run on Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)

# tessaro_add_gui_test(NAME source...): one Qt Test program, one CTest test.
function(tessaro_add_gui_test name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE tessaro_gui tessaro_core tessaro_options Qt6::Test)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

tessaro_add_gui_test(gui_windows_test gui/windows_test.cpp)
tessaro_add_gui_test(gui_doodle_pad_test gui/doodle_pad_test.cpp)
tessaro_add_gui_test(gui_close_test gui/close_test.cpp)
tessaro_add_gui_test(gui_window_system_test gui/window_system_test.cpp)
tessaro_add_gui_test(gui_language_test gui/language_test.cpp)
tessaro_add_gui_test(gui_desktop_saves_test gui/desktop_saves_test.cpp)
# The smooth save's file is compared with the one the renderer makes from it.
target_compile_definitions(gui_desktop_saves_test PRIVATE TESSARO_RENDER="$<TARGET_FILE:tessaro-render>")
add_dependencies(gui_desktop_saves_test tessaro-render)
tessaro_add_gui_test(gui_signal_test gui/signal_test.cpp)
add_executable(gui_signal_child gui/signal_child.cpp)
target_link_libraries(gui_signal_child PRIVATE tessaro_gui tessaro_core tessaro_options)
target_compile_definitions(gui_signal_test PRIVATE SIGNAL_CHILD="$<TARGET_FILE:gui_signal_child>")
add_dependencies(gui_signal_test gui_signal_child)
# A picture drawn where the system lets few threads start, offscreen and on
# a virtual display.
add_executable(gui_draw_short_of_threads gui/draw_short_of_threads.cpp)
target_link_libraries(gui_draw_short_of_threads PRIVATE tessaro_gui tessaro_core tessaro_options)
add_test(NAME gui.short_of_threads
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/gui/short_of_threads.sh $<TARGET_FILE:gui_draw_short_of_threads>
    ${CMAKE_CURRENT_BINARY_DIR}/gui-short-of-threads)
add_test(NAME gui.short_of_threads_display
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/gui/short_of_threads.sh $<TARGET_FILE:gui_draw_short_of_threads>
    ${CMAKE_CURRENT_BINARY_DIR}/gui-short-of-threads-display display)
set_tests_properties(gui.short_of_threads gui.short_of_threads_display PROPERTIES SKIP_RETURN_CODE 77)
tessaro_add_gui_test(gui_probe_test gui/probe_test.cpp)
tessaro_add_gui_test(gui_library_window_test gui/library_window_test.cpp)
tessaro_add_gui_test(gui_keyboard_test gui/keyboard_test.cpp)
tessaro_add_gui_test(gui_scaled_screen_test gui/scaled_screen_test.cpp)
tessaro_add_gui_test(gui_settings_file_test gui/settings_file_test.cpp)
set_tests_properties(gui_scaled_screen_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=1.5")
# What a screen reader hears, through the accessibility bus, in both
# languages.
foreach(language ja en)
  add_test(NAME gui.screen_reader_${language}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/gui/screen_reader.sh $<TARGET_FILE:tessaro> ${language})
  set_tests_properties(gui.screen_reader_${language} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()
# The desktop entry names the class the windows have on a virtual X display.
add_test(NAME gui.window_class
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/gui/window_class.sh $<TARGET_FILE:tessaro>
    ${PROJECT_SOURCE_DIR}/data/tessaro.desktop.in ${CMAKE_CURRENT_BINARY_DIR}/gui-window-class)
set_tests_properties(gui.window_class PROPERTIES SKIP_RETURN_CODE 77)
# The window tests whose code runs on threads besides the interface's (the
# probe's terms, the library's recorder and remakes, the smooth save's
# renderer check) also run under ThreadSanitizer (preset tsan).
set_tests_properties(gui_probe_test gui_library_window_test gui_desktop_saves_test PROPERTIES LABELS threads)
# An entry's copied command and --from library:ID are drawn by the renderer.
target_compile_definitions(gui_library_window_test PRIVATE TESSARO_RENDER="$<TARGET_FILE:tessaro-render>")
add_dependencies(gui_library_window_test tessaro-render)

# tessaro_start_smoke(NAME EXIT code [STDOUT regex] [STDERR regex] [ENV mods...] ARGS a...):
# starts tessaro with ARGS, its environment changed by ENV
# (ENVIRONMENT_MODIFICATION entries), and checks its exit code and output.
function(tessaro_start_smoke name)
  cmake_parse_arguments(SMOKE "" "EXIT;STDOUT;STDERR" "ENV;ARGS" ${ARGN})
  string(REPLACE ";" "|" args "${SMOKE_ARGS}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:tessaro>
      "-DARGS=${args}"
      -DEXPECT_EXIT=${SMOKE_EXIT}
      "-DEXPECT_STDOUT=${SMOKE_STDOUT}"
      "-DEXPECT_STDERR=${SMOKE_STDERR}"
      -P ${CMAKE_CURRENT_SOURCE_DIR}/apps/tessaro-render/run_renderer.cmake)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "${SMOKE_ENV}")
endfunction()

# Without any display: --help and --version still answer, and a start ends
# with one line that names the headless renderer, not with an abort.
# These speak English: the messages are in the user's language, Japanese
# where none is set.
set(no_display DISPLAY=unset: WAYLAND_DISPLAY=unset: QT_QPA_PLATFORM=unset: LANGUAGE=set:en)
tessaro_start_smoke(gui.help EXIT 0 ENV ${no_display}
  STDOUT "^Usage: tessaro \\[options\\].*tessaro-render.*--help.*--version" ARGS --help)
# Every line of --help within 80 columns in both languages.
add_test(NAME gui.help_width
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/apps/tessaro-render/help_width.sh $<TARGET_FILE:tessaro> オプション)
set_tests_properties(gui.help_width PROPERTIES ENVIRONMENT_MODIFICATION "${no_display}")
tessaro_start_smoke(gui.version EXIT 0 ENV ${no_display} STDOUT "^tessaro ${PROJECT_VERSION}\n$" ARGS --version)
# -V as tessaro-render takes it, and the toolkit's usual -v.
foreach(letter V v)
  tessaro_start_smoke(gui.version_${letter} EXIT 0 ENV ${no_display} STDOUT "^tessaro ${PROJECT_VERSION}\n$" ARGS -${letter})
endforeach()
tessaro_start_smoke(gui.no_display EXIT 1 ENV ${no_display}
  STDERR "^tessaro: no display could be opened \\(DISPLAY is not set\\);[^\n]* tessaro-render [^\n]*\n$")
# A display that does not answer (nothing listens on :7777).
tessaro_start_smoke(gui.stale_display EXIT 1 ENV DISPLAY=set::7777 WAYLAND_DISPLAY=unset: QT_QPA_PLATFORM=unset: LANGUAGE=set:en
  STDERR "^tessaro: no display could be opened \\(DISPLAY=:7777\\);[^\n]* tessaro-render [^\n]*\n$")
tessaro_start_smoke(gui.unknown_option EXIT 2 ENV QT_QPA_PLATFORM=set:offscreen LANGUAGE=set:en
  STDERR "tessaro: --bogus: unknown option; see --help\n$" ARGS -platform offscreen --bogus)
# A usage error is told as such before any display is looked for.
tessaro_start_smoke(gui.unknown_option_no_display EXIT 2 ENV ${no_display}
  STDERR "^tessaro: --bogus: unknown option; see --help\n$" ARGS --bogus)
tessaro_start_smoke(gui.lang_unknown_no_display EXIT 2 ENV ${no_display}
  STDERR "^tessaro: --lang: xx is not offered; allowed: ja, en; see --help\n$" ARGS --lang xx)

# The language: --lang over the environment, Japanese where nothing says
# otherwise, and a value it does not offer refused.
set(no_language LANGUAGE=unset: LC_ALL=unset: LC_MESSAGES=unset: LANG=unset:)
tessaro_start_smoke(gui.lang_default EXIT 2 ENV QT_QPA_PLATFORM=set:offscreen ${no_language}
  STDERR "tessaro: --bogus: 知らないオプションです。--help を参照してください\n$" ARGS -platform offscreen --bogus)
tessaro_start_smoke(gui.lang_from_LANG EXIT 2 ENV QT_QPA_PLATFORM=set:offscreen ${no_language} LANG=set:en_US.UTF-8
  STDERR "tessaro: --bogus: unknown option; see --help\n$" ARGS -platform offscreen --bogus)
tessaro_start_smoke(gui.lang_option EXIT 2 ENV QT_QPA_PLATFORM=set:offscreen ${no_language} LANG=set:ja_JP.UTF-8
  STDERR "tessaro: --bogus: unknown option; see --help\n$" ARGS --lang en -platform offscreen --bogus)
tessaro_start_smoke(gui.lang_unknown EXIT 2 ENV QT_QPA_PLATFORM=set:offscreen LANGUAGE=set:en
  STDERR "tessaro: --lang: fr is not offered; allowed: ja, en; see --help\n$" ARGS -platform offscreen --lang fr)
tessaro_start_smoke(gui.lang_help EXIT 0 ENV ${no_display} ${no_language}
  STDOUT "--lang <ja.en>.*表示の言語" ARGS --help)
# Control characters in what it prints are escaped.
add_test(NAME gui.messages COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/gui/messages_test.sh $<TARGET_FILE:tessaro>)
# The messages it looks for are the English ones.
set_tests_properties(gui.messages PROPERTIES ENVIRONMENT "LANGUAGE=en")
