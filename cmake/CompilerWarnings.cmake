# One interface target carries the flags every Tessaro target is built with.
add_library(tessaro_options INTERFACE)

target_compile_options(tessaro_options INTERFACE
  # The usual strict set: these catch real mistakes and keep the build quiet.
  -Wall -Wextra -Wpedantic
  # Pictures must be the same on every machine: never fuse a multiply and an
  # add into one instruction, which rounds differently from the two steps.
  -ffp-contract=off
  # Keep the C++ floating-point rules (no -ffast-math): NaN handling, the
  # order of operations and signed zeros all take part in a picture.
  -fno-fast-math
)

if(TESSARO_SANITIZE)
  target_compile_options(tessaro_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(tessaro_options INTERFACE -fsanitize=address,undefined)
endif()

# The tracer's worker threads share the picture's rows with the walk.
if(TESSARO_SANITIZE_THREAD)
  target_compile_options(tessaro_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(tessaro_options INTERFACE -fsanitize=thread)
endif()
