// Feeds arbitrary bytes to the sector file reader. Checks: no crash or hang;
// a refusal is always one of the format; what is read keeps what the file
// promises (its size, its systems in hex order inside it and one per hex,
// routes between systems of kinds it has, notes only for its systems); and
// the file written for it, notes and all, reads back to the same bytes and
// the same notes.
#include "fuzz_check.h"
#include "storage/sector_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

using kelvoran::Sector;
using kelvoran::fuzz::Check;

std::optional<Sector> Read(const QByteArray& bytes, kelvoran::SectorNotes& notes) {
    try {
        return kelvoran::SectorFromJson(bytes, QStringLiteral("fuzz.KVS"), &notes);
    } catch (const kelvoran::FileError& error) {
        Check(error.FailureKind() == kelvoran::FileError::Kind::InvalidFormat,
              "a sector failed otherwise than by its format");
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    kelvoran::SectorNotes notes;
    const std::optional<Sector> sector = Read(input, notes);
    if (!sector)
        return 0;
    Check(sector->width >= kelvoran::SectorMinWidth && sector->width <= kelvoran::SectorMaxWidth &&
              sector->height >= kelvoran::SectorMinHeight &&
              sector->height <= kelvoran::SectorMaxHeight,
          "a size outside the sizes a sector has");
    for (std::size_t k = 0; k < sector->systems.size(); ++k) {
        const kelvoran::HexCoord hex = sector->systems[k].hex;
        Check(kelvoran::HexInSector(hex, sector->width, sector->height), "a system outside",
              hex.column, hex.row);
        Check(k == 0 || sector->systems[k - 1].hex < hex, "systems not in hex order", hex.column,
              hex.row);
    }
    for (const kelvoran::Route& route : sector->routes) {
        Check(sector->SystemAt(route.from) && sector->SystemAt(route.to) &&
                  !(route.from == route.to),
              "a route not between two systems");
        Check(route.kind >= 0 && static_cast<std::size_t>(route.kind) < sector->routeKinds.size(),
              "a route of a kind the sector lacks");
    }
    for (const auto& [hex, system] : notes.systems) {
        Check(sector->SystemAt(hex) != nullptr, "notes of a hex without a system", hex.column,
              hex.row);
        Check(!system.Empty(), "empty notes kept", hex.column, hex.row);
    }
    const QByteArray written = kelvoran::SectorJson(*sector, notes);
    kelvoran::SectorNotes backNotes;
    const std::optional<Sector> back = Read(written, backNotes);
    Check(back.has_value(), "the written file is rejected");
    Check(backNotes == notes, "the notes written come back otherwise");
    Check(kelvoran::SectorJson(*back, backNotes) == written, "writing again gives other bytes");
    return 0;
}
