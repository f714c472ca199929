#include "system_reading.h"

#include "game_words.h"
#include "star_types.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kelvoran {

namespace {

// What a row stands for by its orbit, life zone and type cells; nothing for
// a row that fits no kind. Whether a satellite or station has a parent is
// a matter of the rows above it.
std::optional<BodyKind> KindOfRow(std::string_view orbit, std::string_view lifeZone,
                                  std::string_view type) {
    if (type == TypeStar && orbit == OrbitOfCentralStar)
        return BodyKind::CentralStar;
    if (const std::optional<std::int16_t> number = CellNumber(orbit); number && *number > 0) {
        if (type == TypeStar)
            return BodyKind::OrbitingStar;
        if (type == TypeGasGiant)
            return BodyKind::GasGiant;
        if (type == TypeAsteroidBelt)
            return BodyKind::AsteroidBelt;
        if (type == TypePlanet)
            return BodyKind::Planet;
        if (type.empty())
            return lifeZone == ClearedOrbitMark ? BodyKind::ClearedOrbit : BodyKind::EmptyOrbit;
    }
    // Satellites and stations have no orbit number of their own.
    if (!orbit.empty())
        return std::nullopt;
    if (type == TypeMoon)
        return BodyKind::Moon;
    if (type == TypeRing)
        return BodyKind::Ring;
    if (type == TypeStation)
        return BodyKind::Station;
    return std::nullopt;
}

bool IsBelowParent(BodyKind kind) {
    return kind == BodyKind::Moon || kind == BodyKind::Ring || kind == BodyKind::Station;
}

// A row's body of the given kind, its values read from the cells.
Body MakeBody(BodyKind kind, int row, CellRow cells,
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

// Where the rows being read go. A station belongs to the nearest orbit or
// satellite above it, a satellite to the nearest orbit above it; the kept
// stations and satellites are in row order, so each parent's are one run of
// them, found by their rows once all are read.
class Reader {
public:
    explicit Reader(const SystemSheet& sheet, SystemReading& reading)
        : sheet_(sheet), reading_(reading) {}

    // Decides every row's place from the three cells that decide it, and
    // makes room for just the bodies and rows of each kind: the kept bodies
    // then never move while they grow, which for a large sheet would for a
    // moment hold them twice.
    void Place() {
        places_.assign(static_cast<std::size_t>(reading_.dataRows) + 1, NoPlace);
        std::size_t stars = 0;
        std::size_t orbits = 0;
        std::size_t satellites = 0;
        std::size_t stations = 0;
        std::size_t others = 0;
        for (int row = 1; row <= reading_.dataRows; ++row) {
            const std::optional<BodyKind> kind =
                KindOfRow(sheet_.CellText(colOrbit, row), sheet_.CellText(colLifeZone, row),
                          sheet_.CellText(colType, row));
            std::uint8_t& place = places_[static_cast<std::size_t>(row)];
            if (!kind) {
                ++others;
                continue;
            }
            // Satellites and stations stand below their parent's row.
            if (IsBelowParent(*kind) && orbits == 0) {
                place = NoParent;
                ++others;
                continue;
            }
            place = static_cast<std::uint8_t>(*kind);
            if (*kind == BodyKind::CentralStar)
                ++stars;
            else if (*kind == BodyKind::Station)
                ++stations;
            else if (IsBelowParent(*kind))
                ++satellites;
            else
                ++orbits;
        }
        reading_.centralStars.reserve(stars);
        reading_.orbits.reserve(orbits);
        reading_.satelliteBodies.reserve(satellites);
        reading_.stationBodies.reserve(stations);
        reading_.otherRows.reserve(others);
    }

    void Read(int row) {
        CellRow cells(sheet_, row);
        std::array<std::string_view, ColumnCount> texts;
        if (sheet_.RowTexts(row, texts) == 0) {
            Unplaced(row, UnplacedReason::Blank, cells);
            return;
        }
        const std::uint8_t place = places_[static_cast<std::size_t>(row)];
        if (place == NoPlace || place == NoParent) {
            Unplaced(row,
                     place == NoParent ? UnplacedReason::NoParent : UnplacedReason::UnknownKind,
                     cells);
            return;
        }
        const auto kind = static_cast<BodyKind>(place);
        switch (kind) {
        case BodyKind::CentralStar:
            reading_.centralStars.push_back(MakeBody(kind, row, cells, texts));
            return;
        case BodyKind::Moon:
        case BodyKind::Ring:
            reading_.satelliteBodies.push_back(MakeBody(kind, row, cells, texts));
            return;
        case BodyKind::Station:
            reading_.stationBodies.push_back(MakeBody(kind, row, cells, texts));
            return;
        default: {
            Orbit orbit;
            orbit.number = *CellNumber(texts[colOrbit]);
            orbit.inLifeZone = texts[colLifeZone] == LifeZoneMark;
            orbit.body = MakeBody(kind, row, cells, texts);
            reading_.orbits.push_back(orbit);
            return;
        }
        }
    }

    // Gives every parent its stations and satellites, now that the kept
    // bodies stay where they are.
    void Finish() {
        const std::span<Body> satellites(reading_.satelliteBodies);
        std::size_t satellite = 0;
        std::size_t station = 0;
        for (std::size_t i = 0; i < reading_.orbits.size(); ++i) {
            Body& body = reading_.orbits[i].body;
            const int nextOrbit = i + 1 < reading_.orbits.size() ? reading_.orbits[i + 1].body.row
                                                                 : std::numeric_limits<int>::max();
            const std::size_t first = satellite;
            while (satellite < satellites.size() && satellites[satellite].row < nextOrbit)
                ++satellite;
            body.satellites = satellites.subspan(first, satellite - first);
            body.stations = StationsBefore(
                station, body.satellites.empty() ? nextOrbit : body.satellites.front().row);
            for (std::size_t m = first; m < satellite; ++m)
                satellites[m].stations =
                    StationsBefore(station, m + 1 < satellite ? satellites[m + 1].row : nextOrbit);
        }
    }

private:
    // The kept stations from `next` on that stand above row `end`; `next`
    // moves past them.
    std::span<const Body> StationsBefore(std::size_t& next, int end) const {
        const std::vector<Body>& stations = reading_.stationBodies;
        const std::size_t first = next;
        while (next < stations.size() && stations[next].row < end)
            ++next;
        return std::span<const Body>(stations).subspan(first, next - first);
    }

    void Unplaced(int row, UnplacedReason reason, CellRow cells) {
        reading_.otherRows.push_back({row, reason, cells});
    }

    // A row's place: a BodyKind, or one of these.
    static constexpr std::uint8_t NoPlace = 0xFF;  // fits no kind of row, or blank
    static constexpr std::uint8_t NoParent = 0xFE; // a satellite or station before any orbit

    const SystemSheet& sheet_;
    SystemReading& reading_;
    std::vector<std::uint8_t> places_; // by row
};

// Which of the reading's lists holds a row. The kind of a body may change
// within its list (a planet becomes a gas giant, a moon a ring) without
// moving anything: what belongs to what follows from the lists alone.
enum class RowList : std::uint8_t { CentralStars, Orbits, Satellites, Stations, Others };

RowList ListOfKind(BodyKind kind) {
    switch (kind) {
    case BodyKind::CentralStar:
        return RowList::CentralStars;
    case BodyKind::Moon:
    case BodyKind::Ring:
        return RowList::Satellites;
    case BodyKind::Station:
        return RowList::Stations;
    default:
        return RowList::Orbits;
    }
}

// The index of the element of a list in row order that stands for the row,
// or the list's size where none does.
template <typename Element, typename RowOf>
std::size_t IndexOfRow(const std::vector<Element>& list, int row, RowOf rowOf) {
    const auto found = std::lower_bound(list.begin(), list.end(), row,
                                        [&](const Element& e, int r) { return rowOf(e) < r; });
    return found != list.end() && rowOf(*found) == row
               ? static_cast<std::size_t>(found - list.begin())
               : list.size();
}

struct RowPlace {
    RowList list = RowList::Others;
    std::size_t index = 0;
};

// Where the reading has put a data row.
RowPlace PlaceInReading(const SystemReading& reading, int row) {
    const auto bodyRow = [](const Body& body) { return body.row; };
    const auto orbitRow = [](const Orbit& orbit) { return orbit.body.row; };
    if (const std::size_t i = IndexOfRow(reading.orbits, row, orbitRow); i < reading.orbits.size())
        return {RowList::Orbits, i};
    if (const std::size_t i = IndexOfRow(reading.satelliteBodies, row, bodyRow);
        i < reading.satelliteBodies.size())
        return {RowList::Satellites, i};
    if (const std::size_t i = IndexOfRow(reading.stationBodies, row, bodyRow);
        i < reading.stationBodies.size())
        return {RowList::Stations, i};
    if (const std::size_t i = IndexOfRow(reading.centralStars, row, bodyRow);
        i < reading.centralStars.size())
        return {RowList::CentralStars, i};
    return {RowList::Others,
            IndexOfRow(reading.otherRows, row, [](const OtherRow& other) { return other.row; })};
}

// What a fresh reading would make of a row whose neighbours are as the
// reading has them: its kind, or why it finds no place.
struct RowReading {
    std::optional<BodyKind> kind;
    UnplacedReason reason = UnplacedReason::Blank;
    RowList List() const { return kind ? ListOfKind(*kind) : RowList::Others; }
};

RowReading ReadRowAgain(const SystemReading& reading, const SystemSheet& sheet, int row,
                        std::array<std::string_view, ColumnCount>& texts) {
    if (sheet.RowTexts(row, texts) == 0)
        return {std::nullopt, UnplacedReason::Blank};
    const std::optional<BodyKind> kind =
        KindOfRow(texts[colOrbit], texts[colLifeZone], texts[colType]);
    if (!kind)
        return {std::nullopt, UnplacedReason::UnknownKind};
    const bool orbitAbove = !reading.orbits.empty() && reading.orbits.front().body.row < row;
    if (IsBelowParent(*kind) && !orbitAbove)
        return {std::nullopt, UnplacedReason::NoParent};
    return {kind, UnplacedReason::Blank};
}

} // namespace

bool ReadRowsAgain(SystemReading& reading, const SystemSheet& sheet, int firstRow, int lastRow) {
    if (firstRow < 1 || firstRow > lastRow || lastRow > reading.dataRows ||
        sheet.RowCount() - 2 != reading.dataRows)
        return false;
    std::array<std::string_view, ColumnCount> texts;
    // Every row must stay in its list, or what belongs to what may change.
    for (int row = firstRow; row <= lastRow; ++row)
        if (ReadRowAgain(reading, sheet, row, texts).List() != PlaceInReading(reading, row).list)
            return false;
    for (int row = firstRow; row <= lastRow; ++row) {
        const RowReading now = ReadRowAgain(reading, sheet, row, texts);
        const RowPlace place = PlaceInReading(reading, row);
        const CellRow cells(sheet, row);
        // A body keeps what the sheet places under it.
        const auto renew = [&](Body& body) {
            Body renewed = MakeBody(*now.kind, row, cells, texts);
            renewed.stations = body.stations;
            renewed.satellites = body.satellites;
            body = renewed;
        };
        switch (place.list) {
        case RowList::CentralStars:
            renew(reading.centralStars[place.index]);
            break;
        case RowList::Orbits: {
            Orbit& orbit = reading.orbits[place.index];
            orbit.number = *CellNumber(texts[colOrbit]);
            orbit.inLifeZone = texts[colLifeZone] == "L";
            renew(orbit.body);
            break;
        }
        case RowList::Satellites:
            renew(reading.satelliteBodies[place.index]);
            break;
        case RowList::Stations:
            renew(reading.stationBodies[place.index]);
            break;
        case RowList::Others:
            reading.otherRows[place.index].reason = now.reason;
            break;
        }
    }
    return true;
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
    reader.Place();
    for (int row = 1; row <= reading.dataRows; ++row)
        reader.Read(row);
    reader.Finish();
    return reading;
}

std::optional<int> StarTypeOfName(std::string_view name) {
    const auto found = std::ranges::find(StarTypeNames, name);
    if (found == StarTypeNames.end())
        return std::nullopt;
    return static_cast<int>(found - StarTypeNames.begin());
}

int GasGiantRank(std::string_view sizeKind) {
    const auto found = std::ranges::find(GasGiantSizeKinds, sizeKind);
    return found == GasGiantSizeKinds.end()
               ? 0
               : static_cast<int>(found - GasGiantSizeKinds.begin()) + 1;
}

} // namespace kelvoran
