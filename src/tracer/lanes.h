// Lanes: several doubles side by side, one ray in each, and the masks that
// choose among them. The searches are written once over a lane type and
// made for each set of instructions from it.
//
// A lane type L gives
//   L::Width      the number of lanes;
//   L::Doubles    that many doubles, with the operators + - * / and
//                 comparisons of GCC's vector extension, each the IEEE
//                 operation of a scalar lane by lane (the build never fuses
//                 a multiply and an add, nor reorders them);
//   L::Mask       a comparison's result: all bits set in a lane where it
//                 holds, none where it does not;
//   L::Sqrt(v)    the correctly rounded square root, lane by lane;
//   L::Bits(m)    bit i set where lane i of the mask holds.
// Select, Abs and the rest below are written over those, so every lane does
// exactly what the one-ray code does and all lane types give the same bits.
// Internal to the tracer.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

// The AVX2 lanes: x86-64 with GCC or Clang. Elsewhere only the portable
// lanes are built.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TESSARO_AVX2_PATH 1
#include <immintrin.h>
#else
#define TESSARO_AVX2_PATH 0
#endif

// Four doubles passed by value change the calling convention without AVX;
// every function taking them is inlined into its entry point, so no call
// ever passes them.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tessaro::lanes {

typedef double Doubles4 __attribute__((vector_size(32)));
typedef std::int64_t Mask4 __attribute__((vector_size(32)));

// Four lanes in any instructions: the compiler makes them of what the
// target has (two SSE2 halves on plain x86-64).
struct Portable4 {
    static constexpr int Width = 4;
    using Doubles = Doubles4;
    using Mask = Mask4;

    static Doubles Sqrt(Doubles v) {
        for (int lane = 0; lane < Width; ++lane) v[lane] = std::sqrt(v[lane]);
        return v;
    }
    static unsigned Bits(Mask m) {
        unsigned bits = 0;
        for (int lane = 0; lane < Width; ++lane) bits |= static_cast<unsigned>(m[lane] != 0) << lane;
        return bits;
    }
};

#if TESSARO_AVX2_PATH
// Four lanes in AVX2 registers; only called from functions built for AVX2.
struct Avx2Lanes {
    static constexpr int Width = 4;
    using Doubles = Doubles4;
    using Mask = Mask4;

    [[gnu::target("avx2")]] static Doubles Sqrt(Doubles v) { return _mm256_sqrt_pd(v); }
    [[gnu::target("avx2")]] static unsigned Bits(Mask m) {
        return static_cast<unsigned>(_mm256_movemask_pd(std::bit_cast<__m256d>(m)));
    }
};
#endif

// Every lane x.
template <class L>
inline typename L::Doubles Splat(double x) {
    typename L::Doubles v;
    for (int lane = 0; lane < L::Width; ++lane) v[lane] = x;
    return v;
}

// Lanes 0 .. Width-1 from p[0] .. p[Width - 1].
template <class L>
inline typename L::Doubles Load(const double* p) {
    typename L::Doubles v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The lanes set in `bits` (bit i: lane i).
template <class L>
inline typename L::Mask MaskOf(unsigned bits) {
    typename L::Mask m;
    for (int lane = 0; lane < L::Width; ++lane) m[lane] = (bits >> lane & 1u) ? -1 : 0;
    return m;
}

// yes where the mask holds, else no.
template <class D, class M>
inline D Select(M mask, D yes, D no) {
    return mask ? yes : no;
}

// |v|: the sign bit cleared, as std::fabs does.
template <class D>
inline D Abs(D v) {
    using M = decltype(v < v);
    return std::bit_cast<D>(std::bit_cast<M>(v) & INT64_MAX);
}

// std::max(a, b) and std::min(a, b) lane by lane: a, unless b is greater
// (smaller).
template <class D>
inline D Max(D a, D b) {
    return Select(a < b, b, a);
}

template <class D>
inline D Min(D a, D b) {
    return Select(b < a, b, a);
}

// Dot(a, b) lane by lane: (ax·bx + ay·by) + az·bz.
template <class D>
inline D Dot(D ax, D ay, D az, D bx, D by, D bz) {
    return (ax * bx + ay * by) + az * bz;
}

}  // namespace tessaro::lanes
