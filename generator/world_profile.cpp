#include "generator.h"

// Placeholder until the world-profile rules are written.
namespace kelvoran {
int LifeZoneBoundary(int, OrbitSet) {
    return 0;
}
int OutpostGrade(std::string_view, int) {
    return 1;
}
int StationModifier(int) {
    return 0;
}
std::string_view Generator::RollAtmosphere(int, int, OrbitSet) {
    return "keine";
}
int Generator::RollHydrography(int, int, OrbitSet) {
    return 0;
}
int Generator::RollClimate(int, OrbitSet) {
    return 9;
}
int Generator::RollPopulation(bool, int, int, OrbitSet) {
    return 0;
}
void Generator::RollWorldProfile(bool, int, int, OrbitSet, int) {}
} // namespace kelvoran
