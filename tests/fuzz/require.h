// A property a fuzzer checks: a broken one stops the run with its name, and
// libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace tessaro {

inline void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

}  // namespace tessaro
