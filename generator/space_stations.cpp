#include "generator.h"

// Placeholder until stations are written.
namespace kelvoran {
void Generator::GenerateStation(bool, int& rowCursor) {
    sheet_.NextRow(rowCursor);
}
} // namespace kelvoran
