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
//   L::Floats     as many floats, L::FloatMask their comparisons' masks;
//   L::Sqrt(v)    the correctly rounded square root, lane by lane;
//   L::Floor(v)   floor, and L::RoundEven(v) nearbyint in the current
//                 rounding mode (to nearest, ties to even), lane by lane;
//   L::Bits(m)    bit i set where lane i of the mask holds;
//   L::Splat(x), L::LaneBits(), L::Select(m, yes, no), L::Max, L::Min and
//   L::Swap(v, stride), in the instructions the type is made for;
//   L::Boxes      the lane type that tests L's packets against several
//                 boxes at once (four or eight), and L::Quads the four-lane
//                 type that tests one ray against four boxes.
// The functions below are written over those, so every lane does exactly
// what the one-ray code does and every lane type gives the same bits.
// Internal to the tracer.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__AVX2__) || defined(__AVX512F__)
// GCC 12's AVX-512 intrinsics start from an undefined vector that its own
// -Wuninitialized then reports (GCC bug 105593); the warning is about the
// header, not about this code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

// Four doubles passed by value change the calling convention without AVX;
// every function taking them is inlined into its entry point, so no call
// ever passes them.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tessaro::lanes {

typedef double Doubles4 __attribute__((vector_size(32)));
typedef std::int64_t Mask4 __attribute__((vector_size(32)));
typedef float Floats4 __attribute__((vector_size(16)));
typedef std::int32_t FloatMask4 __attribute__((vector_size(16)));

// What the four-lane types share. (A portable four-lane type over the same
// vector extension measured 1.7 times slower than the one-ray code on plain
// x86-64, which has no blend, rounding or vector square root without a
// call; the portable search keeps the one-ray code.)
struct Lanes4 {
    static constexpr int Width = 4;
    using Doubles = Doubles4;
    using Mask = Mask4;
    using Floats = Floats4;
    using FloatMask = FloatMask4;

    static Doubles Splat(double x) { return Doubles{x, x, x, x}; }
    // Lane i holds 1 << i.
    static Mask LaneBits() { return Mask{1, 2, 4, 8}; }
};

#ifdef __AVX2__
// Four lanes in AVX2 registers, in the file built for AVX2.
// A mask's lanes are all ones or all zeros, so its sign bit decides.
struct Avx2Lanes : Lanes4 {
    static Doubles Select(Mask m, Doubles yes, Doubles no) {
        return _mm256_blendv_pd(no, yes, std::bit_cast<__m256d>(m));
    }
    // std::max(a, b) is a < b ? b : a, which is maxpd(b, a) to the bit, NaN
    // included; std::min(a, b) likewise minpd(b, a).
    static Doubles Max(Doubles a, Doubles b) { return _mm256_max_pd(b, a); }
    static Doubles Min(Doubles a, Doubles b) { return _mm256_min_pd(b, a); }
    static Doubles Swap(Doubles v, int stride) {
        return stride == 2 ? _mm256_permute2f128_pd(v, v, 1) : _mm256_permute_pd(v, 5);
    }
    static Doubles Sqrt(Doubles v) { return _mm256_sqrt_pd(v); }
    static Doubles Floor(Doubles v) {
        return _mm256_round_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    }
    static Doubles RoundEven(Doubles v) {
        return _mm256_round_pd(v, _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
    }
    static unsigned Bits(Mask m) {
        return static_cast<unsigned>(_mm256_movemask_pd(std::bit_cast<__m256d>(m)));
    }
    using Boxes = Avx2Lanes;
    using Quads = Avx2Lanes;
};
#endif

typedef double Doubles8 __attribute__((vector_size(64)));
typedef std::int64_t Mask8 __attribute__((vector_size(64)));
typedef float Floats8 __attribute__((vector_size(32)));
typedef std::int32_t FloatMask8 __attribute__((vector_size(32)));

#if defined(__AVX512F__) && defined(__AVX512DQ__) && defined(__AVX512VL__)
// Eight lanes in AVX-512 registers, in the file built for AVX-512: a packet
// is tested against eight boxes at once, and one ray against four with
// AVX2's instructions, which it has too.
struct Avx512Lanes {
    static constexpr int Width = 8;
    using Doubles = Doubles8;
    using Mask = Mask8;
    using Floats = Floats8;
    using FloatMask = FloatMask8;
    using Boxes = Avx512Lanes;
    using Quads = Avx2Lanes;

    static Doubles Splat(double x) { return _mm512_set1_pd(x); }
    static Mask LaneBits() { return Mask{1, 2, 4, 8, 16, 32, 64, 128}; }
    static Doubles Select(Mask m, Doubles yes, Doubles no) {
        return _mm512_mask_blend_pd(_mm512_movepi64_mask(std::bit_cast<__m512i>(m)), no, yes);
    }
    static Doubles Max(Doubles a, Doubles b) { return _mm512_max_pd(b, a); }
    static Doubles Min(Doubles a, Doubles b) { return _mm512_min_pd(b, a); }
    static Doubles Swap(Doubles v, int stride) {
        if (stride == 4) return _mm512_shuffle_f64x2(v, v, 0x4E);
        return stride == 2 ? _mm512_permutex_pd(v, 0x4E) : _mm512_permute_pd(v, 0x55);
    }
    static Doubles Sqrt(Doubles v) { return _mm512_sqrt_pd(v); }
    static Doubles Floor(Doubles v) { return _mm512_roundscale_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
    static Doubles RoundEven(Doubles v) {
        return _mm512_roundscale_pd(v, _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
    }
    static unsigned Bits(Mask m) { return _mm512_movepi64_mask(std::bit_cast<__m512i>(m)); }
};
#endif

// Every lane x.
template <class L>
inline typename L::Doubles Splat(double x) {
    return L::Splat(x);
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
    const typename L::Mask laneBits = L::LaneBits();
    return (laneBits & static_cast<std::int64_t>(bits)) == laneBits;
}

// Lane i of the result is lane i ^ stride of v: neighbours swapped in pairs
// (stride 1), pairs swapped (stride 2), and so on.
template <class L>
inline typename L::Doubles Swap(typename L::Doubles v, int stride) {
    return L::Swap(v, stride);
}

// yes where the mask holds, else no.
template <class L>
inline typename L::Doubles Select(typename L::Mask mask, typename L::Doubles yes, typename L::Doubles no) {
    return L::Select(mask, yes, no);
}

// |v|: the sign bit cleared, as std::fabs does.
template <class L>
inline typename L::Doubles Abs(typename L::Doubles v) {
    using M = typename L::Mask;
    return std::bit_cast<typename L::Doubles>(std::bit_cast<M>(v) & INT64_MAX);
}

// std::max(a, b) and std::min(a, b) lane by lane: a, unless b is greater
// (smaller).
template <class L>
inline typename L::Doubles Max(typename L::Doubles a, typename L::Doubles b) {
    return L::Max(a, b);
}

template <class L>
inline typename L::Doubles Min(typename L::Doubles a, typename L::Doubles b) {
    return L::Min(a, b);
}

// Dot(a, b) lane by lane: (ax·bx + ay·by) + az·bz.
template <class D>
inline D Dot(D ax, D ay, D az, D bx, D by, D bz) {
    return (ax * bx + ay * by) + az * bz;
}

}  // namespace tessaro::lanes
