// The random source that scenes are drawn from.
//
// The generator is PCG32 (permuted congruential generator, M. E. O'Neill,
// 2014): a 64-bit linear congruential state advanced by
//     state = state * 6364136223846793005 + increment
// whose output is the high bits of the old state, xor-shifted and rotated by
// an amount taken from its top five bits. It is written out here rather than
// taken from a library so that a data number yields the same scene on every
// machine, with every compiler and in every later version of Tessaro.
//
// Seeds are mixed with SplitMix64 (S. Vigna) before they reach the state,
// so that neighbouring data numbers give unrelated sequences.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

class RandomSource {
public:
    RandomSource();

    // The argument is taken as a single-precision number:
    //  - negative: reseed from the data number -argument, then return the
    //    first value of the new sequence;
    //  - zero: no reseeding, nothing drawn; the last value is returned again;
    //  - positive: return the next value of the sequence.
    // Every value is a float in [0, 1).
    float NextRandom(float argument);

    // Reseeds so that what follows is the sequence of data number `value`.
    // Each single-precision value has a sequence of its own, a negative value
    // one distinct from its positive counterpart; zero is a value like any
    // other here (callers decide whether zero reseeds).
    void SeedFromDataNumber(float value);

    // Reseeds from a reading of the system timer. Calls made within the same
    // timer tick still get different sequences: a call counter is mixed in.
    void ReseedFromClock(std::uint64_t timerReading);

    // Reseeds from a seed that LastClockSeed gave: what follows is the
    // sequence that followed that clock reseed.
    void ReseedFromSeed(std::uint64_t seed);

    // The seed the last ReseedFromClock (or ReseedFromSeed) drew from: with
    // it the sequence that followed is known (0 before the first).
    std::uint64_t LastClockSeed() const { return clockSeed_; }

private:
    void Seed(std::uint64_t key, std::uint64_t stream);
    std::uint32_t Next32();

    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 1;
    std::uint64_t clockReseeds_ = 0;
    std::uint64_t clockSeed_ = 0;
    float last_ = 0.0f;
};

// A seed as it is written and read back: "0x" and 16 upper-case hexadecimal
// digits.
std::string SeedText(std::uint64_t seed);

// The seed a text names: 1 to 16 hexadecimal digits, in either case, after
// an optional "0x" or "0X". Nothing for any other text, blanks included.
std::optional<std::uint64_t> ParseSeed(std::string_view text);

}  // namespace tessaro
