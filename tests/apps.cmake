# The headless renderer (apps/tessaro-render): unit tests of its own units,
# then smoke tests of the built program.
tessaro_add_test(tessaro_render_tests
  apps/tessaro-render/options_test.cpp
  apps/tessaro-render/interrupt_test.cpp
  apps/tessaro-render/memory_check_test.cpp
  apps/tessaro-render/from_option_test.cpp
  apps/tessaro-render/progress_test.cpp
  apps/tessaro-render/series_list_test.cpp
  apps/tessaro-render/library_options_test.cpp
  apps/tessaro-render/recipe_forms_test.cpp
)
# The library tests write broken libraries with SQLite itself.
find_package(SQLite3 REQUIRED)
target_link_libraries(tessaro_render_tests PRIVATE tessaro_render_cli SQLite::SQLite3)
# The JSON listing is read back with nlohmann's reader.
target_link_libraries(tessaro_render_tests PRIVATE nlohmann_json::nlohmann_json)
# The library options are tried on the built renderer.
target_compile_definitions(tessaro_render_tests PRIVATE TESSARO_RENDER_PATH="$<TARGET_FILE:tessaro-render>")
add_dependencies(tessaro_render_tests tessaro-render)

# tessaro_cli_smoke(NAME EXIT code [STDOUT regex] [STDERR regex] [FILES f...]
#                   [ABSENT f...] ARGS a...):
# runs tessaro-render with ARGS and checks its exit code, its output, that it
# wrote FILES and did not write ABSENT (both removed before the run).
function(tessaro_cli_smoke name)
  cmake_parse_arguments(SMOKE "" "EXIT;STDOUT;STDERR" "FILES;ABSENT;ARGS" ${ARGN})
  string(REPLACE ";" "|" args "${SMOKE_ARGS}")
  string(REPLACE ";" "|" files "${SMOKE_FILES}")
  string(REPLACE ";" "|" absent "${SMOKE_ABSENT}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:tessaro-render>
      "-DARGS=${args}"
      -DEXPECT_EXIT=${SMOKE_EXIT}
      "-DEXPECT_STDOUT=${SMOKE_STDOUT}"
      "-DEXPECT_STDERR=${SMOKE_STDERR}"
      "-DEXPECT_FILES=${files}"
      "-DEXPECT_ABSENT=${absent}"
      -P ${CMAKE_CURRENT_SOURCE_DIR}/apps/tessaro-render/run_renderer.cmake)
endfunction()

set(smoke_dir ${CMAKE_CURRENT_BINARY_DIR}/cli-smoke)
file(MAKE_DIRECTORY ${smoke_dir})

tessaro_cli_smoke(cli.help EXIT 0
  STDOUT "--quality N.*allowed: 1, 2, 4, 8, 16, 32.*--no-cubes.*--version"
  ARGS --help)
add_test(NAME cli.help_width
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/apps/tessaro-render/help_width.sh $<TARGET_FILE:tessaro-render>)
tessaro_cli_smoke(cli.version EXIT 0 STDOUT "^tessaro-render ${PROJECT_VERSION}.$" ARGS --version)
tessaro_cli_smoke(cli.version_V EXIT 0 STDOUT "^tessaro-render ${PROJECT_VERSION}.$" ARGS -V)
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

# --explain prints a pixel's story instead of drawing: at quality 8 pixel
# (32, 30) shows the traced pixel (32, 24), whose components the picture of
# the same options has there (80, 54, 40, read from the PNG).
tessaro_cli_smoke(cli.explain EXIT 0
  STDOUT "^pixel 32,30 of 64x48, quality 8.shows the traced pixel 32,24.pass 1 .primary ray.*hit: object 0 .box.*shadow: blocked by object 6 at 7.786870082912195.*components: 80, 54, 40.$"
  ARGS --data 1234 --window 64x48 --quiet --explain 32,30)
# The story makes no file: a file named beside it is refused, not passed over.
tessaro_cli_smoke(cli.explain_writes_no_file EXIT 2
  STDERR "^tessaro-render: --explain: prints the story and writes no file; leave out --out.$"
  ABSENT ${smoke_dir}/explain.bmp
  ARGS --data 1234 --window 64x48 --quiet --explain 32,30 --out ${smoke_dir}/explain.bmp)
tessaro_cli_smoke(cli.explain_json EXIT 0
  STDOUT "^.\"pixel\":.32,30.,\"picture\":.64,48.,.*\"samples\":2,.*\"sampleTotals\":.*\"components\":.[0-9]+,[0-9]+,[0-9]+...$"
  ARGS --data 1234 --window 64x48 --quiet --quality 1 --samples 2 --explain 32,30 --explain-format json --brief)
tessaro_cli_smoke(cli.explain_outside EXIT 2
  STDERR "^tessaro-render: --explain: 64,0 lies outside the picture; allowed: 0 to 63, 0 to 47.$"
  ARGS --data 1234 --window 64x48 --quiet --explain 64,0)

# --component draws one term of the picture instead of the picture.
tessaro_cli_smoke(cli.component EXIT 0 STDERR "^wrote ${smoke_dir}/component.png.$"
  FILES ${smoke_dir}/component.png
  ARGS --window 32x18 --quality 2 --data 4711 --component depth --out ${smoke_dir}/component.png)

# The picture does not depend on the number of threads.
foreach(threads 1 2)
  tessaro_cli_smoke(cli.threads_${threads} EXIT 0 FILES ${smoke_dir}/threads-${threads}.bmp
    ARGS --window 96x54 --quality 1 --data 4711 --quiet --threads ${threads} --out ${smoke_dir}/threads-${threads}.bmp)
  set_tests_properties(cli.threads_${threads} PROPERTIES FIXTURES_SETUP cli_threads)
endforeach()
add_test(NAME cli.threads_same_picture
  COMMAND ${CMAKE_COMMAND} -E compare_files ${smoke_dir}/threads-1.bmp ${smoke_dir}/threads-2.bmp)
set_tests_properties(cli.threads_same_picture PROPERTIES FIXTURES_REQUIRED cli_threads)

# Threads the system cannot start: the picture is drawn on those that did.
add_test(NAME cli.short_of_threads
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/apps/tessaro-render/short_of_threads.sh $<TARGET_FILE:tessaro-render>
    ${smoke_dir}/short-of-threads)
set_tests_properties(cli.short_of_threads PROPERTIES SKIP_RETURN_CODE 77)

# What the outputs may not do: overwrite each other, fail only after
# tracing, reach a terminal; what a replaced file keeps.
add_test(NAME cli.outputs
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/apps/tessaro-render/outputs_test.sh $<TARGET_FILE:tessaro-render>
    ${smoke_dir}/outputs)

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

# Without --out the picture is named after the data number, also a new one.
add_test(NAME cli.default_name_has_the_new_number
  COMMAND sh -c "rm -rf default-name && mkdir default-name && cd default-name && \
    '$<TARGET_FILE:tessaro-render>' --window 8x4 --quality 4 2>err && \
    n=$(sed -n 's/^data number: //p' err) && test -n \"$n\" && test -f \"tessaro-$n.bmp\""
  WORKING_DIRECTORY ${smoke_dir})

# Refused before anything is allocated: a picture the process's limits
# leave no room for.
add_test(NAME cli.memory_limits
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/apps/tessaro-render/memory_limits_test.sh $<TARGET_FILE:tessaro-render>
    ${smoke_dir}/memory-limits)
set_tests_properties(cli.memory_limits PROPERTIES SKIP_RETURN_CODE 77)
tessaro_cli_smoke(cli.unknown_extension EXIT 2
  STDERR "^tessaro-render: --out: x.jpg is not a picture name; allowed: names ending in .bmp or .png, or --format bmp or png.$"
  ABSENT x.jpg
  ARGS --out x.jpg)
# Every output is checked before the picture is traced.
tessaro_cli_smoke(cli.dump_into_a_folder EXIT 1
  STDERR "^tessaro-render: cannot write ${smoke_dir}: Is a directory.$"
  ABSENT ${smoke_dir}/dump-folder.bmp
  ARGS --window 8x4 --quality 4 --data 1 --quiet --out ${smoke_dir}/dump-folder.bmp --dump-scene ${smoke_dir})
# A typed escape sequence reaches the terminal escaped.
string(ASCII 27 escape)
tessaro_cli_smoke(cli.message_escapes_control_characters EXIT 1
  STDERR "^tessaro-render: cannot write ${smoke_dir}/missing/e\\\\x1Bc.bmp: No such file or directory.$"
  ARGS --window 8x4 --quality 4 --data 1 --quiet --out "${smoke_dir}/missing/e${escape}c.bmp")
# The same text always gives the same picture, a number beyond the doubles too.
foreach(run 1 2)
  tessaro_cli_smoke(cli.overflowing_number_${run} EXIT 0 FILES ${smoke_dir}/overflow-${run}.bmp
    ARGS --window 48x27 --quality 1 --data 1e309 --quiet --out ${smoke_dir}/overflow-${run}.bmp)
  set_tests_properties(cli.overflowing_number_${run} PROPERTIES FIXTURES_SETUP cli_overflow)
endforeach()
add_test(NAME cli.overflowing_number_same_picture
  COMMAND ${CMAKE_COMMAND} -E compare_files ${smoke_dir}/overflow-1.bmp ${smoke_dir}/overflow-2.bmp)
set_tests_properties(cli.overflowing_number_same_picture PROPERTIES FIXTURES_REQUIRED cli_overflow)

# A PNG to standard output.
add_test(NAME cli.png_to_standard_output
  COMMAND sh -c "'$<TARGET_FILE:tessaro-render>' --window 8x4 --quality 4 --data 1 -q --format png -o - >stdout.png && \
    test \"$(head -c 4 stdout.png | tail -c 3)\" = PNG"
  WORKING_DIRECTORY ${smoke_dir})

# A series that cannot be saved says where and why.
file(WRITE ${smoke_dir}/not-a-folder "")
tessaro_cli_smoke(cli.series_missing_folder EXIT 1
  STDERR "^tessaro-render: cannot write into ${smoke_dir}/no-folder: No such file or directory.$"
  ARGS --window 8x4 --quality 4 --data 1 --quiet --series ${smoke_dir}/no-folder --out ${smoke_dir}/s.bmp)
tessaro_cli_smoke(cli.series_file_in_place_of_folder EXIT 1
  STDERR "^tessaro-render: cannot write into ${smoke_dir}/not-a-folder: Not a directory.$"
  ARGS --window 8x4 --quality 4 --data 1 --quiet --series ${smoke_dir}/not-a-folder --out ${smoke_dir}/s.bmp)
# A file size limit fails the first save as a full disk would.
add_test(NAME cli.series_save_fails_with_reason
  COMMAND sh -c "rm -rf series-limit && mkdir series-limit && trap '' XFSZ && ulimit -f 4 && \
    '$<TARGET_FILE:tessaro-render>' --window 64x36 --quality 16 --data 1 -q --series series-limit --out s.bmp"
  WORKING_DIRECTORY ${smoke_dir})
set_tests_properties(cli.series_save_fails_with_reason PROPERTIES
  WILL_FAIL FALSE
  PASS_REGULAR_EXPRESSION "tessaro-render: the series could not be saved: cannot write series-limit/Tessaro[0-9]+.BMP: File too large")

# Both manual pages read without a warning from groff and show whole at 80
# columns.
find_program(GROFF groff)
if(GROFF)
  foreach(page tessaro-render tessaro)
    add_test(NAME cli.man_page_${page}
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/apps/tessaro-render/man_page_check.sh ${GROFF}
        $<TARGET_FILE_DIR:tessaro-render>/${page}.1)
  endforeach()
endif()

# --from re-makes a picture byte for byte from its own PNG and from its dump.
add_test(NAME cli.from_png_and_dump
  COMMAND sh -c "rm -rf from && mkdir from && cd from && R='$<TARGET_FILE:tessaro-render>' && \
    \"$R\" -q --data 4711 --window 64x36 --quality 1 --no-spheres -o a.png --dump-scene a.json && \
    \"$R\" -q --from a.png -o png.png && \"$R\" -q --from a.json -o json.png && cmp a.png png.png && cmp a.png json.png && \
    \"$R\" -q --from a.png --window 96x54 -o larger.png && ! cmp -s a.png larger.png"
  WORKING_DIRECTORY ${smoke_dir})
# A picture of one term is made again as that term's picture, texts and all,
# from its PNG and from its dump; another term beside --from takes its place.
add_test(NAME cli.from_component_png
  COMMAND sh -c "rm -rf from-term && mkdir from-term && cd from-term && R='$<TARGET_FILE:tessaro-render>' && \
    \"$R\" -q --data 4711 --window 64x36 --quality 2 --component depth -o depth.png --dump-scene depth.json && \
    \"$R\" -q --from depth.png -o again.png && cmp depth.png again.png && \
    \"$R\" -q --from depth.json -o again-json.png && cmp depth.png again-json.png && \
    \"$R\" -q --data 4711 --window 64x36 --quality 2 -o plain.png && ! cmp -s depth.png plain.png && \
    \"$R\" -q --from depth.png --component shadow -o shadow.png && \
    \"$R\" -q --data 4711 --window 64x36 --quality 2 --component shadow -o shadow-typed.png && \
    cmp shadow.png shadow-typed.png"
  WORKING_DIRECTORY ${smoke_dir})
file(WRITE ${smoke_dir}/foreign.txt "not a picture\n")
tessaro_cli_smoke(cli.from_foreign_file EXIT 2
  STDERR "^tessaro-render: --from ${smoke_dir}/foreign.txt: neither a PNG written by Tessaro nor a scene dump.$"
  ARGS --from ${smoke_dir}/foreign.txt)
tessaro_cli_smoke(cli.from_missing_file EXIT 2
  STDERR "^tessaro-render: --from ${smoke_dir}/none.png: cannot be read: No such file or directory.$"
  ARGS --from ${smoke_dir}/none.png)

# A series lists each file with the option that draws it again: picture 1
# from the data number, the others from their seeds.
add_test(NAME cli.series_pictures_can_be_made_again
  COMMAND sh -c "rm -rf listed && mkdir listed && cd listed && R='$<TARGET_FILE:tessaro-render>' && \
    \"$R\" -q --data 4711 --window 32x18 --quality 4 --series . -o last.png >list && \
    test $(wc -l <list) -eq 11 && \
    head -n 1 list | grep -q '	--data 4711$' && \
    third=$(sed -n 3p list | cut -f1) && seed=$(sed -n 3p list | cut -f2 | cut -d' ' -f2) && \
    \"$R\" -q --seed \"$seed\" --window 32x18 --quality 4 -o again.bmp && cmp \"$third\" again.bmp && \
    \"$R\" -q --from last.png -o last-again.png && cmp last.png last-again.png"
  WORKING_DIRECTORY ${smoke_dir})

# A batch goes on past a failed picture and names every failed number.
tessaro_cli_smoke(cli.batch_reports_failures EXIT 1
  STDERR "tessaro-render: data number 2: cannot write ${smoke_dir}/missing/t-2.bmp: No such file or directory.*tessaro-render: 3 of 3 pictures failed, data numbers 1, 2, 3.$"
  ARGS --data-range 1..3 --window 8x4 --quality 4 -q -o ${smoke_dir}/missing/t-{data}.bmp)

# The same batch through GNU parallel in three shards.
find_program(GNU_PARALLEL parallel)
if(GNU_PARALLEL)
  add_test(NAME cli.sharded_batch_through_parallel
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/apps/tessaro-render/sharded_batch.sh $<TARGET_FILE:tessaro-render> ${GNU_PARALLEL}
      ${smoke_dir}/sharded-batch)
endif()

# Anti-aliasing: one sample is the picture without --samples, byte for byte;
# a sampled picture is made again from its PNG and from its dump.
add_test(NAME cli.samples
  COMMAND sh -c "rm -rf samples && mkdir samples && cd samples && R='$<TARGET_FILE:tessaro-render>' && \
    \"$R\" -q --data 4711 --window 64x36 --quality 1 -o plain.png && \
    \"$R\" -q --data 4711 --window 64x36 --quality 1 --samples 1 -o one.png && cmp plain.png one.png && \
    \"$R\" -q --data 4711 --window 64x36 --quality 8 --samples 3 -o three.png --dump-scene three.json && \
    ! cmp -s plain.png three.png && \
    \"$R\" -q --from three.png -o png.png && cmp three.png png.png && \
    \"$R\" -q --from three.json -o json.png && cmp three.png json.png"
  WORKING_DIRECTORY ${smoke_dir})
tessaro_cli_smoke(cli.samples_not_offered EXIT 2
  STDERR "^tessaro-render: --samples: 16 is not offered; allowed: 1 to 8.$"
  ARGS --samples 16)

# The shell completion, installed where bash, zsh and fish look, offers what
# the renderer allows.
add_test(NAME cli.completion
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/apps/tessaro-render/completion_test.sh ${CMAKE_BINARY_DIR}
    ${smoke_dir}/completion $<TARGET_FILE:tessaro-render>)
# zsh is asked on a pseudo-terminal: a completion that never ends fails here.
set_tests_properties(cli.completion PROPERTIES TIMEOUT 300)

# --progress=always where standard error is no terminal: lines a script
# parses, for one picture, a batch, a shard, a series and a term.
add_test(NAME cli.progress_lines
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/apps/tessaro-render/progress_lines_test.sh $<TARGET_FILE:tessaro-render>
    ${smoke_dir}/progress-lines)
