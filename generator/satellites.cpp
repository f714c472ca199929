#include "generator.h"

// Placeholder until satellites are written.
namespace kelvoran {
void Generator::GenerateSatellites(int, int, int, OrbitSet, int&) {}
} // namespace kelvoran
