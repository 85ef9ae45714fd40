# Unit tests of the core library, one program per layer.
tessaro_add_test(scene_tests
  scene/conversions_test.cpp
  scene/json_writer_test.cpp
  scene/text_columns_test.cpp
  scene/time_of_day_test.cpp
  scene/random_source_test.cpp
  scene/data_number_test.cpp
  scene/view_test.cpp
  scene/build_scene_test.cpp
)
tessaro_add_test(tracer_tests
  tracer/intersection_test.cpp
  tracer/shading_test.cpp
  tracer/prepared_scene_test.cpp
  tracer/sampling_test.cpp
  tracer/explain_test.cpp
)
# The AVX2 and AVX-512 searches' objects share no code with the rest of the
# program. In an optimised build, that is: without optimisation (or with the
# sanitizers' checks) the compiler leaves calls uninlined, and those builds
# only run where they were made.
if(TARGET tessaro_search_avx2 AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT TESSARO_SANITIZE
   AND NOT TESSARO_SANITIZE_THREAD)
  foreach(lanes IN ITEMS avx2 avx512)
    add_test(NAME tracer.${lanes}_object_shares_no_code
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tracer/lane_object_check.sh "$<TARGET_OBJECTS:tessaro_search_${lanes}>")
  endforeach()
endif()
tessaro_add_test(render_tests
  render/pixel_walk_test.cpp
  render/picture_test.cpp
  render/window_size_test.cpp
  render/picture_file_test.cpp
  render/process_limits_test.cpp
  render/worker_threads_test.cpp
  render/component_picture_test.cpp
)
# The PNG tests inflate what the encoder wrote.
find_package(ZLIB REQUIRED)
target_link_libraries(render_tests PRIVATE ZLIB::ZLIB)
# The program behind its windows, driven through in-memory fakes.
tessaro_add_test(program_tests
  program/recipe_test.cpp
  program/recipe_file_test.cpp
  program/settings_test.cpp
  program/parameter_commands_test.cpp
  program/render_job_test.cpp
  program/render_commands_test.cpp
  program/row_ahead_test.cpp
  program/report_text_test.cpp
  program/texts_test.cpp
  program/pixel_story_text_test.cpp
  program/file_save_test.cpp
  program/scene_dump_test.cpp
  program/random_pictures_test.cpp
)
# The picture library: its store, its rows and its recorder, which the
# program feeds.
tessaro_add_test(library_tests
  library/library_test.cpp
  library/library_recorder_test.cpp
)
# The library tests write older layouts and broken files with SQLite itself.
find_package(SQLite3 REQUIRED)
target_link_libraries(library_tests PRIVATE SQLite::SQLite3)
