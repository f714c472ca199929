#pragma once

#include <cstdint>
#include <initializer_list>

namespace kelvoran {

// A set of orbit numbers 0..23. Small and copied by value: a routine that
// receives one works on its own copy.
class OrbitSet {
public:
    static constexpr int MaxOrbit = 23;

    constexpr OrbitSet() = default;
    constexpr OrbitSet(std::initializer_list<int> orbits) {
        for (int o : orbits)
            Include(o);
    }

    // Numbers outside 0..23 are ignored, so a set never holds anything else.
    constexpr void Include(int orbit) {
        if (orbit >= 0 && orbit <= MaxOrbit)
            bits_ |= std::uint32_t{1} << orbit;
    }
    // Includes lo..hi; nothing happens when hi is below lo.
    constexpr void IncludeRange(int lo, int hi) {
        for (int o = lo; o <= hi; ++o)
            Include(o);
    }
    constexpr bool Contains(int orbit) const {
        return orbit >= 0 && orbit <= MaxOrbit && (bits_ >> orbit & 1U) != 0;
    }
    constexpr bool IsEmpty() const { return bits_ == 0; }
    // The members as bits, orbit n as bit n.
    constexpr std::uint32_t Bits() const { return bits_; }

    friend constexpr bool operator==(OrbitSet, OrbitSet) = default;

private:
    std::uint32_t bits_ = 0;
};

} // namespace kelvoran
