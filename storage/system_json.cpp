#include "system_json.h"

#include "generator/system_reading.h"
#include "system_file.h"
#include "windows1252.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {

namespace {

constexpr auto FormatName = "kelvoran-system";
constexpr int FormatVersion = 1;
// A row's line holds at most this many characters: longer rows would lose
// their end in the system file.
constexpr std::size_t MaxLine = 254;

// The texts of the cells a builder meets. Most cells repeat ("", "Planet",
// "Ja", small numbers): each text's QString and QJsonValue are made once and
// shared. A bounded table, one text a slot, keeps the cells that never
// repeat (names) from growing it.
class CellTexts {
public:
    const QString& String(std::string_view cell) { return Find(cell).string; }

    // A string QJsonValue is a heap container of its own: each text makes
    // one, once.
    const QJsonValue& Value(std::string_view cell) {
        Slot& slot = Find(cell);
        if (slot.value.isUndefined())
            slot.value = slot.string;
        return slot.value;
    }

    QJsonValue TextOrNull(std::string_view cell) {
        return cell.empty() ? QJsonValue(QJsonValue::Null) : Value(cell);
    }

    // A cell as a number where it wholly holds a decimal one, as text
    // otherwise, null when empty: a hand-edited sheet keeps what it says.
    QJsonValue Number(std::string_view cell, std::string_view unit = {}) {
        if (cell.empty())
            return QJsonValue::Null;
        std::string_view digits = cell;
        if (!unit.empty() && digits.size() > unit.size() &&
            digits.substr(digits.size() - unit.size()) == unit)
            digits.remove_suffix(unit.size());
        int value = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        const bool whole = result.ec == std::errc{} &&
                           result.ptr == digits.data() + digits.size() &&
                           !(digits.size() > 1 && digits.front() == '0') && digits.front() != '+';
        if (whole)
            return value;
        return Value(cell);
    }

private:
    struct Slot {
        std::string bytes;
        QString string;
        QJsonValue value{QJsonValue::Undefined}; // made on first use
        bool filled = false;
    };

    Slot& Find(std::string_view cell) {
        Slot& slot = slots_[std::hash<std::string_view>{}(cell) % slots_.size()];
        if (!slot.filled || slot.bytes != cell) {
            slot.bytes.assign(cell);
            slot.string = DecodeWindows1252(cell);
            slot.value = QJsonValue(QJsonValue::Undefined);
            slot.filled = true;
        }
        return slot;
    }

    std::vector<Slot> slots_ = std::vector<Slot>(256);
};

const char* KindName(BodyKind kind) {
    switch (kind) {
    case BodyKind::CentralStar:
        return "centralStar";
    case BodyKind::OrbitingStar:
        return "orbitingStar";
    case BodyKind::ClearedOrbit:
        return "clearedOrbit";
    case BodyKind::EmptyOrbit:
        return "emptyOrbit";
    case BodyKind::GasGiant:
        return "gasGiant";
    case BodyKind::AsteroidBelt:
        return "asteroidBelt";
    case BodyKind::Planet:
        return "planet";
    case BodyKind::Moon:
        return "moon";
    case BodyKind::Ring:
        return "ring";
    case BodyKind::Station:
        return "station";
    }
    return "unknown";
}

const char* ReasonName(UnplacedReason reason) {
    switch (reason) {
    case UnplacedReason::Blank:
        return "blank";
    case UnplacedReason::UnknownKind:
        return "unknownKind";
    case UnplacedReason::NoParent:
        return "noParent";
    }
    return "unknown";
}

// The keys of the export's objects.
enum class Key : std::uint8_t {
    Row,
    Kind,
    Name,
    Type,
    StarType,
    SizeClass,
    Size,
    Atmosphere,
    Hydrography,
    Climate,
    Population,
    Settlement,
    Justice,
    Crime,
    Service,
    Availability,
    DataGrid,
    Distance,
    Stations,
    Satellites,
    Orbit,
    LifeZone,
    Body,
    Reason,
};
constexpr std::size_t KeyCount = static_cast<std::size_t>(Key::Reason) + 1;
constexpr std::array<const char*, KeyCount> KeyNames = {
    "row",      "kind",       "name",        "type",         "starType",   "sizeClass",
    "size",     "atmosphere", "hydrography", "climate",      "population", "settlement",
    "justice",  "crime",      "service",     "availability", "dataGrid",   "distance",
    "stations", "satellites", "orbit",       "lifeZone",     "body",       "reason"};

// An object's keys, made once. Each object of the shape is a copy whose
// values are set by their key's place: inserting would make every key anew
// (a heap container of its own, as every string value is) and search for
// its place among the sorted keys.
class Shape {
public:
    using Field = std::pair<Key, QJsonValue>;

    // The keys whose values each object sets, null until then, and those
    // with the value every object of the shape has.
    explicit Shape(std::span<const Key> keys, std::span<const Field> fixed = {}) {
        for (const Key key : keys)
            object_.insert(Name(key), QJsonValue::Null);
        for (const auto& [key, value] : fixed)
            object_.insert(Name(key), value);
        place_.fill(-1);
        for (std::size_t k = 0; k < KeyCount; ++k)
            if (const auto it = object_.constFind(Name(static_cast<Key>(k)));
                it != object_.constEnd())
                place_[k] = it - object_.constBegin();
    }

    QJsonObject Object() const { return object_; }

    void Set(QJsonObject& object, Key key, const QJsonValue& value) const {
        const qsizetype place = place_[Index(key)];
        Q_ASSERT(place >= 0);
        *(object.begin() + place) = value;
    }

private:
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    static QLatin1StringView Name(Key key) { return QLatin1StringView(KeyNames[Index(key)]); }

    QJsonObject object_;
    std::array<qsizetype, KeyCount> place_{};
};

bool IsStar(BodyKind kind) {
    return kind == BodyKind::CentralStar || kind == BodyKind::OrbitingStar;
}
bool IsWorld(BodyKind kind) {
    return kind == BodyKind::Planet || kind == BodyKind::Moon;
}
bool HasRatings(BodyKind kind) {
    return IsWorld(kind) || kind == BodyKind::Station;
}
bool IsSatellite(BodyKind kind) {
    return kind == BodyKind::Moon || kind == BodyKind::Ring;
}

// Every body has its row, kind, name, type, stations and satellites, and the
// other keys by its kind.
Shape BodyShape(BodyKind kind) {
    std::vector<Key> keys{Key::Row, Key::Name, Key::Type};
    if (IsStar(kind))
        keys.push_back(Key::StarType);
    if (kind == BodyKind::GasGiant)
        keys.push_back(Key::SizeClass);
    if (IsWorld(kind))
        keys.insert(keys.end(), {Key::Size, Key::Atmosphere, Key::Hydrography, Key::Climate});
    if (HasRatings(kind))
        keys.insert(keys.end(), {Key::Population, Key::Settlement, Key::Justice, Key::Crime,
                                 Key::Service, Key::Availability, Key::DataGrid});
    if (IsSatellite(kind))
        keys.push_back(Key::Distance);
    const Shape::Field fixed[] = {{Key::Kind, QLatin1StringView(KindName(kind))},
                                  {Key::Stations, QJsonArray()},
                                  {Key::Satellites, QJsonArray()}};
    return Shape(keys, fixed);
}

constexpr std::size_t BodyKindCount = static_cast<std::size_t>(BodyKind::Station) + 1;

// The shapes are made once a run and only read.
const Shape& BodyShapeOf(BodyKind kind) {
    static const std::vector<Shape> shapes = [] {
        std::vector<Shape> made;
        for (std::size_t k = 0; k < BodyKindCount; ++k)
            made.push_back(BodyShape(static_cast<BodyKind>(k)));
        return made;
    }();
    return shapes[static_cast<std::size_t>(kind)];
}

const Shape& OrbitShape() {
    static constexpr Key Keys[] = {Key::Orbit, Key::LifeZone, Key::Body};
    static const Shape shape(Keys);
    return shape;
}

const Shape& OtherRowShape() {
    static constexpr Key Keys[] = {Key::Row, Key::Reason};
    static const Shape shape(Keys);
    return shape;
}

// The values of one export, each object from its shape.
class Builder {
public:
    QJsonObject BodyObject(const Body& body) {
        const Shape& shape = BodyShapeOf(body.kind);
        const CellRow& cells = body.cells;
        QJsonObject object = shape.Object();
        shape.Set(object, Key::Row, body.row);
        shape.Set(object, Key::Name, texts_.TextOrNull(body.Name()));
        shape.Set(object, Key::Type, texts_.TextOrNull(body.Type()));
        if (IsStar(body.kind))
            shape.Set(object, Key::StarType, texts_.TextOrNull(body.Size()));
        if (body.kind == BodyKind::GasGiant)
            shape.Set(object, Key::SizeClass, texts_.TextOrNull(body.Size()));
        if (IsWorld(body.kind)) {
            shape.Set(object, Key::Size, texts_.Number(body.Size()));
            shape.Set(object, Key::Atmosphere, texts_.TextOrNull(cells.Cell(colAtmosphere)));
            shape.Set(object, Key::Hydrography, texts_.Number(cells.Cell(colHydrography), "%"));
            shape.Set(object, Key::Climate, texts_.Number(cells.Cell(colClimate)));
        }
        if (HasRatings(body.kind)) {
            shape.Set(object, Key::Population, texts_.Number(cells.Cell(colPopulation)));
            shape.Set(object, Key::Settlement, texts_.TextOrNull(cells.Cell(colSettlement)));
            shape.Set(object, Key::Justice, texts_.Number(cells.Cell(colJustice)));
            shape.Set(object, Key::Crime, texts_.Number(cells.Cell(colCrime)));
            shape.Set(object, Key::Service, texts_.Number(cells.Cell(colService)));
            shape.Set(object, Key::Availability, texts_.Number(cells.Cell(colAvailability)));
            shape.Set(object, Key::DataGrid, texts_.TextOrNull(cells.Cell(colDataGrid)));
        }
        if (IsSatellite(body.kind))
            shape.Set(object, Key::Distance, texts_.Number(cells.Cell(colCompanion)));
        if (!body.stations.empty())
            shape.Set(object, Key::Stations, BodyArray(body.stations));
        if (!body.satellites.empty())
            shape.Set(object, Key::Satellites, BodyArray(body.satellites));
        return object;
    }

    QJsonArray BodyArray(std::span<const Body> bodies) {
        QJsonArray array;
        for (const Body& body : bodies)
            array.append(BodyObject(body));
        return array;
    }

    QJsonObject OrbitObject(const Orbit& orbit) {
        const Shape& shape = OrbitShape();
        QJsonObject object = shape.Object();
        shape.Set(object, Key::Orbit, orbit.number);
        shape.Set(object, Key::LifeZone, orbit.inLifeZone);
        shape.Set(object, Key::Body, BodyObject(orbit.body));
        return object;
    }

    static QJsonObject OtherObject(const OtherRow& other) {
        const Shape& shape = OtherRowShape();
        QJsonObject object = shape.Object();
        shape.Set(object, Key::Row, other.row);
        shape.Set(object, Key::Reason, QLatin1StringView(ReasonName(other.reason)));
        return object;
    }

    // The row's 16 cells as they stand.
    QJsonArray RowArray(const SystemSheet& sheet, int row) {
        std::array<std::string_view, ColumnCount> cells;
        sheet.RowTexts(row, cells);
        QStringList texts;
        texts.reserve(ColumnCount);
        for (const std::string_view cell : cells)
            texts.append(texts_.String(cell));
        // A string list becomes the document's array text by text; appending
        // QJsonValues would make a container for every cell on the way in.
        return QJsonDocument::fromVariant(QVariant(texts)).array();
    }

private:
    CellTexts texts_;
};

// The array of make(i) for i below count.
template <typename Make> QJsonArray ArrayOf(std::size_t count, Make make) {
    QJsonArray array;
    for (std::size_t i = 0; i < count; ++i)
        array.append(make(i));
    return array;
}

[[noreturn]] void Refuse(const QString& name, const QString& reason) {
    const QString message =
        QStringLiteral("Die Datei %1 ist keine g\u00fcltige Kelvoran-JSON-Datei: %2")
            .arg(name, reason);
    throw FileError(message, reason, FileError::Kind::InvalidFormat);
}

// Where a parse error lies, as an editor shows it: lines counted from 1,
// ended by LF, CR LF or a lone CR; columns counted from 1 in characters
// (Unicode code points, so "ä" or "€" is one column however many UTF-8
// bytes it takes). `offset` is the error's byte offset into `json`; a
// leading byte order mark is no column.
struct TextPosition {
    qsizetype line = 1;
    qsizetype column = 1;
};

TextPosition PositionOf(const QByteArray& json, qsizetype offset) {
    const std::string_view bytes(json.constData(), static_cast<std::size_t>(json.size()));
    const std::size_t end =
        std::min(static_cast<std::size_t>(std::max<qsizetype>(offset, 0)), bytes.size());
    std::size_t at = bytes.starts_with("\xEF\xBB\xBF") ? std::min<std::size_t>(3, end) : 0;
    TextPosition position;
    for (; at < end; ++at) {
        const char byte = bytes[at];
        if (byte == '\n' || (byte == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n'))) {
            ++position.line;
            position.column = 1;
        } else if (byte != '\r' && (static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            // A UTF-8 continuation byte belongs to the character before it.
            ++position.column;
        }
    }
    return position;
}

// A JSON that is an object of ours in name but lacks what every export of
// ours holds is refused as a foreign one is, with what it lacks.
[[noreturn]] void RefuseForeign(const QString& name, const QString& lack) {
    Refuse(
        name,
        QStringLiteral("nicht im Format \u201e%1\u201c (%2)").arg(QLatin1String(FormatName), lack));
}

// The structured part is not read, but a file without it was not written
// by us: its four lists must be there.
void CheckSystem(const QJsonObject& root, const QString& name) {
    const QJsonValue system = root.value(QStringLiteral("system"));
    if (!system.isObject())
        RefuseForeign(name, QStringLiteral("die Gliederung \u201esystem\u201c fehlt"));
    const QJsonObject parts = system.toObject();
    for (const char* list : {"centralStars", "lifeZone", "orbits", "otherRows"})
        if (!parts.value(QLatin1StringView(list)).isArray())
            RefuseForeign(name, QStringLiteral("die Liste \u201esystem.%1\u201c fehlt")
                                    .arg(QLatin1StringView(list)));
}

// The header row names the 16 columns, exactly as a system sheet does: a
// table of other columns would put its cells under the wrong headers.
void CheckHeader(const QJsonObject& root, const QString& name) {
    const QJsonValue header = root.value(QStringLiteral("header"));
    if (!header.isArray())
        RefuseForeign(name, QStringLiteral("die Kopfzeile \u201eheader\u201c fehlt"));
    const QJsonArray cells = header.toArray();
    if (cells.size() != ColumnCount)
        RefuseForeign(name,
                      QStringLiteral("die Kopfzeile \u201eheader\u201c hat %1 statt %2 Spalten")
                          .arg(cells.size())
                          .arg(ColumnCount));
    for (qsizetype c = 0; c < ColumnCount; ++c) {
        const QString expected = DecodeWindows1252(HeaderTexts[static_cast<std::size_t>(c)]);
        if (!cells[c].isString() || cells[c].toString() != expected)
            RefuseForeign(name,
                          QStringLiteral("Spalte %1 der Kopfzeile \u201eheader\u201c ist nicht "
                                         "\u201e%2\u201c")
                              .arg(c + 1)
                              .arg(expected));
    }
}

} // namespace

QByteArray SystemJson(const SystemSheet& sheet) {
    const SystemReading reading = ReadSystem(sheet);
    Builder builder;
    const QJsonArray stars = ArrayOf(reading.centralStars.size(), [&](std::size_t i) {
        return builder.BodyObject(reading.centralStars[i]);
    });
    const QJsonArray orbits = ArrayOf(reading.orbits.size(), [&](std::size_t i) {
        return builder.OrbitObject(reading.orbits[i]);
    });
    const QJsonArray others = ArrayOf(reading.otherRows.size(), [&](std::size_t i) {
        return Builder::OtherObject(reading.otherRows[i]);
    });
    QJsonArray lifeZone;
    for (const int orbit : reading.LifeZone())
        lifeZone.append(orbit);
    const QJsonArray rows = ArrayOf(static_cast<std::size_t>(reading.dataRows), [&](std::size_t i) {
        return builder.RowArray(sheet, static_cast<int>(i) + 1);
    });
    const QJsonObject root{
        {QStringLiteral("format"), QString::fromLatin1(FormatName)},
        {QStringLiteral("version"), FormatVersion},
        {QStringLiteral("system"), QJsonObject{{QStringLiteral("centralStars"), stars},
                                               {QStringLiteral("lifeZone"), lifeZone},
                                               {QStringLiteral("orbits"), orbits},
                                               {QStringLiteral("otherRows"), others}}},
        {QStringLiteral("header"), builder.RowArray(sheet, 0)},
        {QStringLiteral("rows"), rows},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

SystemSheet SheetFromJson(const QByteArray& json, const QString& name) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        const TextPosition at = PositionOf(json, error.offset);
        Refuse(name, QStringLiteral("kein g\u00fcltiges JSON (Zeile %1, Spalte %2)")
                         .arg(at.line)
                         .arg(at.column));
    }
    const QJsonObject root = document.object();
    if (!document.isObject() ||
        root.value(QStringLiteral("format")).toString() != QLatin1String(FormatName))
        Refuse(name,
               QStringLiteral("nicht im Format \u201e%1\u201c").arg(QLatin1String(FormatName)));
    if (root.value(QStringLiteral("version")).toInt() != FormatVersion)
        Refuse(name, QStringLiteral("unbekannte Version %1")
                         .arg(root.value(QStringLiteral("version")).toVariant().toString()));
    CheckSystem(root, name);
    CheckHeader(root, name);
    const QJsonValue rowsValue = root.value(QStringLiteral("rows"));
    if (!rowsValue.isArray())
        Refuse(name, QStringLiteral("die Liste \u201erows\u201c fehlt"));
    const QJsonArray rows = rowsValue.toArray();
    SystemSheet sheet;
    int cursor = 1;
    std::vector<std::string> cells;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const int line = static_cast<int>(r) + 1;
        if (!rows[r].isArray())
            Refuse(name, QStringLiteral("Zeile %1 ist keine Liste von Zellen").arg(line));
        const QJsonArray row = rows[r].toArray();
        if (row.size() > ColumnCount)
            Refuse(name,
                   QStringLiteral("Zeile %1 hat mehr als %2 Zellen").arg(line).arg(ColumnCount));
        cells.assign(static_cast<std::size_t>(row.size()), std::string());
        std::size_t length = 0;
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (!row[c].isString())
                Refuse(name,
                       QStringLiteral("Zeile %1, Zelle %2 ist kein Text").arg(line).arg(c + 1));
            const QString text = row[c].toString();
            if (text.contains(u';') || text.contains(u'\r') || text.contains(u'\n'))
                Refuse(name,
                       QStringLiteral("Zeile %1, Zelle %2 enth\u00e4lt \u201e;\u201c oder einen "
                                      "Zeilenumbruch, den eine Systemdatei nicht halten kann")
                           .arg(line)
                           .arg(c + 1));
            std::optional<std::string> bytes = EncodeWindows1252(text);
            if (!bytes)
                Refuse(name,
                       QStringLiteral("Zeile %1, Zelle %2 enth\u00e4lt Zeichen au\u00dferhalb "
                                      "von Windows-1252")
                           .arg(line)
                           .arg(c + 1));
            length += bytes->size() + 1;
            cells[static_cast<std::size_t>(c)] = std::move(*bytes);
        }
        // 16 cells with their separators, as the system file's line holds them.
        length += static_cast<std::size_t>(ColumnCount - row.size());
        if (length - 1 > MaxLine)
            Refuse(name, QStringLiteral("Zeile %1 ist l\u00e4nger als eine Zeile der Systemdatei "
                                        "(%2 Zeichen)")
                             .arg(line)
                             .arg(MaxLine));
        const std::vector<std::string_view> views(cells.begin(), cells.end());
        sheet.SetRowTexts(views, cursor);
        sheet.NextRow(cursor);
    }
    sheet.ShrinkToFit();
    return sheet;
}

} // namespace kelvoran
