// Random numbers for tests that are the same with every standard library.
// The engines of <random> are defined to the bit, its distributions are not:
// std::uniform_real_distribution may give other numbers elsewhere, and a
// failure found with one seed would not come back on another machine. So
// the numbers are made here from the engine's own output.
#pragma once

#include <cstdint>
#include <random>

namespace tessaro::test {

class TestRandom {
public:
    explicit TestRandom(std::uint64_t seed) : engine_(seed) {}

    // An integer in [0, n), for n > 0.
    int Below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }

    // A double in [low, high]: the top 53 bits of a draw as a fraction of 1.
    double Uniform(double low, double high) {
        return low + (high - low) * (static_cast<double>(engine_() >> 11) * 0x1p-53);
    }

private:
    std::mt19937_64 engine_;
};

}  // namespace tessaro::test
