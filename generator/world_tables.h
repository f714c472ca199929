#pragma once

// The tables of the world profile, the society ratings and the space stations,
// written as the game prints them so that each line can be checked against the
// rule book. The rules that read them live in world_profile.cpp,
// society_ratings.cpp and space_stations.cpp.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace kelvoran::world_tables {

// --- Texts that later rules compare whole, exactly and with case -------------

inline constexpr std::string_view AtmosphereNone = "keine";
inline constexpr std::string_view AtmosphereHostile = "lebensfeindlich";
inline constexpr std::string_view AtmosphereStandard = "standard";

inline constexpr std::string_view SettlementHom = "Hom"; // standard atmosphere
inline constexpr std::string_view SettlementBio = "Bio"; // any other atmosphere
// The four outpost settlement types, also those of stations.
inline constexpr std::string_view SettlementMil = "Mil";
inline constexpr std::string_view SettlementFor = "For";
inline constexpr std::string_view SettlementHan = "Han";
inline constexpr std::string_view SettlementMin = "Min";

inline constexpr std::string_view DataGridYes = "Ja";

// --- Banded tables -----------------------------------------------------------

// One line of a table that gives a value for a range of rolls. The lines are
// read from the top; the first whose upper limit is at least the roll applies.
// The lower limit of a line is one above the upper limit of the line before.
template <typename T> struct Band {
    int upTo;
    T value;
};

// Open end of a last line that covers everything above the line before.
inline constexpr int AndAbove = std::numeric_limits<int>::max();

// Whether each line's upper limit lies above the one before: what LookUp
// relies on, and checks for each table it is given.
template <typename T, std::size_t N> constexpr bool Rises(const std::array<Band<T>, N>& table) {
    return std::ranges::adjacent_find(table, std::greater_equal{}, &Band<T>::upTo) == table.end();
}

// The value of the first line that covers the roll. A roll above every line
// gets the last line, so a lookup never fails.
//
// Every roll at or below the first line's limit gets the first line, every
// roll above the next-to-last line's limit the last one; for the few rolls in
// between, the line is spelled out once, at compile time, so that a lookup is
// a clamp and a load with no branch on the roll, which is chance and never
// foreseeable.
template <const auto& Table> struct DenseLines {
    static constexpr std::size_t N = std::tuple_size_v<std::remove_cvref_t<decltype(Table)>>;
    static_assert(N >= 2 && Rises(Table));
    static constexpr int First = Table[0].upTo;
    static constexpr int Last = Table[N - 2].upTo + 1;
    static_assert(Last - First < 256, "a table of bands over a short run of rolls");
    static constexpr auto Line = [] {
        std::array<std::uint8_t, static_cast<std::size_t>(Last - First + 1)> line{};
        for (int roll = First; roll <= Last; ++roll) {
            // The first line whose upper limit is at least the roll, or the last.
            const auto covering = std::ranges::lower_bound(
                Table, roll, {}, [](const auto& band) { return band.upTo; });
            const auto i =
                std::min<std::size_t>(static_cast<std::size_t>(covering - Table.begin()), N - 1);
            line[static_cast<std::size_t>(roll - First)] = static_cast<std::uint8_t>(i);
        }
        return line;
    }();
};

template <const auto& Table> constexpr auto LookUp(int roll) {
    using Lines = DenseLines<Table>;
    const int at = std::min(std::max(roll, Lines::First), Lines::Last) - Lines::First;
    return Table[Lines::Line[static_cast<std::size_t>(at)]].value;
}

// --- Atmosphere: r = RollD10 + size + 1 --------------------------------------

inline constexpr std::array<Band<std::string_view>, 3> AtmosphereInLifeZone = {{
    {2, AtmosphereNone},            //  2
    {3, AtmosphereHostile},         //  3
    {AndAbove, AtmosphereStandard}, //  4 and above
}};

inline constexpr std::array<Band<std::string_view>, 3> AtmosphereOutsideLifeZone = {{
    {5, AtmosphereNone},            //  2 to 5
    {18, AtmosphereHostile},        //  6 to 18
    {AndAbove, AtmosphereStandard}, // 19 and above
}};

// --- Hydrography outside the life zone, by RollD6 ----------------------------

//                                                        1  2  3   4   5   6
inline constexpr std::array<int, 6> HydrographyOutsideLifeZone = {0, 0, 0, 10, 10, 20};

inline constexpr int HydrographyMin = 0;
inline constexpr int HydrographyMax = 100;

// --- Climate type on a life-zone boundary, by RollD6 -------------------------

inline constexpr int ClimateBelowZone = 1;
inline constexpr int ClimateAboveZone = 9;

// clang-format off
inline constexpr std::array<std::array<int, 6>, 3> ClimateOnBoundary = {{
    // RollD6: 1  2  3  4  5  6
    {{         1, 1, 2, 2, 3, 4 }},  // first boundary
    {{         3, 4, 5, 5, 6, 7 }},  // second boundary
    {{         6, 7, 8, 8, 9, 9 }},  // third boundary
}};
// clang-format on

// --- Population grade by the modified RollD20 m -------------------------------

inline constexpr int PopulationPenaltyNotStandard = 6;  // atmosphere not "standard"
inline constexpr int PopulationPenaltyOutsideZone = 6;  // orbit not in the life zone
inline constexpr int PopulationPenaltyDryOrFlooded = 2; // hydrography 0 or 100
inline constexpr int PopulationPenaltyMoon = 2;

// Marks the line whose grade comes from the outpost tables.
inline constexpr int OutpostLine = -1;

inline constexpr std::array<Band<int>, 11> PopulationTable = {{
    {-4, 0},           // below -3: uninhabited, colSettlement emptied
    {-1, OutpostLine}, // -3 to -1: an outpost
    {0, 2},            //  0
    {1, 3},            //  1
    {3, 4},            //  2 to 3
    {8, 5},            //  4 to 8
    {12, 6},           //  9 to 12
    {16, 7},           // 13 to 16
    {18, 8},           // 17 to 18
    {19, 9},           // 19
    {20, 10},          // 20
}};

// --- Outposts: kind by the zero-based RollD10 ---------------------------------

inline constexpr std::array<Band<std::string_view>, 4> OutpostKind = {{
    {1, SettlementMil}, // 0 to 1
    {3, SettlementFor}, // 2 to 3
    {6, SettlementHan}, // 4 to 6
    {9, SettlementMin}, // 7 to 9
}};

// --- Grade of an outpost or a station, by a ten-sided roll counted 1..10 ------

inline constexpr int Never = 0;

struct GradeLine {
    std::string_view settlement;
    // Upper limit of the roll for grade 1, 2, 3 and 4; Never for a grade the
    // settlement type cannot reach.
    std::array<int, 4> upTo;
};

// clang-format off
inline constexpr std::array<GradeLine, 4> OutpostGradeTable = {{
    //                   grade 1  grade 2  grade 3  grade 4
    {SettlementMil, {{ 7,       9,      10,     Never }}},  // 1-7, 8-9, 10
    {SettlementFor, {{ 9,      10,      Never,  Never }}},  // 1-9, 10
    {SettlementHan,    {{ 4,       7,       9,     10    }}},  // 1-4, 5-7, 8-9, 10
    {SettlementMin,   {{ 7,       9,      10,     Never }}},  // 1-7, 8-9, 10
}};
// clang-format on

// --- Station settlement type by v = RollD10 + 1 (+ 2 below a belt) -------------

inline constexpr int StationBeltBonus = 2;

inline constexpr std::array<Band<std::string_view>, 4> StationSettlementInBeltOrRing = {{
    {1, SettlementMil},  //  1
    {3, SettlementFor},  //  2 to 3
    {6, SettlementHan},  //  4 to 6
    {12, SettlementMin}, //  7 to 12
}};

inline constexpr std::array<Band<std::string_view>, 4> StationSettlementElsewhere = {{
    {2, SettlementMil},  //  1 to 2
    {4, SettlementFor},  //  3 to 4
    {8, SettlementHan},  //  5 to 8
    {10, SettlementMin}, //  9 to 10
}};

// --- Station roll modifier of planets and moons, by population grade -----------

inline constexpr std::array<Band<int>, 5> StationModifierTable = {{
    {3, 0},   //  0 to 3
    {5, 10},  //  4 or 5
    {7, 20},  //  6 or 7
    {9, 30},  //  8 or 9
    {10, 40}, // 10
}};

// --- Justice and crime, by RollD20 --------------------------------------------

inline constexpr std::array<Band<int>, 10> RatingTable = {{
    {4, 1},   //  1 to 4
    {7, 2},   //  5 to 7
    {10, 3},  //  8 to 10
    {12, 4},  // 11 to 12
    {14, 5},  // 13 to 14
    {16, 6},  // 15 to 16
    {17, 7},  // 17
    {18, 8},  // 18
    {19, 9},  // 19
    {20, 10}, // 20
}};

// --- Service and availability: RollD6 and modifiers ---------------------------

inline constexpr int RatingMin = 1;
inline constexpr int RatingMax = 10;

struct SettlementModifier {
    std::string_view settlement;
    int modifier;
};

inline constexpr std::array<SettlementModifier, 4> SettlementModifiers = {{
    {SettlementMil, 4},
    {SettlementFor, 3},
    {SettlementHan, 6},
    {SettlementMin, 4},
}};

// clang-format off
// Only for "Bio" and "Hom"; indexed by population grade 1..10.
inline constexpr std::array<int, 10> PopulationModifier = {
//   1   2   3   4  5  6  7  8  9  10
    -4, -3, -2, -1, 0, 0, 1, 2, 3, 4,
};

// Indexed by crime grade 1..10.
inline constexpr std::array<int, 10> CrimeModifierService = {
//  1  2  3  4  5  6   7   8   9  10
    0, 0, 0, 0, 0, 0, -1, -2, -3, -4,
};
inline constexpr std::array<int, 10> CrimeModifierAvailability = {
//  1  2  3  4  5  6  7  8  9  10
    0, 0, 0, 0, 0, 0, 1, 2, 3, 4,
};
// clang-format on

// --- Data grid ----------------------------------------------------------------

// RollD100 at or below the limit gives "Ja"; indexed by population grade 1..2.
// Grades 3 and above always have one, grade 0 never.
inline constexpr std::array<int, 2> DataGridLimit = {60, 80};

} // namespace kelvoran::world_tables
