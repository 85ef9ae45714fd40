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

# GCC's -fsanitize=undefined leaves out two checks of floating point: a
# conversion of a value beyond the target's range (a size of 1e300 read from
# a file) and a division by zero. The tracer divides by a ray's components
# only through a guard, so neither may happen anywhere.
if(TESSARO_SANITIZE)
  set(sanitizers address,undefined,float-cast-overflow,float-divide-by-zero)
  target_compile_options(tessaro_options INTERFACE
    -fsanitize=${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(tessaro_options INTERFACE -fsanitize=${sanitizers})
endif()

# The tracer's worker threads share the picture's rows with the walk.
if(TESSARO_SANITIZE_THREAD)
  target_compile_options(tessaro_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(tessaro_options INTERFACE -fsanitize=thread)
endif()

# The stricter set the core library is built with (not the windows, not the
# tests): shadowed names, conversions that may change a value or its sign,
# floats quietly widened to double, C casts, casts to the same type, format
# strings that cannot be checked, and the like. A conversion the code means
# is written as a static_cast where the value stays the same.
add_library(tessaro_strict_warnings INTERFACE)
target_compile_options(tessaro_strict_warnings INTERFACE
  -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Wformat=2 -Wnull-dereference -Wcast-align
  -Wunused -Woverloaded-virtual -Wnon-virtual-dtor -Wimplicit-fallthrough
  # GCC's own; and GCC's -Wdouble-promotion flags a float widened in
  # arithmetic, where clang's also flags every float stored in a double
  # (INFINITY in a double's initialiser), a widening that is always exact.
  $<$<CXX_COMPILER_ID:GNU>:-Wdouble-promotion -Wuseless-cast -Wduplicated-cond -Wlogical-op>
)
