#include "system_json.h"

#include "generator/system_reading.h"
#include "system_file.h"
#include "windows1252.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <charconv>
#include <vector>

namespace kelvoran {

namespace {

constexpr auto FormatName = "kelvoran-system";
constexpr int FormatVersion = 1;
// A row's line holds at most this many characters: longer rows would lose
// their end in the system file.
constexpr std::size_t MaxLine = 254;

QString Text(std::string_view cell) {
    return DecodeWindows1252(cell);
}

// A cell as a number where it wholly holds a decimal one, as text otherwise,
// null when empty: a hand-edited sheet keeps what it says.
QJsonValue Number(std::string_view cell, std::string_view unit = {}) {
    if (cell.empty())
        return QJsonValue::Null;
    std::string_view digits = cell;
    if (!unit.empty() && digits.size() > unit.size() &&
        digits.substr(digits.size() - unit.size()) == unit)
        digits.remove_suffix(unit.size());
    int value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const bool whole = result.ec == std::errc{} && result.ptr == digits.data() + digits.size() &&
                       !(digits.size() > 1 && digits.front() == '0') && digits.front() != '+';
    if (whole)
        return value;
    return Text(cell);
}

QJsonValue TextOrNull(std::string_view cell) {
    return cell.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Text(cell));
}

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

void AddRatings(QJsonObject& object, const CellRow& cells) {
    object.insert(QStringLiteral("population"), Number(cells.Cell(colPopulation)));
    object.insert(QStringLiteral("settlement"), TextOrNull(cells.Cell(colSettlement)));
    object.insert(QStringLiteral("justice"), Number(cells.Cell(colJustice)));
    object.insert(QStringLiteral("crime"), Number(cells.Cell(colCrime)));
    object.insert(QStringLiteral("service"), Number(cells.Cell(colService)));
    object.insert(QStringLiteral("availability"), Number(cells.Cell(colAvailability)));
    object.insert(QStringLiteral("dataGrid"), TextOrNull(cells.Cell(colDataGrid)));
}

QJsonObject BodyObject(const Body& body) {
    const CellRow& cells = body.cells;
    QJsonObject object{{QStringLiteral("row"), body.row},
                       {QStringLiteral("kind"), QString::fromLatin1(KindName(body.kind))},
                       {QStringLiteral("name"), TextOrNull(body.Name())},
                       {QStringLiteral("type"), TextOrNull(body.Type())}};
    switch (body.kind) {
    case BodyKind::CentralStar:
    case BodyKind::OrbitingStar:
        object.insert(QStringLiteral("starType"), TextOrNull(body.Size()));
        break;
    case BodyKind::GasGiant:
        object.insert(QStringLiteral("sizeClass"), TextOrNull(body.Size()));
        break;
    case BodyKind::Planet:
    case BodyKind::Moon:
        object.insert(QStringLiteral("size"), Number(body.Size()));
        object.insert(QStringLiteral("atmosphere"), TextOrNull(cells.Cell(colAtmosphere)));
        object.insert(QStringLiteral("hydrography"), Number(cells.Cell(colHydrography), "%"));
        object.insert(QStringLiteral("climate"), Number(cells.Cell(colClimate)));
        AddRatings(object, cells);
        break;
    case BodyKind::Station:
        AddRatings(object, cells);
        break;
    default:
        break;
    }
    if (body.kind == BodyKind::Moon || body.kind == BodyKind::Ring)
        object.insert(QStringLiteral("distance"), Number(cells.Cell(colCompanion)));
    QJsonArray stations;
    for (const Body& station : body.stations)
        stations.append(BodyObject(station));
    object.insert(QStringLiteral("stations"), stations);
    QJsonArray satellites;
    for (const Body& satellite : body.satellites)
        satellites.append(BodyObject(satellite));
    object.insert(QStringLiteral("satellites"), satellites);
    return object;
}

QJsonArray RowArray(const SystemSheet& sheet, int row) {
    std::array<std::string_view, ColumnCount> cells;
    sheet.RowTexts(row, cells);
    QJsonArray array;
    for (const std::string_view cell : cells)
        array.append(Text(cell));
    return array;
}

[[noreturn]] void Refuse(const QString& name, const QString& reason) {
    const QString message =
        QStringLiteral("Die Datei %1 ist keine g\u00fcltige Kelvoran-JSON-Datei: %2")
            .arg(name, reason);
    throw FileError(message, reason, FileError::Kind::InvalidFormat);
}

} // namespace

QByteArray SystemJson(const SystemSheet& sheet) {
    const SystemReading reading = ReadSystem(sheet);
    QJsonArray stars;
    for (const Body& star : reading.centralStars)
        stars.append(BodyObject(star));
    QJsonArray orbits;
    for (const Orbit& orbit : reading.orbits)
        orbits.append(QJsonObject{{QStringLiteral("orbit"), orbit.number},
                                  {QStringLiteral("lifeZone"), orbit.inLifeZone},
                                  {QStringLiteral("body"), BodyObject(orbit.body)}});
    QJsonArray others;
    for (const OtherRow& other : reading.otherRows)
        others.append(
            QJsonObject{{QStringLiteral("row"), other.row},
                        {QStringLiteral("reason"), QString::fromLatin1(ReasonName(other.reason))}});
    QJsonArray lifeZone;
    for (const int orbit : reading.LifeZone())
        lifeZone.append(orbit);
    QJsonArray rows;
    for (int row = 1; row <= sheet.RowCount() - 2; ++row)
        rows.append(RowArray(sheet, row));
    const QJsonObject root{
        {QStringLiteral("format"), QString::fromLatin1(FormatName)},
        {QStringLiteral("version"), FormatVersion},
        {QStringLiteral("system"), QJsonObject{{QStringLiteral("centralStars"), stars},
                                               {QStringLiteral("lifeZone"), lifeZone},
                                               {QStringLiteral("orbits"), orbits},
                                               {QStringLiteral("otherRows"), others}}},
        {QStringLiteral("header"), RowArray(sheet, 0)},
        {QStringLiteral("rows"), rows},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

SystemSheet SheetFromJson(const QByteArray& json, const QString& name) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        Refuse(name, QStringLiteral("kein g\u00fcltiges JSON (an Stelle %1)").arg(error.offset));
    const QJsonObject root = document.object();
    if (!document.isObject() ||
        root.value(QStringLiteral("format")).toString() != QLatin1String(FormatName))
        Refuse(name,
               QStringLiteral("nicht im Format \u201e%1\u201c").arg(QLatin1String(FormatName)));
    if (root.value(QStringLiteral("version")).toInt() != FormatVersion)
        Refuse(name, QStringLiteral("unbekannte Version %1")
                         .arg(root.value(QStringLiteral("version")).toVariant().toString()));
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
