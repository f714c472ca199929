#include "generator.h"

// Placeholder until the society ratings are written.
namespace kelvoran {
int Generator::RollJustice() {
    return 1;
}
int Generator::RollCrime() {
    return 1;
}
int Generator::RollService(int) {
    return 1;
}
int Generator::RollAvailability(int) {
    return 1;
}
std::string_view Generator::RollDataGrid(int) {
    return {};
}
} // namespace kelvoran
