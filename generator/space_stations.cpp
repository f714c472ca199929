#include "game_words.h"
#include "generator.h"
#include "world_tables.h"

namespace kelvoran {

using namespace world_tables;

void Generator::GenerateStation(bool inBeltOrRing, int& rowCursor) {
    const int row = rowCursor;
    sheet_.SetCellText(NumberedName(NameOfStation, counters_.StationCounter), colName, row);
    sheet_.SetCellText(TypeStation, colType, row);

    int v = dice_.RollD10() + 1;
    std::string_view settlement;
    if (inBeltOrRing) {
        // A belt's row holds its orbit number, a ring's row none: only the
        // belt's station is pushed up the table. The text is not parsed.
        if (!sheet_.CellText(colOrbit, row - 1).empty())
            v += StationBeltBonus;
        settlement = LookUp<StationSettlementInBeltOrRing>(v);
    } else {
        settlement = LookUp<StationSettlementElsewhere>(v);
    }
    sheet_.SetCellText(settlement, colSettlement, row);
    sheet_.SetCellInt(OutpostGrade(settlement, dice_.RollD10() + 1), colPopulation, row);

    // A station always has its ratings and a data grid, whatever its grade.
    sheet_.SetCellInt(RollJustice(), colJustice, row);
    sheet_.SetCellInt(RollCrime(), colCrime, row);
    sheet_.SetCellInt(RollService(row), colService, row);
    sheet_.SetCellInt(RollAvailability(row), colAvailability, row);
    sheet_.SetCellText(DataGridYes, colDataGrid, row);
    sheet_.NextRow(rowCursor);
}

} // namespace kelvoran
