#pragma once

#include "system_sheet.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kelvoran {

// A structured reading of a system sheet: which row stands for which star,
// orbit, body, satellite or station, and what belongs to what. The sheet has
// no parent column; as when it was rolled, row order is the only link: a
// body's station and satellites follow its row, a satellite's station
// follows the satellite. So a moon, ring or station row belongs to the orbit
// row above it, whatever that orbit holds, and a station row after a
// satellite to that satellite. Everything that shows or exports a system
// works from this reading, never from the rows themselves.
//
// Any sheet reads: rolled, edited by hand, or from another program. Rows that
// find no place are kept, in order, among the other rows; nothing is lost and
// nothing is made up. Texts stay Windows-1252 bytes exactly as the cells hold
// them; numbers are read only where a cell wholly holds one.

// What a row stands for.
enum class BodyKind : std::uint8_t {
    CentralStar,  // "Z" in colOrbit, "Sonne" in colType
    OrbitingStar, // an orbit number and "Sonne"
    ClearedOrbit, // an orbit number, "-" in colLifeZone and no type
    EmptyOrbit,   // an orbit number and no type
    GasGiant,     // "Gasriese"
    AsteroidBelt, // "Asteroiden"
    Planet,       // "Planet"
    Moon,         // "Mond"
    Ring,         // "Ring"
    Station,      // "RS"
};

// Why a row found no place.
enum class UnplacedReason : std::uint8_t {
    Blank,       // every cell empty
    UnknownKind, // the cells fit no kind of row: an unknown type, a body without an orbit number
    NoParent,    // a moon, ring or station before the first orbit
};

// The 16 cells of one row, as the sheet holds them now: a view of the row,
// not a copy, so that the reading of a sheet of a million rows costs little
// beside the sheet. Reads outside the sheet give the empty text.
class CellRow {
public:
    CellRow() = default;
    CellRow(const SystemSheet& sheet, int row) : sheet_(&sheet), row_(row) {}

    // Valid until the sheet is next changed.
    std::string_view Cell(int column) const {
        return sheet_ ? sheet_->CellText(column, row_) : std::string_view{};
    }

private:
    const SystemSheet* sheet_ = nullptr;
    int row_ = 0;
};

// One star, body, satellite or station, with what the sheet places under it.
struct Body {
    BodyKind kind = BodyKind::EmptyOrbit;
    int row = 0; // its sheet row; the first data row is 1
    CellRow cells;

    // Read from the cells; nothing where the cell holds no such value. Cells
    // hold 16-bit numbers, and so do these.
    std::int16_t populationGrade = 0;     // colPopulation read as a cell integer: 0 when empty
    std::optional<std::int16_t> size;     // planets and moons: colSize as a whole number
    std::optional<std::int16_t> distance; // moons and rings: colCompanion, from the parent
    std::optional<std::int16_t> starType; // stars: the star type code whose name colSize holds

    // Its stations, then (orbit bodies only) its moons and rings, each in row
    // order. Satellites carry their own stations. They live in the reading.
    std::span<const Body> stations;
    std::span<const Body> satellites;

    std::string_view Name() const { return cells.Cell(colName); }
    std::string_view Type() const { return cells.Cell(colType); }
    std::string_view Size() const { return cells.Cell(colSize); }
    std::string_view Settlement() const { return cells.Cell(colSettlement); }
    // A planet or moon with a population grade above 0.
    bool IsPopulatedWorld() const {
        return (kind == BodyKind::Planet || kind == BodyKind::Moon) && populationGrade > 0;
    }
};

// One used orbit: its number, whether the sheet marks it as part of the life
// zone, and what it holds.
struct Orbit {
    int number = 0;
    bool inLifeZone = false; // "L" in colLifeZone
    Body body;
};

struct OtherRow {
    int row = 0;
    UnplacedReason reason = UnplacedReason::Blank;
    CellRow cells;
};

// A reading refers to its sheet: it is valid while the sheet lives, and its
// cells show the sheet as it is, so read again once the sheet changed.
struct SystemReading {
    SystemReading() = default;
    // Moves keep the bodies where they are; a copy would point into the
    // original, so there is none.
    SystemReading(SystemReading&&) noexcept = default;
    SystemReading& operator=(SystemReading&&) noexcept = default;
    SystemReading(const SystemReading&) = delete;
    SystemReading& operator=(const SystemReading&) = delete;

    CellRow header;                 // row 0: the column headers as the sheet holds them
    int dataRows = 0;               // rows read: the trailing empty row is left out
    std::vector<Body> centralStars; // in row order
    std::vector<Orbit> orbits;      // in row order, which for a rolled system is ascending
    std::vector<OtherRow> otherRows;
    // Where the bodies' stations and satellites are kept, in row order. The
    // bodies' spans point into them: they are the reading's, not to change.
    std::vector<Body> stationBodies;
    std::vector<Body> satelliteBodies;

    // The numbers of the orbits marked "L", in the orbits' order.
    std::vector<int> LifeZone() const;
    // Rows placed as stars, orbits, bodies, satellites or stations.
    int PlacedRows() const { return dataRows - static_cast<int>(otherRows.size()); }
};

// Reads every data row of the sheet. Never fails.
SystemReading ReadSystem(const SystemSheet& sheet);
// The reading refers to the sheet, which must outlive it.
SystemReading ReadSystem(const SystemSheet&& sheet) = delete;

// Brings a reading of the sheet up to date after the cells of its rows
// firstRow..lastRow changed, for what is cheaper than reading every row
// again: the reading is then exactly what ReadSystem would give. That holds
// where each of the rows still stands for the same sort of thing (a star, an
// orbit, a satellite, a station or a row of no place), whatever its kind
// within that sort, its values and its other cells: what belongs to what
// then stays as it was. Where a row changed its sort, or the rows are not
// the reading's data rows, or the sheet has other rows than when it was
// read, this changes nothing and gives false: the sheet must be read again.
bool ReadRowsAgain(SystemReading& reading, const SystemSheet& sheet, int firstRow, int lastRow);

// The star type code whose name is exactly the text, if any.
std::optional<int> StarTypeOfName(std::string_view name);
// A gas giant's size kind as a rank: 1 "kG", 2 "mG", 3 "gG"; 0 for any other text.
int GasGiantRank(std::string_view sizeKind);

} // namespace kelvoran
