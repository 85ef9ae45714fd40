#include "scene/random_source.h"

#include <bit>
#include <charconv>
#include <cstdio>

namespace tessaro {

namespace {

std::uint64_t SplitMix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Kinds of seed, kept apart so that no clock seed can ever equal a data seed.
constexpr std::uint64_t DataNumberStream = 1;
constexpr std::uint64_t ClockStream = 2;
constexpr std::uint64_t InitialStream = 3;

}  // namespace

RandomSource::RandomSource() { Seed(0, InitialStream); }

void RandomSource::Seed(std::uint64_t key, std::uint64_t stream) {
    // The standard PCG32 seeding: pick the increment (odd), step once, add
    // the initial state, step again.
    increment_ = (SplitMix64(stream * 0x100000001ull ^ key) << 1) | 1u;
    state_ = 0;
    Next32();
    state_ += SplitMix64(key);
    Next32();
}

std::uint32_t RandomSource::Next32() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ull + increment_;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rotation = static_cast<std::uint32_t>(old >> 59);
    return std::rotr(xorShifted, static_cast<int>(rotation));
}

void RandomSource::SeedFromDataNumber(float value) {
    // The float's bit pattern is the key: numbers that read as the same
    // single-precision value share a sequence, -5 and 5 do not.
    Seed(std::bit_cast<std::uint32_t>(value), DataNumberStream);
}

void RandomSource::ReseedFromClock(std::uint64_t timerReading) {
    ++clockReseeds_;
    ReseedFromSeed(SplitMix64(timerReading) ^ SplitMix64(clockReseeds_ * 0xD1B54A32D192ED03ull));
}

void RandomSource::ReseedFromSeed(std::uint64_t seed) {
    clockSeed_ = seed;
    Seed(seed, ClockStream);
}

float RandomSource::NextRandom(float argument) {
    if (argument == 0.0f) return last_;
    if (argument < 0.0f) SeedFromDataNumber(-argument);
    // The top 24 bits make a float in [0, 1) exactly: every such value is a
    // multiple of 2^-24 below 1.
    last_ = static_cast<float>(Next32() >> 8) * 0x1p-24f;
    return last_;
}

std::string SeedText(std::uint64_t seed) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%016llX", static_cast<unsigned long long>(seed));
    return hex;
}

std::optional<std::uint64_t> ParseSeed(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::uint64_t seed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seed, 16);
    if (error != std::errc() || stop != end) return std::nullopt;
    return seed;
}

}  // namespace tessaro
