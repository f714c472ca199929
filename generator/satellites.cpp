#include "game_words.h"
#include "generator.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kelvoran {

namespace {

// The runs of RollD100 results that a satellite's distance is drawn from.
struct RollBand {
    int first;
    int last;
};

inline constexpr int BandCount = 14;

// clang-format off
inline constexpr std::array<RollBand, BandCount> SatelliteBands = {{
    { 1,   8},  //  0
    { 9,  16},  //  1
    {17,  23},  //  2
    {24,  30},  //  3
    {31,  37},  //  4
    {38,  44},  //  5
    {45,  51},  //  6
    {52,  58},  //  7
    {59,  65},  //  8
    {66,  72},  //  9
    {73,  79},  // 10
    {80,  86},  // 11
    {87,  93},  // 12
    {94, 100},  // 13
}};

// Distance from the parent for each parent kind (row) and band (column).
// Rows 1..10 are planets of that size, 11..13 the gas giants "kG", "mG", "gG".
inline constexpr int ParentKindCount = ParentKindGG;
inline constexpr std::array<std::array<std::int16_t, BandCount>, ParentKindCount>
    SatelliteDistances = {{
    //  0    1    2    3    4    5     6     7     8     9    10    11     12     13
    {   2,   3,   4,   5,   6,   7,    8,   10,   15,   20,   25,   30,    35,    40},  //  1
    {   4,   6,   8,  10,  12,  14,   16,   20,   30,   40,   50,   60,    70,    80},  //  2
    {   6,   9,  12,  15,  18,  21,   24,   30,   45,   60,   75,   90,   105,   120},  //  3
    {   8,  12,  16,  20,  24,  28,   32,   40,   60,   80,  100,  120,   140,   160},  //  4
    {  10,  15,  20,  25,  30,  35,   40,   50,   75,  100,  125,  150,   175,   200},  //  5
    {  12,  18,  24,  30,  36,  42,   48,   60,   90,  120,  150,  180,   210,   240},  //  6
    {  14,  21,  28,  35,  42,  49,   56,   70,  105,  140,  175,  210,   245,   280},  //  7
    {  16,  24,  32,  40,  48,  56,   64,   80,  120,  160,  200,  240,   280,   320},  //  8
    {  18,  27,  36,  45,  54,  63,   72,   90,  135,  180,  225,  270,   315,   360},  //  9
    {  20,  30,  40,  50,  60,  70,   80,  100,  150,  200,  250,  300,   350,   400},  // 10
    {  60,  70,  80,  90, 100, 200,  400,  600,  800, 1000, 1500, 2000,  4000,  6000},  // 11 kG
    { 120, 140, 160, 180, 200, 400,  800, 1200, 1600, 2000, 3000, 4000,  8000, 12000},  // 12 mG
    { 180, 200, 240, 300, 400, 800, 1600, 1800, 2400, 3000, 4500, 6000, 12000, 18000},  // 13 gG
}};
// clang-format on

// The band of each RollD100 result, spelled out from SatelliteBands once, so
// that finding it takes one load instead of a search.
inline constexpr std::array<std::int8_t, 101> BandByRoll = [] {
    std::array<std::int8_t, 101> bands{};
    for (int band = 0; band < BandCount; ++band) {
        const RollBand& b = SatelliteBands[static_cast<std::size_t>(band)];
        for (int roll = b.first; roll <= b.last; ++roll)
            bands[static_cast<std::size_t>(roll)] = static_cast<std::int8_t>(band);
    }
    return bands;
}();

int BandOfRoll(int roll) {
    if (roll < 1 || roll > 100)
        return BandCount - 1; // not reached: the dice give 1..100
    return BandByRoll[static_cast<std::size_t>(roll)];
}

// A moon's size by the kind of its parent; never below 0.
int RollMoonSize(Dice& dice, int parentKind) {
    int size = 0;
    switch (parentKind) {
    case ParentKindKG:
        size = dice.RollD10() - 3;
        break;
    case ParentKindMG:
        size = dice.RollD10() - 1;
        break;
    case ParentKindGG:
        size = 2 * dice.RollD6() - 2; // one die doubled: even sizes only
        break;
    default: // a planet of that size: its moons stay smaller than it
        size = parentKind - dice.RollD10() - 1;
        break;
    }
    return size < 0 ? 0 : size;
}

} // namespace

void Generator::GenerateSatellites(int parentKind, int satelliteCount, int orbit, OrbitSet lifeZone,
                                   int& rowCursor) {
    if (satelliteCount < 1)
        return;
    // Each satellite takes a band of its own, so more than there are bands
    // could never be placed (the redraw would not end); callers pass at most 12.
    if (satelliteCount > BandCount)
        satelliteCount = BandCount;
    if (parentKind < 1 || parentKind > ParentKindCount) // no row of distances
        return;
    const auto& distanceRow = SatelliteDistances[static_cast<std::size_t>(parentKind - 1)];

    // Distances: one free band per satellite, redrawn while the band is taken.
    // The list has room for one per band, so a "gG" keeps all of its up to 12.
    std::array<bool, BandCount> taken{};
    std::array<std::int16_t, BandCount> distances{};
    for (int i = 0; i < satelliteCount; ++i) {
        int band = 0;
        do {
            band = BandOfRoll(dice_.RollD100());
        } while (taken[static_cast<std::size_t>(band)]);
        taken[static_cast<std::size_t>(band)] = true;
        distances[static_cast<std::size_t>(i)] = distanceRow[static_cast<std::size_t>(band)];
    }

    // Nearest first.
    std::sort(distances.begin(), distances.begin() + satelliteCount);

    for (int i = 0; i < satelliteCount; ++i) {
        const int row = rowCursor;
        sheet_.SetCellInt(distances[static_cast<std::size_t>(i)], colCompanion, row);
        sheet_.SetCellText(NumberedName(NameOfSatellite, counters_.CompanionCounter), colName, row);
        if (dice_.RollD6() <= 4) {
            sheet_.SetCellText(TypeMoon, colType, row);
            sheet_.SetCellInt(RollMoonSize(dice_, parentKind), colSize, row);
            RollWorldProfile(true, sheet_.CellInt(colSize, row), orbit, lifeZone, row);
            const int stationRoll =
                dice_.RollD100() + StationModifier(sheet_.CellInt(colPopulation, row));
            ShowHydrographyAsShare(row);
            sheet_.NextRow(rowCursor);
            if (stationRoll > 90)
                GenerateStation(false, rowCursor);
        } else {
            sheet_.SetCellText(TypeRing, colType, row);
            sheet_.NextRow(rowCursor);
            if (dice_.RollD100() > 40)
                GenerateStation(true, rowCursor);
        }
    }
}

} // namespace kelvoran
