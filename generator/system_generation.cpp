#include "game_words.h"
#include "generator.h"
#include "star_types.h"

#include <bit>
#include <cstdint>

namespace kelvoran {

namespace {

inline constexpr int HighestOrbit = 20;

// The life zone of a close pair: the whole zone of the one star whose zone
// reaches the higher orbit, the second star's on a tie; never a union.
OrbitSet ClosePairLifeZone(int firstCode, int secondCode) {
    const OrbitSet first = LifeZoneTable[static_cast<std::size_t>(firstCode)];
    const OrbitSet second = LifeZoneTable[static_cast<std::size_t>(secondCode)];
    OrbitSet zone;
    for (int orbit = HighestOrbit; orbit >= 1 && zone.IsEmpty(); --orbit) {
        if (first.Contains(orbit))
            zone = first;
        if (second.Contains(orbit))
            zone = second;
    }
    return zone;
}

// The members of a set of used orbits from 1 to HighestOrbit, lowest first,
// one step a member rather than one test an orbit.
class UsedOrbits {
public:
    explicit UsedOrbits(OrbitSet occupied)
        : bits_(occupied.Bits() & (((std::uint32_t{1} << HighestOrbit) - 1) << 1)) {}

    class Iterator {
    public:
        explicit Iterator(std::uint32_t bits) : bits_(bits) {}
        int operator*() const { return std::countr_zero(bits_); }
        Iterator& operator++() {
            bits_ &= bits_ - 1;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return bits_ != other.bits_; }

    private:
        std::uint32_t bits_;
    };
    Iterator begin() const { return Iterator(bits_); }
    Iterator end() const { return Iterator(0); }

private:
    std::uint32_t bits_;
};

} // namespace

void Generator::GenerateSystem(std::optional<std::uint64_t> seed) {
    dice_.Source().Seed(seed ? *seed : ClockSeed());
    sheet_.Clear();
    counters_ = {};
    int rowCursor = 1;

    const int configuration = RollStarConfiguration();
    const bool closePair = configuration == 1 || configuration == 3;
    const bool orbitingStar = configuration == 2 || configuration == 3;

    if (configuration == 0) {
        GenerateStar(RoleSoleStar, rowCursor);
    } else {
        GenerateStar(RoleCentralStar, rowCursor);
        if (closePair)
            GenerateStar(RoleCentralStar, rowCursor);
    }

    const int primary = PrimaryStarType();
    const auto p = static_cast<std::size_t>(primary);
    const int orbitCount = OrbitCountModifier[p] + dice_.RollD6() + dice_.RollD6();

    OrbitSet occupied;
    if (InnerOrbitLimit[p] < orbitCount)
        occupied.IncludeRange(InnerOrbitLimit[p] + 1, orbitCount);
    else if (orbitingStar)
        occupied.Include(InnerOrbitLimit[p] + 1); // the orbiting star's place

    OrbitSet lifeZone = LifeZoneTable[p];
    if (closePair) // the codes still stand in the central star rows
        lifeZone = ClosePairLifeZone(sheet_.CellInt(colSize, 1), sheet_.CellInt(colSize, 2));

    // Passes over the used orbits until one is drawn; the highest drawn in a
    // pass wins. The set is never empty here, so the passes end.
    int companionOrbit = 0;
    if (orbitingStar)
        while (companionOrbit == 0)
            for (int orbit : UsedOrbits(occupied))
                if (dice_.RollD100() <= 20)
                    companionOrbit = orbit;

    WriteStarTypeName(1);
    if (closePair)
        WriteStarTypeName(2);
    RowsFinished();

    int bodyNumber = 0;
    for (int orbit : UsedOrbits(occupied)) {
        if (companionOrbit > 0) {
            if (orbit == companionOrbit - 1 || orbit == companionOrbit + 1) {
                MarkClearedOrbit(orbit, rowCursor);
            } else if (orbit == companionOrbit) {
                GenerateStar(RoleOrbitingStar, rowCursor, primary);
                WriteStarTypeName(rowCursor - 1);
                sheet_.SetCellInt(orbit, colOrbit, rowCursor - 1);
                RowsFinished();
            } else {
                ++bodyNumber;
                GenerateOrbitBody(orbit, bodyNumber, lifeZone, rowCursor);
                RowsFinished();
            }
        } else {
            ++bodyNumber;
            GenerateOrbitBody(orbit, bodyNumber, lifeZone, rowCursor);
        }
    }
}

void Generator::MarkClearedOrbit(int orbit, int& rowCursor) {
    sheet_.SetCellInt(orbit, colOrbit, rowCursor);
    sheet_.SetCellText(ClearedOrbitMark, colLifeZone, rowCursor);
    sheet_.NextRow(rowCursor);
}

} // namespace kelvoran
