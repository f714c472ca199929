#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace kelvoran {

// The one source of chance. Only the dice draw from it.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform integer 0..n-1; n is at least 1.
    virtual std::uint32_t Draw(std::uint32_t n) = 0;
    // Starts the sequence anew from a seed.
    virtual void Seed(std::uint64_t seed) = 0;
};

// A seed from the high-resolution clock, mixed with a per-process counter so
// that two calls within the same clock tick still differ.
std::uint64_t ClockSeed();

// The production source: xoshiro256** seeded through SplitMix64, with an
// unbiased bounded draw (Lemire's multiply-and-reject). Both are fully
// specified, so one seed gives the same numbers with every compiler and on
// every machine, unlike std::uniform_int_distribution.
class SeededSource final : public RandomSource {
public:
    explicit SeededSource(std::uint64_t seed = 0) { Seed(seed); }

    std::uint32_t Draw(std::uint32_t n) override {
        // Lemire: the high half of a 32x32 product is uniform over 0..n-1 once
        // the few low halves that would favour some results are rejected.
        std::uint64_t product =
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(Next() >> 32)) * n;
        auto low = static_cast<std::uint32_t>(product);
        if (low < n) [[unlikely]] {
            const std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
            while (low < threshold) {
                product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(Next() >> 32)) * n;
                low = static_cast<std::uint32_t>(product);
            }
        }
        return static_cast<std::uint32_t>(product >> 32);
    }
    void Seed(std::uint64_t seed) override;

    // The raw 64-bit output, exposed for tests of the generator itself.
    std::uint64_t Next() {
        const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = std::rotl(state_[3], 45);
        return result;
    }

private:
    std::array<std::uint64_t, 4> state_{};
};

// The four dice of the game, each one draw from the source.
class Dice {
public:
    explicit Dice(RandomSource& source) : source_(&source) {}

    int RollD6() { return static_cast<int>(Draw(6)) + 1; }
    // Zero-based: 0..9. Its 0 is a real result.
    int RollD10() { return static_cast<int>(Draw(10)); }
    int RollD20() { return static_cast<int>(Draw(20)) + 1; }
    int RollD100() { return static_cast<int>(Draw(100)) + 1; }

    RandomSource& Source() { return *source_; }

private:
    std::uint32_t Draw(std::uint32_t n) { return source_->Draw(n); }

    RandomSource* source_;
};

} // namespace kelvoran
