/*
 * Rolls what fills one orbit of a star system and writes it to the sheet, one row per body.
 * GenerateOrbitBody picks the kind with a d100 and passes on to the routine for it, which fills
 * the row at rowCursor and moves the cursor on; stations and satellites go into the rows below.
 * Later steps read rolled values back from the sheet, and all rolls share dice_, so their order is
 * part of the result.
 */
#include "game_words.h"
#include "generator.h"

namespace kelvoran {

namespace {

// Every body row begins with its orbit number and, inside the life zone, "L".
void WriteOrbitCells(SystemSheet& sheet, int orbit, OrbitSet lifeZone, int row) {
    sheet.SetCellInt(orbit, colOrbit, row);
    if (lifeZone.Contains(orbit))
        sheet.SetCellText(LifeZoneMark, colLifeZone, row);
}

} // namespace

void Generator::GenerateOrbitBody(int orbit, int bodyNumber, OrbitSet lifeZone, int& rowCursor) {
    int kind = dice_.RollD100();
    // The first four bodies of a system are never gas giants.
    if (bodyNumber <= 4)
        while (kind <= 20)
            kind = dice_.RollD100();

    // For the first four bodies the 80 results left split into 40 empty, 10 belt and 30 planet, so
    // half of those orbits are empty instead of 40 percent.
    if (kind <= 20)
        GenerateGasGiant(orbit, lifeZone, rowCursor);
    else if (kind <= 60)
        GenerateEmptyOrbit(orbit, lifeZone, rowCursor);
    else if (kind <= 70)
        GenerateAsteroidBelt(orbit, lifeZone, rowCursor);
    else
        GeneratePlanet(orbit, lifeZone, bodyNumber, rowCursor);
}

void Generator::GenerateGasGiant(int orbit, OrbitSet lifeZone, int& rowCursor) {
    // Kept because NextRow, the station and the satellites move rowCursor.
    const int row = rowCursor;
    WriteOrbitCells(sheet_, orbit, lifeZone, row);
    sheet_.SetCellText(NumberedName(NameOfGasGiant, counters_.GasGiantCounter), colName, row);
    sheet_.SetCellText(TypeGasGiant, colType, row);
    const int sizeRoll = dice_.RollD6();
    sheet_.SetCellText(sizeRoll <= 2   ? SizeKindKG
                       : sizeRoll <= 4 ? SizeKindMG
                                       : SizeKindGG,
                       colSize, row);
    sheet_.NextRow(rowCursor);

    if (dice_.RollD100() > 60)
        GenerateStation(false, rowCursor);

    // The size kind is read back from the giant's own row, above its station.
    const std::string_view sizeKind = sheet_.CellText(colSize, row);
    int parentKind = 0;
    int satelliteCount = 0;
    if (sizeKind == SizeKindKG) {
        parentKind = ParentKindKG;
        satelliteCount = dice_.RollD10();
    } else if (sizeKind == SizeKindMG) {
        // One die doubled gives even counts, here 0..10: a roll of 1 gives 2 * 1 - 2 = 0, and
        // GenerateSatellites then returns at once.
        parentKind = ParentKindMG;
        satelliteCount = 2 * dice_.RollD6() - 2;
    } else {
        parentKind = ParentKindGG;
        satelliteCount = 2 * dice_.RollD6();
    }
    GenerateSatellites(parentKind, satelliteCount, orbit, lifeZone, rowCursor);
}

void Generator::GenerateEmptyOrbit(int orbit, OrbitSet lifeZone, int& rowCursor) {
    WriteOrbitCells(sheet_, orbit, lifeZone, rowCursor);
    sheet_.NextRow(rowCursor);
}

void Generator::GenerateAsteroidBelt(int orbit, OrbitSet lifeZone, int& rowCursor) {
    const int row = rowCursor;
    WriteOrbitCells(sheet_, orbit, lifeZone, row);
    sheet_.SetCellText(NumberedName(NameOfAsteroidBelt, counters_.BeltCounter), colName, row);
    sheet_.SetCellText(TypeAsteroidBelt, colType, row);
    sheet_.NextRow(rowCursor);
    // The station must come directly after the belt's row: GenerateStation looks for an orbit
    // number in the row above its own to grant StationBeltBonus.
    if (dice_.RollD100() > 30)
        GenerateStation(true, rowCursor);
}

void Generator::GeneratePlanet(int orbit, OrbitSet lifeZone, int bodyNumber, int& rowCursor) {
    const int row = rowCursor;
    WriteOrbitCells(sheet_, orbit, lifeZone, row);
    sheet_.SetCellText(NumberedName(NameOfPlanet, counters_.PlanetCounter), colName, row);
    sheet_.SetCellText(TypePlanet, colType, row);

    // The innermost bodies are smaller.
    int size = dice_.RollD10() + 1;
    if (bodyNumber == 1)
        size -= 4;
    else if (bodyNumber == 2)
        size -= 2;
    // For body 1 a roll of 1 gives 1 + 1 - 4 = -2, stored as 0.
    if (size < 0)
        size = 0;
    sheet_.SetCellInt(size, colSize, row);

    RollWorldProfile(false, sheet_.CellInt(colSize, row), orbit, lifeZone, row);

    // RollPopulation has seen the bare number; now the row shows it as a share.
    ShowHydrographyAsShare(row);
    sheet_.NextRow(rowCursor);

    const int stationRoll =
        dice_.RollD100() + StationModifier(sheet_.CellInt(colPopulation, rowCursor - 1));
    if (stationRoll > 70)
        GenerateStation(false, rowCursor);

    // The size doubles as the parent kind that picks the distances. Size 0 has none, so such a
    // planet skips the satellite roll too.
    const int planetSize = sheet_.CellInt(colSize, row);
    if (planetSize > 0)
        GenerateSatellites(planetSize, dice_.RollD6() - 2, orbit, lifeZone, rowCursor);
}

} // namespace kelvoran
