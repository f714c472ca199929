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

// The codes of the table differ, so at most one line matches and the sum
// over all lines is that line's modifier.
constexpr auto SettlementModifierKeys = [] {
    std::array<std::uint32_t, SettlementModifiers.size()> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = SettlementKey(SettlementModifiers[i].settlement);
    return keys;
}();

int SettlementModifierOf(std::uint32_t settlementKey) {
    int modifier = 0;
    for (std::size_t i = 0; i < SettlementModifiers.size(); ++i)
        modifier += SettlementModifiers[i].modifier &
                    -static_cast<int>(settlementKey == SettlementModifierKeys[i]);
    return modifier;
}

constexpr std::uint32_t KeyBio = SettlementKey(SettlementBio);
constexpr std::uint32_t KeyHom = SettlementKey(SettlementHom);

constexpr bool CodesDiffer() {
    for (std::size_t i = 0; i < SettlementModifiers.size(); ++i)
        for (std::size_t j = i + 1; j < SettlementModifiers.size(); ++j)
            if (SettlementModifiers[i].settlement == SettlementModifiers[j].settlement)
                return false;
    return true;
}
static_assert(CodesDiffer());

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
    const std::uint32_t settlement = SettlementKey(sheet.CellText(colSettlement, row));
    s += SettlementModifierOf(settlement);
    // Outposts and stations are never adjusted by their population grade.
    const bool world = (settlement == KeyBio) | (settlement == KeyHom);
    s += ByGrade(PopulationModifier, sheet.CellInt(colPopulation, row)) & -static_cast<int>(world);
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
