#include "generator.h"

// Placeholder until the whole run is written: only the stars.
namespace kelvoran {
bool Generator::GenerateSystem(std::optional<std::uint64_t> seed) {
    dice_.Source().Seed(seed ? *seed : ClockSeed());
    if (!sheet_.DiscardSystem())
        return false;
    sheet_.Modified = true;
    int rowCursor = 1;
    GenerateStar(RoleSoleStar, rowCursor);
    WriteStarTypeName(1);
    sheet_.RequestRepaint();
    return true;
}
void Generator::MarkClearedOrbit(int orbit, int& rowCursor) {
    sheet_.SetCellInt(orbit, colOrbit, rowCursor);
    sheet_.SetCellText("-", colLifeZone, rowCursor);
    sheet_.NextRow(rowCursor);
}
} // namespace kelvoran
