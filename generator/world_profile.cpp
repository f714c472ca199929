#include "generator.h"
#include "world_tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace kelvoran {

using namespace world_tables;

int LifeZoneBoundary(int n, OrbitSet lifeZone) {
    // Counting members from the top, orbits 20 down to 0: the third boundary
    // is the highest member, the second the next lower one, the first the one
    // below that. A count that starts at 4 meets n = 4 only at orbit 20, when
    // that orbit is no member.
    if (n == 4)
        return lifeZone.Contains(20) ? 0 : 20;
    if (n > 4)
        return 0;
    std::uint32_t members = lifeZone.Bits() & ((std::uint32_t{1} << 21) - 1);
    // Found bit by bit rather than orbit by orbit: the climate asks for all
    // three boundaries of each world.
    for (int above = 3 - n; above > 0 && members != 0; --above) // n below 1: further down
        members ^= std::bit_floor(members);
    return members == 0 ? 0 : static_cast<int>(std::bit_width(members)) - 1;
}

int OutpostGrade(std::string_view settlement, int roll) {
    const int r = std::clamp(roll, 1, 10);
    const auto line = std::ranges::find(OutpostGradeTable, settlement, &GradeLine::settlement);
    if (line != OutpostGradeTable.end())
        for (std::size_t g = 0; g < line->upTo.size(); ++g)
            if (line->upTo[g] != Never && r <= line->upTo[g])
                return static_cast<int>(g) + 1;
    // Only the four outpost types are ever passed; anything else is the
    // smallest outpost rather than no grade at all.
    return 1;
}

int StationModifier(int populationGrade) {
    return LookUp<StationModifierTable>(populationGrade);
}

std::string_view Generator::RollAtmosphere(int size, int orbit, OrbitSet lifeZone) {
    if (size == 0)
        return AtmosphereNone;
    const int r = dice_.RollD10() + size + 1;
    return lifeZone.Contains(orbit) ? LookUp<AtmosphereInLifeZone>(r)
                                    : LookUp<AtmosphereOutsideLifeZone>(r);
}

int Generator::RollHydrography(int size, int orbit, OrbitSet lifeZone) {
    if (size <= 1)
        return 0;
    int h = 0;
    if (lifeZone.Contains(orbit))
        h = (dice_.RollD10() + size - 4) * 10;
    else
        h = HydrographyOutsideLifeZone[static_cast<std::size_t>(dice_.RollD6() - 1)];
    return std::clamp(h, HydrographyMin, HydrographyMax);
}

int Generator::RollClimate(int orbit, OrbitSet lifeZone) {
    const int b1 = LifeZoneBoundary(1, lifeZone);
    const int b2 = LifeZoneBoundary(2, lifeZone);
    const int b3 = LifeZoneBoundary(3, lifeZone);

    // A boundary takes precedence over the tests below and above the zone,
    // and of several boundaries the highest wins. Several can only coincide
    // where the zone has fewer than three members and the missing ones read
    // as orbit 0; rolling just the winning row keeps it to one die.
    int row = -1;
    if (orbit == b3)
        row = 2;
    else if (orbit == b2)
        row = 1;
    else if (orbit == b1)
        row = 0;
    if (row >= 0)
        return ClimateOnBoundary[static_cast<std::size_t>(row)]
                                [static_cast<std::size_t>(dice_.RollD6() - 1)];
    if (orbit > b3)
        return ClimateAboveZone;
    // Below the first boundary; and also any orbit that no test covers, which
    // only a zone the generator never builds leaves: an orbit in a gap between
    // two members, or one below a zone of one or two members above orbit 1.
    return ClimateBelowZone;
}

int Generator::RollPopulation(bool moon, int row, int orbit, OrbitSet lifeZone) {
    int m = dice_.RollD20();
    if (sheet_.CellText(colAtmosphere, row) == AtmosphereStandard) {
        sheet_.SetCellText(SettlementHom, colSettlement, row);
    } else {
        sheet_.SetCellText(SettlementBio, colSettlement, row);
        m -= PopulationPenaltyNotStandard;
    }
    if (!lifeZone.Contains(orbit))
        m -= PopulationPenaltyOutsideZone;
    const int hydrography = sheet_.CellInt(colHydrography, row);
    if (hydrography == HydrographyMin || hydrography == HydrographyMax)
        m -= PopulationPenaltyDryOrFlooded;
    if (moon)
        m -= PopulationPenaltyMoon;

    const int grade = LookUp<PopulationTable>(m);
    if (grade == 0) {
        sheet_.SetCellText("", colSettlement, row);
        return 0;
    }
    if (grade != OutpostLine)
        return grade;

    const std::string_view kind = LookUp<OutpostKind>(dice_.RollD10());
    sheet_.SetCellText(kind, colSettlement, row);
    return OutpostGrade(kind, dice_.RollD10() + 1);
}

void Generator::RollWorldProfile(bool moon, int size, int orbit, OrbitSet lifeZone, int row) {
    sheet_.SetCellText(RollAtmosphere(size, orbit, lifeZone), colAtmosphere, row);
    sheet_.SetCellInt(RollHydrography(size, orbit, lifeZone), colHydrography, row);
    if (sheet_.CellText(colAtmosphere, row) == AtmosphereStandard)
        sheet_.SetCellInt(RollClimate(orbit, lifeZone), colClimate, row);
    sheet_.SetCellInt(RollPopulation(moon, row, orbit, lifeZone), colPopulation, row);
    if (sheet_.CellInt(colPopulation, row) == 0)
        sheet_.SetCellText("", colPopulation, row);

    // Each rating is rolled only for a populated world; the cell is read back
    // before every call, as the row is the record.
    const auto populated = [&] { return sheet_.CellInt(colPopulation, row) > 0; };
    if (populated())
        sheet_.SetCellInt(RollJustice(), colJustice, row);
    if (populated())
        sheet_.SetCellInt(RollCrime(), colCrime, row);
    if (populated())
        sheet_.SetCellInt(RollService(row), colService, row);
    if (populated())
        sheet_.SetCellInt(RollAvailability(row), colAvailability, row);
    if (populated())
        sheet_.SetCellText(RollDataGrid(row), colDataGrid, row);
}

void Generator::ShowHydrographyAsShare(int row) {
    const std::string_view bare = sheet_.CellText(colHydrography, row);
    // One more than a cell holds: a full cell loses the "%" again when written.
    std::array<char, MaxCellLength + 1> share;
    std::memcpy(share.data(), bare.data(), bare.size());
    share[bare.size()] = '%';
    sheet_.SetCellText({share.data(), bare.size() + 1}, colHydrography, row);
}

} // namespace kelvoran
