/*
 * Reads and replaces notes per hex, storing no empty ones.
 */
#include "sector_notes.h"

#include <utility>

namespace kelvoran {

const SystemNotes& SectorNotes::Of(HexCoord hex) const {
    // Static because the returned reference must outlive the call.
    static const SystemNotes none;
    const auto it = systems.find(hex);
    return it == systems.end() ? none : it->second;
}

void SectorNotes::Set(HexCoord hex, SystemNotes notes) {
    // A stored empty entry would make Empty() false.
    if (notes.Empty())
        systems.erase(hex);
    else
        systems.insert_or_assign(hex, std::move(notes));
}

} // namespace kelvoran
