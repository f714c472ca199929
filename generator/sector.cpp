/*
 * Rolls a sector of star systems from one seed and does the hex arithmetic around it: numbers as
 * text, distances and bounds. RollSector walks the grid, asks HexHoldsSystem about each hex, takes
 * a seed from SystemSeedOfHex and lets a Generator fill the sheet; RollSectorSystem does that last
 * part for a single hex. SectorMix computes each output directly from seed and index, so no hex
 * depends on another having been rolled first.
 */
#include "sector.h"

#include "dice.h"
#include "generator.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kelvoran {

namespace {

constexpr std::uint64_t Gamma = 0x9E3779B97F4A7C15ULL;

// Xor-shifts and odd multipliers can each be undone, so different inputs never share an output.
// Changing a constant changes every rolled sector.
std::uint64_t Finalise(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Unique while rows stay below 100: column 3, row 4 gives 304, which uses outputs 608 and 609.
std::uint64_t HexIndex(HexCoord hex) {
    return static_cast<std::uint64_t>(100 * hex.column + hex.row);
}

// Cube coordinates of a hex in columns whose odd columns (counted from 1)
// stand higher than their even neighbours.
struct Cube {
    int x, y, z;
};

// x + y + z is always 0. Hex 0201 becomes (1, -1, 0) and 0301 becomes (2, -1, -1), two steps from
// 0101 at (0, 0, 0).
Cube ToCube(HexCoord hex) {
    const int q = hex.column - 1;
    const int r = hex.row - 1;
    const int x = q;
    const int z = r - (q - (q & 1)) / 2;
    return {x, -x - z, z};
}

} // namespace

std::string HexNumber(HexCoord hex) {
    std::string text(4, '0');
    text[0] = static_cast<char>('0' + hex.column / 10 % 10);
    text[1] = static_cast<char>('0' + hex.column % 10);
    text[2] = static_cast<char>('0' + hex.row / 10 % 10);
    text[3] = static_cast<char>('0' + hex.row % 10);
    return text;
}

std::optional<HexCoord> ParseHexNumber(std::string_view text) {
    if (text.size() != 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Only the form is checked: "0000" gives column 0, row 0, which HexInSector rejects.
    return HexCoord{(text[0] - '0') * 10 + (text[1] - '0'), (text[2] - '0') * 10 + (text[3] - '0')};
}

int HexDistance(HexCoord a, HexCoord b) {
    const Cube p = ToCube(a);
    const Cube q = ToCube(b);
    // A step to a neighbour changes two coordinates by 1, so the largest difference counts the
    // steps.
    return std::max({std::abs(p.x - q.x), std::abs(p.y - q.y), std::abs(p.z - q.z)});
}

bool HexInSector(HexCoord hex, int width, int height) {
    return hex.column >= 1 && hex.column <= width && hex.row >= 1 && hex.row <= height;
}

std::uint64_t SectorMix(std::uint64_t sectorSeed, std::uint64_t k) {
    return Finalise(sectorSeed + (k + 1) * Gamma);
}

bool HexHoldsSystem(std::uint64_t sectorSeed, HexCoord hex, int density) {
    // The remainder is 0..99, so density 0 leaves every hex empty and 100 fills every hex.
    return static_cast<int>(SectorMix(sectorSeed, 2 * HexIndex(hex)) % 100) < density;
}

std::uint64_t SystemSeedOfHex(std::uint64_t sectorSeed, HexCoord hex) {
    return SectorMix(sectorSeed, 2 * HexIndex(hex) + 1);
}

std::string DefaultSystemName(HexCoord hex) {
    return "System " + HexNumber(hex);
}

std::vector<RouteKind> DefaultRouteKinds() {
    return {
        {"Handelsroute", "#2e7d32", true},
        {"Sprungroute", "#1565c0", true},
        {"Gefahr", "#c62828", true},
    };
}

const SectorSystem* Sector::SystemAt(HexCoord hex) const {
    const auto found = std::lower_bound(
        systems.begin(), systems.end(), hex,
        [](const SectorSystem& system, HexCoord wanted) { return system.hex < wanted; });
    // lower_bound gives the first system not before the hex, which may be a later one, hence the
    // comparison.
    return found != systems.end() && found->hex == hex ? &*found : nullptr;
}

SectorSystem* Sector::SystemAt(HexCoord hex) {
    // Without as_const this overload would call itself without end.
    return const_cast<SectorSystem*>(std::as_const(*this).SystemAt(hex));
}

SectorSystem RollSectorSystem(HexCoord hex, std::uint64_t systemSeed) {
    SectorSystem system;
    system.hex = hex;
    system.name = DefaultSystemName(hex);
    system.seed = systemSeed;
    SeededSource source;
    Generator generator(system.sheet, source);
    generator.GenerateSystem(systemSeed);
    return system;
}

Sector RollSector(std::string name, int width, int height, int density, std::uint64_t seed) {
    Sector sector;
    sector.name = std::move(name);
    sector.width = width;
    sector.height = height;
    sector.seed = seed;
    sector.density = density;
    SeededSource source;
    // Columns outside, rows inside: systems are appended in hex order, which SystemAt's binary
    // search needs.
    for (int column = 1; column <= width; ++column) {
        for (int row = 1; row <= height; ++row) {
            const HexCoord hex{column, row};
            if (!HexHoldsSystem(seed, hex, density))
                continue;
            // The next emplace_back may move the systems, so this reference and the generator
            // bound to its sheet last for one pass only.
            SectorSystem& system = sector.systems.emplace_back();
            system.hex = hex;
            system.name = DefaultSystemName(hex);
            system.seed = SystemSeedOfHex(seed, hex);
            Generator generator(system.sheet, source);
            generator.GenerateSystem(*system.seed);
        }
    }
    return sector;
}

} // namespace kelvoran
