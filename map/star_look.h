#pragma once

#include <cstdint>
#include <string_view>

namespace kelvoran {

// How a star is drawn, on the system map and on the sector map alike: its
// group (the two letters its type name begins with, in the order of
// StarTypeGroups) and its class letter. Plain C++: both maps' layouts carry
// it as data, and their painters take the colour from here.
enum class StarGroup : std::uint8_t { Other, SL, NS, WZ, Ha, Gi, Su };

struct StarLook {
    StarGroup group = StarGroup::Other;
    // The class letter's place in A..G (0..6), or -1.
    int starClass = -1;
    friend bool operator==(const StarLook&, const StarLook&) = default;
};

// The look of a star type as a cell holds it: the group is the name's first
// two letters, the class the letter after the blank ("Ha G"). Any other text
// is a star of no known group.
StarLook LookOfStar(std::string_view type);
// The look of a star type code (0..23); of no known group for any other.
StarLook LookOfStarType(int code);

// A star's colour as 0xAARRGGBB: class letters A to G take, in their order,
// the seven usual colours of the stellar classes from blue to red; the two
// groups without a class letter have looks of their own, and any other star
// is grey.
std::uint32_t StarColour(StarLook look);

} // namespace kelvoran
