/*
 * Condenses a sheet into a few figures: the sheet is parsed once into a reading, one pass over its
 * orbits tallies bodies by kind, and each body and its satellites compete for the highest
 * population.
 */
#include "system_summary.h"

#include "system_reading.h"

#include <span>

namespace kelvoran {

namespace {

// The strict comparison keeps the earlier world on a tie: grades 5, 7, 7 leave the settlement of
// the second. The settlement is stored as a string of its own, since the reading ends with
// SummarizeSystem.
void CountWorld(SystemSummary& summary, const Body& body) {
    if (body.IsPopulatedWorld() && body.populationGrade > summary.highestPopulation) {
        summary.highestPopulation = body.populationGrade;
        summary.settlement = std::string(body.Settlement());
    }
}

} // namespace

SystemSummary SummarizeSystem(const SystemSheet& sheet) {
    const SystemReading reading = ReadSystem(sheet);
    SystemSummary summary;
    summary.stars = static_cast<int>(reading.centralStars.size());
    if (!reading.centralStars.empty())
        summary.centralStarType = reading.centralStars.front().starType;
    summary.stations = static_cast<int>(reading.stationBodies.size());
    for (const Orbit& orbit : reading.orbits) {
        const Body& body = orbit.body;
        switch (body.kind) {
        case BodyKind::OrbitingStar:
            ++summary.stars;
            break;
        case BodyKind::Planet:
            ++summary.planets;
            break;
        case BodyKind::GasGiant:
            ++summary.gasGiants;
            break;
        case BodyKind::AsteroidBelt:
            ++summary.belts;
            break;
        // Other kinds add to no tally, yet they and their satellites still reach CountWorld below.
        default:
            break;
        }
        // Worlds in row order, so that the first world of the highest grade wins.
        CountWorld(summary, body);
        // Satellites can set the highest population but are not counted as planets.
        for (const Body& satellite : body.satellites)
            CountWorld(summary, satellite);
    }
    return summary;
}

} // namespace kelvoran
