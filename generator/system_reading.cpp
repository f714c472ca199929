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
std::optional<std::int16_t> CellNumber(std::string_view text) {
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
    return static_cast<std::int16_t>(value);
}

bool IsSatelliteType(std::string_view type) {
    return type == "Mond" || type == "Ring";
}

// Where the rows being read go: the orbit they belong to and, below it, the
// satellite that a station row would belong to. A parent's stations, and an
// orbit's satellites, come in one run of rows each, so each is one run of
// the reading's kept stations or satellites, found once all are read.
class Reader {
public:
    explicit Reader(const SystemSheet& sheet, SystemReading& reading)
        : sheet_(sheet), reading_(reading) {}

    void Read(int row) {
        CellRow cells(sheet_, row);
        std::array<std::string_view, ColumnCount> texts;
        if (sheet_.RowTexts(row, texts) == 0) {
            Unplaced(row, UnplacedReason::Blank, cells);
            return;
        }
        const std::string_view orbitText = texts[colOrbit];
        const std::string_view type = texts[colType];
        const std::optional<std::int16_t> number = CellNumber(orbitText);
        const bool orbitRow = number && *number > 0;

        if (type == "Sonne" && orbitText == "Z") {
            reading_.centralStars.push_back(MakeBody(BodyKind::CentralStar, row, cells, texts));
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
                kind = texts[colLifeZone] == "-" ? BodyKind::ClearedOrbit : BodyKind::EmptyOrbit;
            if (kind) {
                Orbit orbit;
                orbit.number = *number;
                orbit.inLifeZone = texts[colLifeZone] == "L";
                orbit.body = MakeBody(*kind, row, cells, texts);
                reading_.orbits.push_back(orbit);
                orbitRuns_.push_back({Run{reading_.stationBodies.size(), 0},
                                      Run{reading_.satelliteBodies.size(), 0}});
                inSatellite_ = false;
                return;
            }
        }
        // Satellites and stations stand below their parent's row and have
        // no orbit number of their own.
        const bool satellite = IsSatelliteType(type);
        if ((satellite || type == "RS") && orbitText.empty()) {
            if (reading_.orbits.empty()) {
                Unplaced(row, UnplacedReason::NoParent, cells);
                return;
            }
            if (satellite) {
                reading_.satelliteBodies.push_back(
                    MakeBody(type == "Mond" ? BodyKind::Moon : BodyKind::Ring, row, cells, texts));
                ++orbitRuns_.back().satellites.count;
                satelliteStations_.push_back({reading_.stationBodies.size(), 0});
                inSatellite_ = true;
            } else {
                reading_.stationBodies.push_back(MakeBody(BodyKind::Station, row, cells, texts));
                ++(inSatellite_ ? satelliteStations_.back() : orbitRuns_.back().stations).count;
            }
            return;
        }
        Unplaced(row, UnplacedReason::UnknownKind, cells);
    }

    // Gives every parent its runs, now that the kept bodies stay where they are.
    void Finish() {
        for (std::size_t i = 0; i < orbitRuns_.size(); ++i) {
            Body& body = reading_.orbits[i].body;
            body.stations = orbitRuns_[i].stations.Of(reading_.stationBodies);
            body.satellites = orbitRuns_[i].satellites.Of(reading_.satelliteBodies);
        }
        for (std::size_t i = 0; i < satelliteStations_.size(); ++i)
            reading_.satelliteBodies[i].stations = satelliteStations_[i].Of(reading_.stationBodies);
    }

private:
    struct Run {
        std::size_t first = 0;
        std::size_t count = 0;
        std::span<const Body> Of(const std::vector<Body>& bodies) const {
            return std::span<const Body>(bodies).subspan(first, count);
        }
    };
    struct OrbitRuns {
        Run stations;
        Run satellites;
    };

    static Body MakeBody(BodyKind kind, int row, CellRow cells,
                         const std::array<std::string_view, ColumnCount>& texts) {
        Body body;
        body.kind = kind;
        body.row = row;
        body.cells = cells;
        body.populationGrade = ParseCellInt(texts[colPopulation]);
        switch (kind) {
        case BodyKind::CentralStar:
        case BodyKind::OrbitingStar:
            if (const std::optional<int> code = StarTypeOfName(texts[colSize]))
                body.starType = static_cast<std::int16_t>(*code);
            break;
        case BodyKind::Planet:
            body.size = CellNumber(texts[colSize]);
            break;
        case BodyKind::Moon:
            body.size = CellNumber(texts[colSize]);
            body.distance = CellNumber(texts[colCompanion]);
            break;
        case BodyKind::Ring:
            body.distance = CellNumber(texts[colCompanion]);
            break;
        default:
            break;
        }
        return body;
    }

    void Unplaced(int row, UnplacedReason reason, CellRow cells) {
        reading_.otherRows.push_back({row, reason, cells});
    }

    const SystemSheet& sheet_;
    SystemReading& reading_;
    std::vector<OrbitRuns> orbitRuns_;   // one per orbit
    std::vector<Run> satelliteStations_; // one per satellite
    // Whether a station row belongs to the current orbit's last satellite
    // rather than to the orbit's body.
    bool inSatellite_ = false;
};

} // namespace

bool CellRow::IsBlank() const {
    std::array<std::string_view, ColumnCount> texts;
    return !sheet_ || sheet_->RowTexts(row_, texts) == 0;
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
    Reader reader(sheet, reading);
    for (int row = 1; row <= reading.dataRows; ++row)
        reader.Read(row);
    reader.Finish();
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
