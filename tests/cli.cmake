# The headless renderer: unit tests of its options and of the core units it
# writes files with, then smoke tests of the built program.
tessaro_add_test(tessaro_cli_tests
  cli/options_test.cpp
  cli/window_size_test.cpp
  cli/data_number_test.cpp
  cli/picture_file_test.cpp
  cli/file_save_test.cpp
  cli/scene_dump_test.cpp
  ${PROJECT_SOURCE_DIR}/apps/tessaro-render/options.cpp
  ${PROJECT_SOURCE_DIR}/apps/tessaro-render/progress.cpp
)
target_include_directories(tessaro_cli_tests PRIVATE ${PROJECT_SOURCE_DIR}/apps/tessaro-render)
# The PNG tests inflate what the encoder wrote.
find_package(ZLIB REQUIRED)
target_link_libraries(tessaro_cli_tests PRIVATE ZLIB::ZLIB)

# tessaro_cli_smoke(NAME EXIT code [STDOUT regex] [STDERR regex] [FILES f...] ARGS a...):
# runs tessaro-render with ARGS and checks its exit code, its output and that
# it wrote FILES (removed before the run).
function(tessaro_cli_smoke name)
  cmake_parse_arguments(SMOKE "" "EXIT;STDOUT;STDERR" "FILES;ARGS" ${ARGN})
  string(REPLACE ";" "|" args "${SMOKE_ARGS}")
  string(REPLACE ";" "|" files "${SMOKE_FILES}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:tessaro-render>
      "-DARGS=${args}"
      -DEXPECT_EXIT=${SMOKE_EXIT}
      "-DEXPECT_STDOUT=${SMOKE_STDOUT}"
      "-DEXPECT_STDERR=${SMOKE_STDERR}"
      "-DEXPECT_FILES=${files}"
      -P ${CMAKE_CURRENT_SOURCE_DIR}/cli/run_renderer.cmake)
endfunction()

set(smoke_dir ${CMAKE_CURRENT_BINARY_DIR}/cli-smoke)
file(MAKE_DIRECTORY ${smoke_dir})

tessaro_cli_smoke(cli.help EXIT 0
  STDOUT "--quality N.*allowed: 1, 2, 4, 8, 16, 32.*--no-cubes.*--version"
  ARGS --help)
tessaro_cli_smoke(cli.version EXIT 0 STDOUT "^tessaro-render ${PROJECT_VERSION}.$" ARGS --version)
tessaro_cli_smoke(cli.quality_not_offered EXIT 2
  STDERR "^tessaro-render: --quality: 3 is not offered; allowed: 1, 2, 4, 8, 16, 32.$"
  ARGS --quality 3)
tessaro_cli_smoke(cli.unwritable_output EXIT 1
  STDERR "^tessaro-render: cannot write ${smoke_dir}/missing/x.bmp: No such file or directory.$"
  ARGS --window 8x4 --quality 4 --data 1 --quiet --out ${smoke_dir}/missing/x.bmp)
tessaro_cli_smoke(cli.tiny_render EXIT 0
  STDERR "^wrote ${smoke_dir}/smoke.bmp.wrote ${smoke_dir}/smoke.json.$"
  FILES ${smoke_dir}/smoke.bmp ${smoke_dir}/smoke.json
  ARGS --window 64x36 --quality 1 --data 4711 --out ${smoke_dir}/smoke.bmp --dump-scene ${smoke_dir}/smoke.json)

# The picture does not depend on the number of threads.
foreach(threads 1 2)
  tessaro_cli_smoke(cli.threads_${threads} EXIT 0 FILES ${smoke_dir}/threads-${threads}.bmp
    ARGS --window 96x54 --quality 1 --data 4711 --quiet --threads ${threads} --out ${smoke_dir}/threads-${threads}.bmp)
  set_tests_properties(cli.threads_${threads} PROPERTIES FIXTURES_SETUP cli_threads)
endforeach()
add_test(NAME cli.threads_same_picture
  COMMAND ${CMAKE_COMMAND} -E compare_files ${smoke_dir}/threads-1.bmp ${smoke_dir}/threads-2.bmp)
set_tests_properties(cli.threads_same_picture PROPERTIES FIXTURES_REQUIRED cli_threads)

# The run report, and a series of ten saved pictures plus the eleventh.
tessaro_cli_smoke(cli.report EXIT 0 FILES ${smoke_dir}/report.txt
  ARGS --window 32x18 --quality 16 --data 4711 --quiet --out ${smoke_dir}/report.bmp --report ${smoke_dir}/report.txt)
add_test(NAME cli.series_folder COMMAND sh -c "rm -rf '${smoke_dir}/series' && mkdir '${smoke_dir}/series'")
set_tests_properties(cli.series_folder PROPERTIES FIXTURES_SETUP cli_series_folder)
tessaro_cli_smoke(cli.series EXIT 0 FILES ${smoke_dir}/series-last.bmp
  ARGS --window 32x18 --quality 16 --data 4711 --quiet --series ${smoke_dir}/series --out ${smoke_dir}/series-last.bmp)
set_tests_properties(cli.series PROPERTIES FIXTURES_SETUP cli_series FIXTURES_REQUIRED cli_series_folder)
add_test(NAME cli.series_ten_files
  COMMAND sh -c "ls '${smoke_dir}'/series/Tessaro*.BMP | wc -l | grep -qx 10")
set_tests_properties(cli.series_ten_files PROPERTIES FIXTURES_REQUIRED cli_series)
