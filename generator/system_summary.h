#pragma once

#include "system_sheet.h"

#include <optional>
#include <string>

namespace kelvoran {

// What a system holds, counted from its structured reading: the figures a
// sector shows of each of its systems.
struct SystemSummary {
    int stars = 0; // central and orbiting
    int planets = 0;
    int gasGiants = 0;
    int belts = 0;
    int stations = 0; // anywhere: under bodies and satellites
    // The highest population grade of a world (0: none populated) and the
    // settlement type of the first world with it, as the cell holds it.
    int highestPopulation = 0;
    std::string settlement;
    // The first central star's type code, when its type cell names one.
    std::optional<int> centralStarType;
};

SystemSummary SummarizeSystem(const SystemSheet& sheet);

} // namespace kelvoran
