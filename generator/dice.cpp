/*
 * Derives seeds and generator state from one mixing step, which scrambles a clock reading or
 * stretches a seed into four words.
 */
#include "dice.h"

#include <atomic>
#include <chrono>

namespace kelvoran {

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace

std::uint64_t ClockSeed() {
    static std::atomic<std::uint64_t> calls{0};
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // The odd multiplier keeps different counts distinct, even on equal ticks.
    std::uint64_t mix = ticks ^ (calls.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
    return SplitMix64(mix);
}

void SeededSource::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    // Each call advances x, so the words differ and cannot all be zero, a state xoshiro never
    // leaves.
    for (auto& word : state_)
        word = SplitMix64(x);
}

} // namespace kelvoran
