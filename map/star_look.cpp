/*
 * Reads a star type's text into a group and class and picks a colour from them; a type code is
 * first turned into its name, so both go through the same parsing.
 */
#include "star_look.h"

#include "generator/star_types.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kelvoran {

namespace {

// LookOfStar casts a table position plus 1 to StarGroup; this checks the count, not the order.
static_assert(static_cast<std::size_t>(StarGroup::Su) == StarTypeGroups.size(),
              "StarGroup names the star type groups in their order, after Other");

// A convention of the pictures only: the letters mean nothing more here than
// in the sheet.
constexpr std::array<std::uint32_t, 7> StarClassColours = {
    0xff5a78ff, // A
    0xff8aaaff, // B
    0xffcfdcff, // C
    0xfffff1c2, // D
    0xffffd54a, // E
    0xffff9a3c, // F
    0xffe5533a, // G
};

} // namespace

StarLook LookOfStar(std::string_view type) {
    StarLook look;
    if (type.size() != 2 && (type.size() < 3 || type[2] != ' '))
        return look;
    const auto group = std::ranges::find(StarTypeGroups, type.substr(0, 2));
    if (group == StarTypeGroups.end())
        return look;
    look.group = static_cast<StarGroup>(group - StarTypeGroups.begin() + 1);
    // "Ha G" gives 'G' - 'A' = 6; a longer text or another letter keeps its group with class -1.
    if (type.size() == 4 && type[3] >= 'A' && type[3] <= 'G')
        look.starClass = type[3] - 'A';
    return look;
}

StarLook LookOfStarType(int code) {
    if (code < 0 || code >= StarTypeCount)
        return {};
    return LookOfStar(StarTypeNames[static_cast<std::size_t>(code)]);
}

std::uint32_t StarColour(StarLook look) {
    // The class decides before the group, so the group's colour counts only when the class is
    // outside 0..6.
    if (look.starClass >= 0 && look.starClass < static_cast<int>(StarClassColours.size()))
        return StarClassColours[static_cast<std::size_t>(look.starClass)];
    switch (look.group) {
    case StarGroup::SL:
        return 0xff26222e;
    case StarGroup::NS:
        return 0xffe4dcff;
    default:
        return 0xffc4c4c4;
    }
}

} // namespace kelvoran
