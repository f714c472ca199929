#pragma once

#include "system_sheet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {

// A sector: a field of hexes, flat-topped and in columns, odd columns raised
// by half a hex (so hex 0201 sits half a hex below 0101), each holding at
// most one star system. Hexes are counted from 1 in both directions and
// named "XXYY", column then row.

inline constexpr int SectorMinWidth = 1;
inline constexpr int SectorMaxWidth = 32;
inline constexpr int SectorMinHeight = 1;
inline constexpr int SectorMaxHeight = 40;
inline constexpr int SectorDefaultWidth = 8;
inline constexpr int SectorDefaultHeight = 10;
inline constexpr int SectorDefaultDensity = 50; // percent of hexes with a system

struct HexCoord {
    int column = 1;
    int row = 1;
    friend bool operator==(HexCoord, HexCoord) = default;
    // Hex order: column by column, top to bottom, as the numbers sort.
    friend bool operator<(HexCoord a, HexCoord b) {
        return a.column != b.column ? a.column < b.column : a.row < b.row;
    }
};

// "0304" for column 3, row 4; both must be 1..99.
std::string HexNumber(HexCoord hex);
// The hex of a four-digit number, nothing for any other text.
std::optional<HexCoord> ParseHexNumber(std::string_view text);
// Steps from one hex to another, through neighbouring hexes.
int HexDistance(HexCoord a, HexCoord b);
bool HexInSector(HexCoord hex, int width, int height);

// The mixing function of a rolled sector. Output k (counted from 0) of
// SplitMix64 seeded with the sector seed is
//     Mix(sectorSeed + (k + 1) * 0x9E3779B97F4A7C15)
// with SplitMix64's finaliser Mix. For the hex whose number read as a whole
// number is n = 100 * column + row, output 2n decides whether the hex holds
// a system (it does when that output modulo 100 is below the density in
// percent) and output 2n + 1 is the seed of its system. Both depend on the
// sector seed and the hex alone: the same seed gives the same sector on every
// machine, and a hex keeps its system when the size or the density changes
// (a higher density only adds systems).
std::uint64_t SectorMix(std::uint64_t sectorSeed, std::uint64_t k);
bool HexHoldsSystem(std::uint64_t sectorSeed, HexCoord hex, int density);
std::uint64_t SystemSeedOfHex(std::uint64_t sectorSeed, HexCoord hex);
// "System 0304": the name a system is given in its hex until renamed.
std::string DefaultSystemName(HexCoord hex);

// One occupied hex. The name is UTF-8 (it is the sector's, not a cell); the
// sheet holds the system exactly as a system window does.
struct SectorSystem {
    HexCoord hex;
    std::string name;
    std::optional<std::uint64_t> seed; // the seed it was rolled with, if rolled
    SystemSheet sheet;
};

// A kind of route, named by the game master, drawn in its colour ("#rrggbb").
struct RouteKind {
    std::string name;
    std::string colour;
    bool shown = true;
};

// "Handelsroute", "Sprungroute", "Gefahr": the kinds a new sector starts with.
std::vector<RouteKind> DefaultRouteKinds();

// A route joins two occupied hexes; kind indexes the sector's route kinds.
struct Route {
    HexCoord from;
    HexCoord to;
    int kind = 0;
};

struct Sector {
    std::string name; // UTF-8
    int width = SectorDefaultWidth;
    int height = SectorDefaultHeight;
    std::optional<std::uint64_t> seed;  // when it was rolled: its seed
    int density = SectorDefaultDensity; // and the density it was rolled with
    std::vector<SectorSystem> systems;  // in hex order, one per hex at most
    std::vector<RouteKind> routeKinds = DefaultRouteKinds();
    std::vector<Route> routes;

    // The system in a hex, or null.
    const SectorSystem* SystemAt(HexCoord hex) const;
    SectorSystem* SystemAt(HexCoord hex);
};

// Rolls the system of each hex that holds one by the mixing function, each
// exactly as a lone roll with its seed gives it.
Sector RollSector(std::string name, int width, int height, int density, std::uint64_t seed);
// One hex's system as RollSector rolls it, by the system's own seed.
SectorSystem RollSectorSystem(HexCoord hex, std::uint64_t systemSeed);

} // namespace kelvoran
