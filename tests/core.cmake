# Unit tests of the core library: scene model, tracer, pixel walk and
# picture, settings model.
tessaro_add_test(core_scene_test
  scene/conversions_test.cpp
  scene/time_of_day_test.cpp
  scene/random_source_test.cpp
  scene/view_test.cpp
  scene/build_scene_test.cpp
)
tessaro_add_test(core_settings_test dialog/settings_test.cpp)
tessaro_add_test(core_tracer_test
  tracer/intersection_test.cpp
  tracer/shading_test.cpp
  tracer/prepared_scene_test.cpp
  tracer/sampling_test.cpp
)
tessaro_add_test(core_render_test
  render/pixel_walk_test.cpp
  render/picture_test.cpp
)
