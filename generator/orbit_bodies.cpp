#include "generator.h"

// Placeholder until orbit bodies are written.
namespace kelvoran {
void Generator::GenerateOrbitBody(int orbit, int, OrbitSet lifeZone, int& rowCursor) {
    GenerateEmptyOrbit(orbit, lifeZone, rowCursor);
}
void Generator::GenerateGasGiant(int, OrbitSet, int&) {}
void Generator::GenerateEmptyOrbit(int orbit, OrbitSet, int& rowCursor) {
    sheet_.SetCellInt(orbit, colOrbit, rowCursor);
    sheet_.NextRow(rowCursor);
}
void Generator::GenerateAsteroidBelt(int, OrbitSet, int&) {}
void Generator::GeneratePlanet(int, OrbitSet, int, int&) {}
} // namespace kelvoran
