/*
 * Turns a Sector into an indented JSON file and back. The writer builds the whole document in
 * memory and hands over its bytes in one call. The reader checks the format name first and then
 * fills a new Sector, its size before its systems, since each system's hex is tested against that
 * size. Both sides share the key names and the text forms of hexes and seeds, so a change on one
 * side needs the same change on the other.
 */
#include "sector_file_link.h"

#include "storage/system_file.h"
#include "storage/system_json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A stand-in until the sector file of storage/ is there: the same fields in
// a JSON object, the systems as their JSON.

namespace kelvoran {

namespace {
// Written into each file and compared exactly on reading: with another text here, files already
// saved are refused.
const QString FormatName = QStringLiteral("kelvoran-sector-draft");
}

bool IsSectorPath(const QString& path) {
    return path.endsWith(QStringLiteral(".KVS"), Qt::CaseInsensitive);
}

void WriteSectorFileForWindow(const Sector& sector, const QString& path) {
    QJsonObject root;
    root[QStringLiteral("format")] = FormatName;
    root[QStringLiteral("name")] = QString::fromStdString(sector.name);
    root[QStringLiteral("width")] = sector.width;
    root[QStringLiteral("height")] = sector.height;
    // A sector without a seed gets no key at all. The number goes out as decimal text because many
    // JSON readers hold numbers as doubles, which would turn 9007199254740993 into
    // 9007199254740992.
    if (sector.seed)
        root[QStringLiteral("seed")] = QString::number(*sector.seed);
    root[QStringLiteral("density")] = sector.density;
    QJsonArray kinds;
    for (const RouteKind& kind : sector.routeKinds)
        kinds.append(QJsonObject{{QStringLiteral("name"), QString::fromStdString(kind.name)},
                                 {QStringLiteral("colour"), QString::fromStdString(kind.colour)},
                                 {QStringLiteral("shown"), kind.shown}});
    root[QStringLiteral("routeKinds")] = kinds;
    QJsonArray routes;
    for (const Route& route : sector.routes)
        routes.append(
            QJsonObject{{QStringLiteral("from"), QString::fromStdString(HexNumber(route.from))},
                        {QStringLiteral("to"), QString::fromStdString(HexNumber(route.to))},
                        {QStringLiteral("kind"), route.kind}});
    root[QStringLiteral("routes")] = routes;
    QJsonArray systems;
    for (const SectorSystem& system : sector.systems) {
        // SystemJson gives text; parsing it here nests the sheet as an object instead of one long
        // escaped string.
        QJsonObject entry{
            {QStringLiteral("hex"), QString::fromStdString(HexNumber(system.hex))},
            {QStringLiteral("name"), QString::fromStdString(system.name)},
            {QStringLiteral("system"), QJsonDocument::fromJson(SystemJson(system.sheet)).object()}};
        if (system.seed)
            entry[QStringLiteral("seed")] = QString::number(*system.seed);
        systems.append(entry);
    }
    root[QStringLiteral("systems")] = systems;
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // The view owns no characters, so `bytes` has to stay alive until the call returns.
    WriteFileBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                   path);
}

Sector ReadSectorFileForWindow(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("Die Datei %1 konnte nicht ge\u00f6ffnet werden.").arg(path));
    // Text that is not valid JSON gives a null document and so an empty root, which then fails the
    // format check like a foreign file.
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
    const QJsonObject root = json.object();
    const auto refuse = [&path] {
        return FileError(
            QStringLiteral("Die Datei %1 ist keine g\u00fcltige Kelvoran-Sektordatei.").arg(path),
            {}, FileError::Kind::InvalidFormat);
    };
    if (root.value(QStringLiteral("format")).toString() != FormatName)
        throw refuse();
    Sector sector;
    sector.name = root.value(QStringLiteral("name")).toString().toStdString();
    sector.width = root.value(QStringLiteral("width")).toInt();
    sector.height = root.value(QStringLiteral("height")).toInt();
    // Asking for the key keeps a sector without a seed apart from one whose seed is 0.
    if (root.contains(QStringLiteral("seed")))
        sector.seed = root.value(QStringLiteral("seed")).toString().toULongLong();
    sector.density = root.value(QStringLiteral("density")).toInt();
    // Emptied so that the list holds just the file's kinds, whatever a new Sector starts with.
    sector.routeKinds.clear();
    for (const QJsonValue kind : root.value(QStringLiteral("routeKinds")).toArray())
        sector.routeKinds.push_back({kind[QStringLiteral("name")].toString().toStdString(),
                                     kind[QStringLiteral("colour")].toString().toStdString(),
                                     kind[QStringLiteral("shown")].toBool()});
    for (const QJsonValue route : root.value(QStringLiteral("routes")).toArray()) {
        // Either end that does not parse as a hex number refuses the whole file, rather than
        // dropping the one route.
        const auto from = ParseHexNumber(route[QStringLiteral("from")].toString().toStdString());
        const auto to = ParseHexNumber(route[QStringLiteral("to")].toString().toStdString());
        if (!from || !to)
            throw refuse();
        sector.routes.push_back({*from, *to, route[QStringLiteral("kind")].toInt()});
    }
    for (const QJsonValue entry : root.value(QStringLiteral("systems")).toArray()) {
        const auto hex = ParseHexNumber(entry[QStringLiteral("hex")].toString().toStdString());
        // The order matters: `hex` is dereferenced only once it is known to hold a value. SystemAt
        // sees the systems added so far, so a second entry at "0304" is refused and a hex holds at
        // most one system.
        if (!hex || !HexInSector(*hex, sector.width, sector.height) || sector.SystemAt(*hex))
            throw refuse();
        // The nested object becomes text again, as SheetFromJson takes the sheet's JSON as bytes.
        SectorSystem system{*hex, entry[QStringLiteral("name")].toString().toStdString(),
                            std::nullopt,
                            SheetFromJson(QJsonDocument(entry[QStringLiteral("system")].toObject())
                                              .toJson(QJsonDocument::Compact),
                                          path)};
        if (entry.toObject().contains(QStringLiteral("seed")))
            system.seed = entry[QStringLiteral("seed")].toString().toULongLong();
        sector.systems.push_back(std::move(system));
    }
    return sector;
}

} // namespace kelvoran
