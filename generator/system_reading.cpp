#include "system_reading.h"

#include "star_types.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

namespace kelvoran {

namespace {

// A cell that wholly holds a whole number, read as CellInt reads it; nothing
// for any other text, so that a real 0 differs from an empty cell.
std::optional<int> CellNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size() ||
        value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return value;
}

bool IsSatelliteType(std::string_view type) {
    return type == "Mond" || type == "Ring";
}

// Where the rows being read go: the orbit they belong to and, below it, the
// satellite that a station row would belong to.
class Reader {
public:
    explicit Reader(SystemReading& reading) : reading_(reading) {}

    void Read(const SystemSheet& sheet, int row) {
        CellRow cells(sheet, row);
        if (cells.IsBlank()) {
            Unplaced(row, UnplacedReason::Blank, std::move(cells));
            return;
        }
        const std::string_view orbitText = cells.Cell(colOrbit);
        const std::string_view type = cells.Cell(colType);
        const std::optional<int> number = CellNumber(orbitText);
        const bool orbitRow = number && *number > 0;

        if (type == "Sonne" && orbitText == "Z") {
            reading_.centralStars.push_back(MakeBody(BodyKind::CentralStar, row, std::move(cells)));
            return;
        }
        if (orbitRow) {
            std::optional<BodyKind> kind;
            if (type == "Sonne")
                kind = BodyKind::OrbitingStar;
            else if (type == "Gasriese")
                kind = BodyKind::GasGiant;
            else if (type == "Asteroiden")
                kind = BodyKind::AsteroidBelt;
            else if (type == "Planet")
                kind = BodyKind::Planet;
            else if (type.empty())
                kind =
                    cells.Cell(colLifeZone) == "-" ? BodyKind::ClearedOrbit : BodyKind::EmptyOrbit;
            if (kind) {
                Orbit orbit;
                orbit.number = *number;
                orbit.inLifeZone = cells.Cell(colLifeZone) == "L";
                orbit.body = MakeBody(*kind, row, std::move(cells));
                reading_.orbits.push_back(std::move(orbit));
                satellite_ = nullptr;
                return;
            }
        }
        // Satellites and stations stand below their parent's row and have
        // no orbit number of their own.
        const bool satellite = IsSatelliteType(type);
        if ((satellite || type == "RS") && orbitText.empty()) {
            if (reading_.orbits.empty()) {
                Unplaced(row, UnplacedReason::NoParent, std::move(cells));
                return;
            }
            Body& parent = reading_.orbits.back().body;
            if (satellite) {
                parent.satellites.push_back(MakeBody(
                    type == "Mond" ? BodyKind::Moon : BodyKind::Ring, row, std::move(cells)));
                satellite_ = &parent.satellites.back();
            } else {
                (satellite_ ? satellite_ : &parent)
                    ->stations.push_back(MakeBody(BodyKind::Station, row, std::move(cells)));
            }
            return;
        }
        Unplaced(row, UnplacedReason::UnknownKind, std::move(cells));
    }

private:
    static Body MakeBody(BodyKind kind, int row, CellRow cells) {
        Body body;
        body.kind = kind;
        body.row = row;
        body.populationGrade = ParseCellInt(cells.Cell(colPopulation));
        switch (kind) {
        case BodyKind::CentralStar:
        case BodyKind::OrbitingStar:
            body.starType = StarTypeOfName(cells.Cell(colSize));
            break;
        case BodyKind::Planet:
            body.size = CellNumber(cells.Cell(colSize));
            break;
        case BodyKind::Moon:
            body.size = CellNumber(cells.Cell(colSize));
            body.distance = CellNumber(cells.Cell(colCompanion));
            break;
        case BodyKind::Ring:
            body.distance = CellNumber(cells.Cell(colCompanion));
            break;
        default:
            break;
        }
        body.cells = std::move(cells);
        return body;
    }

    void Unplaced(int row, UnplacedReason reason, CellRow cells) {
        reading_.otherRows.push_back({row, reason, std::move(cells)});
    }

    SystemReading& reading_;
    // The last satellite of the current orbit: a station row after it is
    // its station. It lives in the current orbit's vector, which only grows
    // at its end while the pointer is in use.
    Body* satellite_ = nullptr;
};

} // namespace

CellRow::CellRow(const SystemSheet& sheet, int row) {
    std::array<std::string_view, ColumnCount> texts;
    const int used = sheet.RowTexts(row, texts);
    std::size_t total = 0;
    for (int c = 0; c < used; ++c)
        total += texts[static_cast<std::size_t>(c)].size();
    if (total == 0)
        return;
    bytes_.reserve(total);
    for (std::size_t c = 0; c < static_cast<std::size_t>(ColumnCount); ++c) {
        begin_[c] = static_cast<std::uint16_t>(bytes_.size());
        if (c < static_cast<std::size_t>(used))
            bytes_.append(texts[c]);
    }
    begin_[ColumnCount] = static_cast<std::uint16_t>(bytes_.size());
}

std::vector<int> SystemReading::LifeZone() const {
    std::vector<int> zone;
    for (const Orbit& orbit : orbits)
        if (orbit.inLifeZone)
            zone.push_back(orbit.number);
    return zone;
}

SystemReading ReadSystem(const SystemSheet& sheet) {
    SystemReading reading;
    reading.header = CellRow(sheet, 0);
    // The trailing empty row is not part of the system.
    reading.dataRows = std::max(0, sheet.RowCount() - 2);
    Reader reader(reading);
    for (int row = 1; row <= reading.dataRows; ++row)
        reader.Read(sheet, row);
    return reading;
}

std::optional<int> StarTypeOfName(std::string_view name) {
    for (int code = 0; code < StarTypeCount; ++code)
        if (StarTypeNames[static_cast<std::size_t>(code)] == name)
            return code;
    return std::nullopt;
}

int GasGiantRank(std::string_view sizeKind) {
    if (sizeKind == "kG")
        return 1;
    if (sizeKind == "mG")
        return 2;
    if (sizeKind == "gG")
        return 3;
    return 0;
}

} // namespace kelvoran
