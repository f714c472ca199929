// Feeds arbitrary bytes, read as a system file, to the structured reading of
// the sheet and to the map's layout. Checks: the reading places every row
// exactly once and keeps its cells as the sheet holds them, and the map lays
// it out without a display: at its natural size everything inside the
// picture and no two labels on top of each other, at any size no row drawn
// twice. The reader itself is checked by system_file_fuzz.cpp.
#include "fuzz_check.h"
#include "generator/system_reading.h"
#include "map/map_layout.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using kelvoran::ColumnCount;
using kelvoran::SystemSheet;
using kelvoran::fuzz::Check;

// Every character as wide as the next: the checks need no fonts.
class FixedMetrics final : public kelvoran::TextMetrics {
public:
    double Width(std::string_view text) const override {
        return 6.0 * static_cast<double>(text.size());
    }
    double Height() const override { return 13; }
};

// The reading places each row once, and a body's cells are its own row's.
void CheckPlaced(const SystemSheet& sheet, std::vector<int>& seen, int row,
                 const kelvoran::CellRow& cells) {
    Check(row >= 1 && row < sheet.RowCount() - 1, "a row outside the data rows", -1, row);
    Check(++seen[static_cast<std::size_t>(row)] == 1, "a row placed twice", -1, row);
    for (int c = 0; c < ColumnCount; ++c)
        Check(cells.Cell(c) == sheet.CellText(c, row), "a cell differs in the reading", c, row);
}

void CheckBody(const SystemSheet& sheet, std::vector<int>& seen, const kelvoran::Body& body,
               int after) {
    using kelvoran::BodyKind;
    Check(body.row > after, "a body before its parent", -1, body.row);
    CheckPlaced(sheet, seen, body.row, body.cells);
    int last = body.row;
    for (const kelvoran::Body& station : body.stations) {
        Check(station.kind == BodyKind::Station, "a station of another kind", -1, station.row);
        Check(station.stations.empty() && station.satellites.empty(), "a station with children", -1,
              station.row);
        CheckBody(sheet, seen, station, last);
        last = station.row;
    }
    for (const kelvoran::Body& satellite : body.satellites) {
        Check(satellite.kind == BodyKind::Moon || satellite.kind == BodyKind::Ring,
              "a satellite of another kind", -1, satellite.row);
        Check(satellite.satellites.empty(), "a satellite with satellites", -1, satellite.row);
        CheckBody(sheet, seen, satellite, last);
        last = satellite.row;
    }
}

void CheckReading(const SystemSheet& sheet, const kelvoran::SystemReading& reading) {
    Check(reading.dataRows == sheet.RowCount() - 2, "data rows miscounted");
    std::vector<int> seen(static_cast<std::size_t>(sheet.RowCount()), 0);
    for (const kelvoran::Body& star : reading.centralStars)
        CheckBody(sheet, seen, star, 0);
    for (const kelvoran::Orbit& orbit : reading.orbits)
        CheckBody(sheet, seen, orbit.body, 0);
    for (const kelvoran::OtherRow& other : reading.otherRows)
        CheckPlaced(sheet, seen, other.row, other.cells);
    for (int row = 1; row <= reading.dataRows; ++row)
        Check(seen[static_cast<std::size_t>(row)] == 1, "a row the reading lost", -1, row);
}

void CheckLayout(const kelvoran::MapLayout& layout, bool natural) {
    Check(layout.shownRows == static_cast<int>(layout.symbols.size()), "symbols miscounted");
    Check(layout.LeftOutRows() >= 0, "more rows shown than there are");
    std::vector<int> rows;
    rows.reserve(layout.symbols.size());
    for (const kelvoran::MapSymbol& symbol : layout.symbols)
        rows.push_back(symbol.row);
    std::sort(rows.begin(), rows.end());
    Check(std::adjacent_find(rows.begin(), rows.end()) == rows.end(), "a row drawn twice");
    if (!natural)
        return;
    const auto inside = [&](const kelvoran::MapRect& r) {
        return r.x >= -0.01 && r.y >= -0.01 && r.Right() <= layout.width + 0.01 &&
               r.Bottom() <= layout.height + 0.01;
    };
    for (const kelvoran::MapSymbol& symbol : layout.symbols) {
        Check(inside(symbol.shape), "a symbol outside the picture", -1, symbol.row);
        Check(layout.RowAt(symbol.hit.CentreX(), symbol.hit.CentreY()) == symbol.row,
              "a symbol that pointing at does not find", -1, symbol.row);
    }
    std::vector<kelvoran::MapRect> boxes;
    boxes.reserve(layout.labels.size());
    for (const kelvoran::MapLabel& label : layout.labels) {
        Check(inside(label.bounds), "a label outside the picture", -1, label.row);
        boxes.push_back(label.bounds);
    }
    // By rows of text, so that only neighbours are compared.
    std::sort(boxes.begin(), boxes.end(),
              [](const kelvoran::MapRect& a, const kelvoran::MapRect& b) { return a.y < b.y; });
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size() && boxes[j].y < boxes[i].Bottom(); ++j)
            Check(!boxes[i].Intersects(boxes[j]), "two labels on top of each other");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<SystemSheet> read;
    if (!kelvoran::fuzz::Read(input, read))
        return 0;
    const SystemSheet& sheet = *read;
    const kelvoran::SystemReading reading = kelvoran::ReadSystem(sheet);
    CheckReading(sheet, reading);
    const FixedMetrics metrics;
    const kelvoran::MapSize natural = kelvoran::NaturalMapSize(reading, metrics);
    CheckLayout(kelvoran::LayoutSystemMap(reading, metrics, natural.width, natural.height), true);
    for (const auto& [width, height] : {std::pair{320.0, 120.0}, std::pair{1000.0, 300.0}})
        CheckLayout(kelvoran::LayoutSystemMap(reading, metrics, width, height), false);
    return 0;
}
