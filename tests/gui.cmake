# Tests of the desktop program's windows, run on Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)

# tessaro_add_gui_test(NAME source...): one Qt Test program, one CTest test.
function(tessaro_add_gui_test name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE tessaro_gui tessaro_core tessaro_options Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

tessaro_add_gui_test(gui_windows_test gui/windows_test.cpp)
tessaro_add_gui_test(gui_doodle_pad_test gui/doodle_pad_test.cpp)
tessaro_add_gui_test(gui_close_test gui/close_test.cpp)
