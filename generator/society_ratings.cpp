#include "generator.h"
#include "world_tables.h"

#include <algorithm>

namespace kelvoran {

using namespace world_tables;

namespace {

// A modifier of a table indexed by a grade 1..10; other grades add nothing.
int ByGrade(const std::array<int, 10>& table, int grade) {
    if (grade < 1 || grade > 10)
        return 0;
    return table[static_cast<std::size_t>(grade - 1)];
}

int SettlementModifierOf(std::string_view settlement) {
    const auto line =
        std::ranges::find(SettlementModifiers, settlement, &SettlementModifier::settlement);
    return line == SettlementModifiers.end() ? 0 : line->modifier;
}

} // namespace

int Generator::RollJustice() {
    return LookUp<RatingTable>(dice_.RollD20());
}

int Generator::RollCrime() {
    return LookUp<RatingTable>(dice_.RollD20());
}

namespace {

// Service and availability differ only in the crime table: crime lowers the
// one and raises the other.
int ServiceOrAvailability(Dice& dice, const SystemSheet& sheet, int row,
                          const std::array<int, 10>& crimeModifier) {
    int s = dice.RollD6();
    const std::string_view settlement = sheet.CellText(colSettlement, row);
    s += SettlementModifierOf(settlement);
    // Outposts and stations are never adjusted by their population grade.
    if (settlement == SettlementBio || settlement == SettlementHom)
        s += ByGrade(PopulationModifier, sheet.CellInt(colPopulation, row));
    s += ByGrade(crimeModifier, sheet.CellInt(colCrime, row));
    return std::clamp(s, RatingMin, RatingMax);
}

} // namespace

int Generator::RollService(int row) {
    return ServiceOrAvailability(dice_, sheet_, row, CrimeModifierService);
}

int Generator::RollAvailability(int row) {
    return ServiceOrAvailability(dice_, sheet_, row, CrimeModifierAvailability);
}

std::string_view Generator::RollDataGrid(int row) {
    const int population = sheet_.CellInt(colPopulation, row);
    if (population >= 3)
        return DataGridYes;
    if (population >= 1 &&
        dice_.RollD100() <= DataGridLimit[static_cast<std::size_t>(population - 1)])
        return DataGridYes;
    return {};
}

} // namespace kelvoran
