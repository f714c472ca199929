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

constexpr std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

} // namespace

std::uint64_t ClockSeed() {
    static std::atomic<std::uint64_t> calls{0};
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::uint64_t mix = ticks ^ (calls.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
    return SplitMix64(mix);
}

void SeededSource::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    for (auto& word : state_)
        word = SplitMix64(x);
}

std::uint64_t SeededSource::Next() {
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

std::uint32_t SeededSource::Draw(std::uint32_t n) {
    // Lemire: the high half of a 32x32 product is uniform over 0..n-1 once the
    // few low halves that would favour some results are rejected.
    std::uint64_t product =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(Next() >> 32)) * n;
    auto low = static_cast<std::uint32_t>(product);
    if (low < n) {
        const std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(Next() >> 32)) * n;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

} // namespace kelvoran
