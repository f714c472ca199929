/*
 * Builds what the program does with a system's file formats on one constant table, whose entries
 * carry texts, flags and function pointers. A caller finds an entry by id, by path or in one of
 * the dialogs' lists, then uses its readers or hands it to the write functions at the end. Those
 * render the whole file in memory and only then pass the bytes to WriteFileBytes. For players, the
 * sheet and its notes go through ForPlayers before any rendering. The lists hold pointers into the
 * table, which stay valid because it is never changed or moved.
 */
#include "file_formats.h"

#include "format_lookup.h"

#include "render/map_export.h"
#include "render/system_pages.h"
#include "storage/players_view.h"
#include "storage/system_file.h"
#include "storage/system_json.h"
#include "storage/table_export.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace kelvoran {

namespace {

// Gives bytes in memory to the same parser a file goes through, by way of a QBuffer. The data has
// to be set before the buffer is opened, as QBuffer ignores setData on an open device.
SystemSheet ReadSystemBytes(const QByteArray& bytes, const QString& name) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadSystemText(buffer, name);
}

// The QFile is local, so it is closed on return and also when SheetFromJson throws.
SystemSheet ReadJsonFile(const QString& path) {
    QFile file;
    OpenForReading(file, path);
    return SheetFromJson(file, path);
}

// The order of the entries counts: FileFormats() and the lists below keep it. Fields left out take
// their defaults, so a missing `read` or `render` is null and Reads() or Writes() is false. The
// lambdas capture nothing, which is what lets them convert to plain function pointers. The array's
// size must grow with a new entry.
const std::array<FileFormat, 7> Formats = {{
    {.id = "pdf",
     .extension = "pdf",
     .description = "PDF-Dokument",
     .help = "die Seiten zum Drucken als PDF (A4 quer): Karte und ganze Tabelle",
     .kind = FormatKind::Document,
     .drawn = true,
     .render = [](const SystemSheet& sheet, const SystemReading&,
                  const QString& title) { return SystemPdf(sheet, title, QDate::currentDate()); }},
    {.id = "svg",
     .extension = "svg",
     .description = "SVG-Grafik",
     .help = "die Systemkarte als SVG-Grafik",
     .kind = FormatKind::Picture,
     .text = true,
     .drawn = true,
     .render = [](const SystemSheet&, const SystemReading& reading,
                  const QString& title) { return RenderMap(reading, MapFormat::Svg, title); }},
    {.id = "png",
     .extension = "png",
     .description = "PNG-Bild",
     .help = "die Systemkarte als PNG-Bild, doppelt so gro\u00df wie am Bildschirm",
     .kind = FormatKind::Picture,
     .drawn = true,
     .render = [](const SystemSheet&, const SystemReading& reading,
                  const QString& title) { return RenderMap(reading, MapFormat::Png, title); }},
    {.id = "json",
     .extension = "json",
     .description = "Kelvoran-JSON",
     .help = "das System als JSON: gegliedert und jede Zeile, wie sie steht",
     .kind = FormatKind::Document,
     .text = true,
     .read = ReadJsonFile,
     .readBytes = SheetFromJson,
     .render = [](const SystemSheet& sheet, const SystemReading&,
                  const QString&) { return SystemJson(sheet); },
     .renderNotes = [](const SystemSheet& sheet,
                       const SystemNotes& notes) { return SystemJson(sheet, notes); }},
    {.id = "csv",
     .extension = "csv",
     .description = "CSV-Tabelle",
     .help = "die Tabelle als CSV (UTF-8, \u201e;\u201c) f\u00fcr Tabellenprogramme",
     .kind = FormatKind::Document,
     .text = true,
     .render = [](const SystemSheet& sheet, const SystemReading&,
                  const QString&) { return QByteArray::fromStdString(SystemCsv(sheet)); }},
    {.id = "md",
     .extension = "md",
     .description = "Markdown",
     .help = "die Tabelle als Markdown f\u00fcr Wikis und Notizen",
     .kind = FormatKind::Document,
     .text = true,
     .render =
         [](const SystemSheet& sheet, const SystemReading&, const QString& title) {
             return QByteArray::fromStdString(SystemMarkdown(sheet, title));
         }},
    {.id = "kvx",
     .extension = "KVX",
     .description = "Kelvoran Systemdatei",
     .help = "wieder als Systemdatei, etwa aus JSON",
     .kind = FormatKind::SystemFile,
     .text = true,
     .read = ReadSystemFile,
     .readBytes = ReadSystemBytes,
     .render =
         [](const SystemSheet& sheet, const SystemReading&, const QString&) {
             // WriteSystemText writes to a device, so a buffer collects its output. The lambda
             // returns a QByteArray by value, and the bytes therefore outlive the buffer.
             QBuffer buffer;
             buffer.open(QIODevice::WriteOnly);
             WriteSystemText(sheet, buffer);
             return buffer.data();
         },
     .saveAlso = "Textdatei|*.TXT|Alle Dateien|*.*",
     .openAlso = "Textdateien|*.TXT|Alle Dateien|*.*"},
}};

// The map's dialog offers PNG first, the picture every program shows; a
// picture saved under a name without its extension is one.
constexpr std::string_view FirstPicture = "png";

using format_lookup::HasExtension;

} // namespace

std::string FileFormat::FileType() const {
    return format_lookup::FileType(*this);
}

std::span<const FileFormat> FileFormats() {
    return Formats;
}

// The result of the search is dereferenced unchecked, so the table must keep an entry of kind
// SystemFile; with several, the first would be taken.
const FileFormat& SystemFileFormat() {
    return *std::find_if(Formats.begin(), Formats.end(), [](const FileFormat& format) {
        return format.kind == FormatKind::SystemFile;
    });
}

// The span is spelled out because the template cannot deduce its type from a std::array.
const FileFormat* FormatNamed(QStringView id) {
    return format_lookup::Named(std::span<const FileFormat>(Formats), id);
}

// Only the part after the last dot counts: "karte.alt.PNG" is a png. A format in the table but not
// in `formats` is not found.
const FileFormat* FormatOfPath(const QString& path, const FormatList& formats) {
    return format_lookup::OfPath(path, formats);
}

// An extension whose format is only written does not count: "system.JSON" is read as JSON, but
// "system.csv" and "system.png" fall through to the system file.
const FileFormat& ReadFormatOfPath(const QString& path) {
    for (const FileFormat& format : Formats)
        if (format.Reads() && HasExtension(format, path))
            return format;
    return SystemFileFormat();
}

FormatList MapFormats() {
    FormatList formats;
    for (const FileFormat& format : Formats)
        if (format.kind == FormatKind::Picture && format.Writes())
            formats.push_back(&format);
    // The table has svg before png; this moves png to the front and leaves the others in table
    // order, giving png, svg.
    std::stable_partition(formats.begin(), formats.end(),
                          [](const FileFormat* format) { return format->id == FirstPicture; });
    return formats;
}

FormatList ExportFormats() {
    FormatList formats;
    for (const FileFormat& format : Formats)
        if (format.kind == FormatKind::Document && format.Writes())
            formats.push_back(&format);
    // Taken from MapFormats() so that the pictures keep the order of the map's dialog. The whole
    // list is pdf, json, csv, md, png, svg; the system file is of neither kind and stays out.
    const FormatList pictures = MapFormats();
    formats.insert(formats.end(), pictures.begin(), pictures.end());
    return formats;
}

std::string FileTypesOf(const FormatList& formats) {
    return format_lookup::FileTypesOf(formats);
}

std::string SaveDialogFileTypes() {
    const FileFormat& system = SystemFileFormat();
    // The bar is added whatever `saveAlso` holds, so that field must be whole pairs without a bar
    // at either end. The result is "Kelvoran Systemdatei|*.KVX|Textdatei|*.TXT|Alle Dateien|*.*".
    return system.FileType() + '|' + std::string(system.saveAlso);
}

std::string OpenDialogFileTypes() {
    // The system file's types first, as they always were; the other formats
    // that are read come back in through the same dialog.
    const FileFormat& system = SystemFileFormat();
    // The system file's own type is already in here, so the loop skips its entry, known by its
    // address. Of the others only JSON has a `read`, which adds "|Kelvoran-JSON|*.json" at the
    // end.
    std::string types = system.FileType() + '|' + std::string(system.openAlso);
    for (const FileFormat& format : Formats)
        if (format.Reads() && &format != &system)
            types += '|' + format.FileType();
    return types;
}

void WriteFormatFile(const FileFormat& format, const SystemSheet& sheet, const QString& title,
                     const QString& path) {
    // `render` is called without a null check, so the format must be one that Writes(). If
    // rendering throws, nothing has been written to `path` yet.
    const QByteArray bytes = format.render(sheet, ReadSystem(sheet), title);
    WriteFileBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                   path);
}

QByteArray RenderFor(Audience audience, const FileFormat& format, const SystemSheet& sheet,
                     const SystemNotes& notes, const QString& title) {
    // The game master's JSON carries every note and mark; without any it is
    // the sheet's JSON byte for byte.
    if (audience == Audience::GameMaster)
        return format.renderNotes && !notes.Empty()
                   ? format.renderNotes(sheet, notes)
                   : format.render(sheet, ReadSystem(sheet), title);
    // From here on only the players' copy is used. The reading is made anew from its sheet as
    // well, since the map formats draw from the reading alone and one made from the full sheet
    // would bring hidden rows back.
    const PlayersSystem players = ForPlayers(sheet, notes);
    if (format.renderNotes)
        return format.renderNotes(players.sheet, players.notes);
    return format.render(players.sheet, ReadSystem(players.sheet), title);
}

void WriteFormatFileFor(Audience audience, const FileFormat& format, const SystemSheet& sheet,
                        const SystemNotes& notes, const QString& title, const QString& path) {
    const QByteArray bytes = RenderFor(audience, format, sheet, notes, title);
    // The length is passed along because PDF and PNG bytes can contain zeros. The view only
    // borrows `bytes`, which has to live until the call returns.
    WriteFileBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                   path);
}

} // namespace kelvoran
