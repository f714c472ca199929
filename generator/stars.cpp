/*
 * Rolls a system's star configuration and writes its stars as sheet rows, on which the rest of the
 * generation builds. GenerateStar leaves a numeric type code in colSize; PrimaryStarType compares
 * those codes, and WriteStarTypeName then overwrites them with names. The central stars' names
 * must therefore come after everything that needs their codes.
 */
#include "game_words.h"
#include "generator.h"
#include "star_types.h"

namespace kelvoran {

// GenerateSystem reads 0 as a sole star, 1 as a close pair, 2 as one central star with an orbiting
// star, and 3 as a close pair with an orbiting star.
int Generator::RollStarConfiguration() {
    const int roll = dice_.RollD10();
    if (roll <= 3)
        return 0;
    if (roll <= 5)
        return 1;
    if (roll <= 7)
        return 2;
    return 3;
}

namespace {

bool AcceptedForRole(int role, int code, int primaryStarType) {
    switch (role) {
    case RoleCentralStar:
        // Codes 0 and 1 are rolled again here; a sole star may keep them.
        return code >= 2;
    case RoleOrbitingStar:
        // An orbiting star never reaches further in than the primary star.
        return InnerOrbitLimit[static_cast<std::size_t>(code)] <=
               InnerOrbitLimit[static_cast<std::size_t>(primaryStarType)];
    default:
        return true;
    }
}

} // namespace

void Generator::GenerateStar(int role, int& rowCursor, int primaryStarType) {
    int code = 0;
    do {
        // Separate statements fix the order of the draws, so a seed repeats its system; within one
        // expression the order would be unspecified.
        const std::int32_t d1 = dice_.RollD10();
        const std::int32_t d2 = dice_.RollD10();
        const std::int32_t d3 = dice_.RollD10();
        const std::int32_t d4 = dice_.RollD10();
        const std::int32_t d5 = dice_.RollD10();
        const std::int32_t d6 = dice_.RollD10();
        const std::int32_t starRoll =
            1 + d1 + 100 * d2 + 10000 * d3 + 10 * d4 + 1000 * d5 + 100000 * d6;
        code = StarTypeOfRoll(starRoll);
    } while (!AcceptedForRole(role, code, primaryStarType));

    sheet_.SetCellText(role == RoleOrbitingStar ? OrbitNotYetNumbered : OrbitOfCentralStar,
                       colOrbit, rowCursor);
    sheet_.SetCellText(NumberedName(NameOfStar, counters_.StarCounter), colName, rowCursor);
    sheet_.SetCellText(TypeStar, colType, rowCursor);
    sheet_.SetCellInt(code, colSize, rowCursor);
    sheet_.NextRow(rowCursor);
}

int Generator::PrimaryStarType() const {
    int type = sheet_.CellInt(colSize, 1);
    // Row 2 counts only when it holds a close pair's second star; codes 5 and 9 give 9.
    if (sheet_.CellText(colOrbit, 2) == OrbitOfCentralStar) {
        const int second = sheet_.CellInt(colSize, 2);
        if (second > type)
            type = second;
    }
    return type;
}

void Generator::WriteStarTypeName(int row) {
    const int code = sheet_.CellInt(colSize, row);
    // Only GenerateStar wrote the code, so it is always 0..23; a hand-edited
    // row must still not read outside the table.
    if (code < 0 || code >= StarTypeCount)
        return;
    sheet_.SetCellText(StarTypeNames[static_cast<std::size_t>(code)], colSize, row);
}

} // namespace kelvoran
