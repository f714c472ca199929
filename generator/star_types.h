#pragma once

#include "orbit_set.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

namespace kelvoran {

// Star type codes 0..23 and their columns of the star type table.
inline constexpr int StarTypeCount = 24;

// clang-format off
//                                                         code
inline constexpr std::array<std::string_view, StarTypeCount> StarTypeNames = {
    "SL",    //  0
    "NS",    //  1
    "WZ B",  //  2
    "WZ C",  //  3
    "WZ D",  //  4
    "WZ E",  //  5
    "WZ F",  //  6
    "Ha A",  //  7
    "Ha B",  //  8
    "Ha C",  //  9
    "Ha D",  // 10
    "Ha E",  // 11
    "Ha F",  // 12
    "Ha G",  // 13
    "Gi D",  // 14
    "Gi E",  // 15
    "Gi F",  // 16
    "Gi G",  // 17
    "Su B",  // 18
    "Su C",  // 19
    "Su D",  // 20
    "Su E",  // 21
    "Su F",  // 22
    "Su G",  // 23
};

// Each name is a two-letter group, in the last four groups followed by a blank
// and one class letter.
inline constexpr std::array<std::string_view, 6> StarTypeGroups = {
    "SL", "NS", "WZ", "Ha", "Gi", "Su",
};

// The first StarRoll (1..1000000) of each code; a code covers the values up to
// one below the next code's threshold.
inline constexpr std::array<int, StarTypeCount> StarTypeThresholds = {
          1,  //  0 SL     1..35
         36,  //  1 NS     36..700
        701,  //  2 WZ B   701..14700
      14701,  //  3 WZ C   14701..28700
      28701,  //  4 WZ D   28701..42700
      42701,  //  5 WZ E   42701..56700
      56701,  //  6 WZ F   56701..70000
      70001,  //  7 Ha A   70001..70092
      70093,  //  8 Ha B   70093..79200
      79201,  //  9 Ha C   79201..97600
      97601,  // 10 Ha D   97601..134400
     134401,  // 11 Ha E   134401..208000
     208001,  // 12 Ha F   208001..355200
     355201,  // 13 Ha G   355201..990000
     990001,  // 14 Gi D   990001..990400
     990401,  // 15 Gi E   990401..990900
     990901,  // 16 Gi F   990901..995400
     995401,  // 17 Gi G   995401..999900
     999901,  // 18 Su B   999901..999910
     999911,  // 19 Su C   999911..999920
     999921,  // 20 Su D   999921..999940
     999941,  // 21 Su E   999941..999960
     999961,  // 22 Su F   999961..999980
     999981,  // 23 Su G   999981..1000000
};

static_assert(std::ranges::adjacent_find(StarTypeThresholds, std::greater_equal{}) ==
                  StarTypeThresholds.end(),
              "the thresholds rise strictly");

// Added to two six-sided dice to give a system's OrbitCount.
inline constexpr std::array<int, StarTypeCount> OrbitCountModifier = {
    -12, -12,                 //  0..1  SL, NS
    0, 0, 0, 0, 0,            //  2..6  WZ B..WZ F
    0, 0, 0, 0, 0, 0, 0,      //  7..13 Ha A..Ha G
    4, 4, 4, 4,               // 14..17 Gi D..Gi G
    8, 8, 8, 8, 8, 8,         // 18..23 Su B..Su G
};

// Orbits 1 to this number are not used around a primary star of this type.
inline constexpr std::array<int, StarTypeCount> InnerOrbitLimit = {
    0, 0,                     //  0..1  SL, NS
    0, 0, 0, 0, 0,            //  2..6  WZ B..WZ F
    0, 0, 0, 0, 0, 0, 0,      //  7..13 Ha A..Ha G
    0, 2, 5, 6,               // 14..17 Gi D, Gi E, Gi F, Gi G
    2, 3, 4, 5, 6, 8,         // 18..23 Su B, Su C, Su D, Su E, Su F, Su G
};

// The life-zone orbits of a star of each type.
inline constexpr std::array<OrbitSet, StarTypeCount> LifeZoneTable = {
    OrbitSet{},               //  0 SL
    OrbitSet{},               //  1 NS
    OrbitSet{1},              //  2 WZ B
    OrbitSet{1, 2},           //  3 WZ C
    OrbitSet{},               //  4 WZ D
    OrbitSet{},               //  5 WZ E
    OrbitSet{},               //  6 WZ F
    OrbitSet{12, 13, 14},     //  7 Ha A
    OrbitSet{10, 11, 12},     //  8 Ha B
    OrbitSet{6, 7, 8},        //  9 Ha C
    OrbitSet{4, 5, 6},        // 10 Ha D
    OrbitSet{2, 3, 4},        // 11 Ha E
    OrbitSet{1, 2, 3},        // 12 Ha F
    OrbitSet{1},              // 13 Ha G
    OrbitSet{7, 8, 9},        // 14 Gi D
    OrbitSet{7, 8, 9},        // 15 Gi E
    OrbitSet{8, 9, 10},       // 16 Gi F
    OrbitSet{9, 10, 11},      // 17 Gi G
    OrbitSet{12, 13, 14},     // 18 Su B
    OrbitSet{11, 12, 13},     // 19 Su C
    OrbitSet{10, 11, 12},     // 20 Su D
    OrbitSet{10, 11, 12},     // 21 Su E
    OrbitSet{10, 11, 12},     // 22 Su F
    OrbitSet{11, 12, 13},     // 23 Su G
};
// clang-format on

// Whether a name is built as the groups say: a group of the first two alone,
// one of the last four with a blank and a class letter.
constexpr bool IsGroupAndClass(std::string_view name) {
    const auto group = std::ranges::find(StarTypeGroups, name.substr(0, 2));
    if (group == StarTypeGroups.end())
        return false;
    if (group - StarTypeGroups.begin() < 2)
        return name.size() == 2;
    return name.size() == 4 && name[2] == ' ' && name[3] >= 'A' && name[3] <= 'Z';
}
static_assert(std::ranges::all_of(StarTypeNames, IsGroupAndClass));

// The star type code of a StarRoll of 1..1000000: the highest code whose
// threshold is at most the roll. A roll below every threshold, which the dice
// never give, is code 0.
constexpr int StarTypeOfRoll(int starRoll) {
    const auto above = std::ranges::upper_bound(StarTypeThresholds, starRoll);
    return std::max(0, static_cast<int>(above - StarTypeThresholds.begin()) - 1);
}

} // namespace kelvoran
