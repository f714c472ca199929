/*
 * Does for sectors what the system formats' table does for a single system: one constant table of
 * entries, with look-ups, dialog lists and write functions built on it. The look-ups go through
 * the format_lookup templates, so ids and extensions are matched by the same rules for both. To
 * write, a caller picks an entry and passes it on with a sector and the drawing settings; the
 * entry's Bytes gives the finished content, which then goes to WriteFileBytes. A players' copy is
 * made first when the audience asks for one.
 */
#include "sector_formats.h"

#include "format_lookup.h"
#include "render/sector_export.h"
#include "storage/players_view.h"
#include "storage/sector_file.h"
#include "storage/system_file.h"

#include <algorithm>
#include <array>

namespace kelvoran {

namespace {

// The text forms first; the drawn ones (the map as SVG and PNG, the
// Sektorheft as PDF) have a `render` and no `write`.
const std::array<SectorFormat, 6> Formats = {{
    {.id = "json",
     .extension = "json",
     .description = "Kelvoran-JSON",
     .help = "der Sektor als JSON: die Sektordatei selbst",
     .kind = SectorFormatKind::Document,
     .text = true,
     .write = SectorJson},
    {.id = "csv",
     .extension = "csv",
     .description = "CSV-Tabelle",
     .help = "eine Zeile je System (Feld, Name, Startwert, Kennzahlen) als CSV",
     .kind = SectorFormatKind::Document,
     .text = true,
     .write = [](const Sector& sector,
                 const SectorNotes&) { return QByteArray::fromStdString(SectorCsv(sector)); }},
    {.id = "pdf",
     .extension = "pdf",
     .description = "Sektorheft",
     .help = "das Sektorheft als PDF (A4 quer): Karte, Inhalt und jedes System",
     .kind = SectorFormatKind::Document,
     .drawn = true,
     .render = [](const Sector& sector,
                  const SectorDrawing& drawing) { return SectorBookPdf(sector, drawing.date); }},
    {.id = "svg",
     .extension = "svg",
     .description = "SVG-Grafik",
     .help = "die Sektorkarte als SVG-Grafik",
     .kind = SectorFormatKind::Picture,
     .text = true,
     .drawn = true,
     .render = [](const Sector& sector, const SectorDrawing&) { return SectorSvg(sector); }},
    {.id = "png",
     .extension = "png",
     .description = "PNG-Bild",
     .help = "die Sektorkarte als PNG-Bild, so gro\u00df wie am Bildschirm",
     .kind = SectorFormatKind::Picture,
     .drawn = true,
     .render = [](const Sector& sector,
                  const SectorDrawing& drawing) { return SectorPng(sector, drawing.scale); }},
    {.id = "kvs",
     .extension = "KVS",
     .description = "Kelvoran Sektordatei",
     .help = "wieder als Sektordatei",
     .kind = SectorFormatKind::SectorFile,
     .text = true,
     .write = SectorJson,
     .read = ReadSectorFile},
}};

using format_lookup::HasExtension;

} // namespace

std::string SectorFormat::FileType() const {
    return format_lookup::FileType(*this);
}

std::span<const SectorFormat> SectorFormats() {
    return Formats;
}

// Found by kind, not by id, and dereferenced unchecked: the table must keep an entry of kind
// SectorFile.
const SectorFormat& SectorFileFormat() {
    return *std::find_if(Formats.begin(), Formats.end(), [](const SectorFormat& format) {
        return format.kind == SectorFormatKind::SectorFile;
    });
}

// Judges by the name alone, without opening the file. "rand.kvs" is a sector path, "rand.json" is
// not, although both entries write with SectorJson.
bool IsSectorPath(const QString& path) {
    return HasExtension(SectorFileFormat(), path);
}

const SectorFormat* SectorFormatNamed(QStringView id) {
    return format_lookup::Named(std::span<const SectorFormat>(Formats), id);
}

const SectorFormat* SectorFormatOfPath(const QString& path, const SectorFormatList& formats) {
    return format_lookup::OfPath(path, formats);
}

// Goes through the table once per kind, so documents come before pictures wherever they stand in
// it: json, csv, pdf, then svg, png, as far as Writes() holds. The sector file is of neither kind
// and is left out.
SectorFormatList SectorExportFormats() {
    SectorFormatList formats;
    for (const SectorFormatKind kind : {SectorFormatKind::Document, SectorFormatKind::Picture})
        for (const SectorFormat& format : Formats)
            if (format.kind == kind && format.Writes())
                formats.push_back(&format);
    return formats;
}

// Unlike SectorExportFormats(), this keeps the plain table order and does not filter by kind, so
// the sector file can be among them.
SectorFormatList WrittenSectorFormats() {
    SectorFormatList formats;
    for (const SectorFormat& format : Formats)
        if (format.Writes())
            formats.push_back(&format);
    return formats;
}

std::string SectorFileTypesOf(const SectorFormatList& formats) {
    return format_lookup::FileTypesOf(formats);
}

std::string SectorFileTypes() {
    return SectorFileFormat().FileType();
}

void WriteSectorFormatFile(const SectorFormat& format, const Sector& sector, const QString& path,
                           const SectorDrawing& drawing) {
    // This form of Bytes is given no notes; WriteSectorFormatFileFor is the way to write a sector
    // together with them.
    const QByteArray bytes = format.Bytes(sector, drawing);
    WriteFileBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                   path);
}

QByteArray RenderSectorFor(Audience audience, const SectorFormat& format, const Sector& sector,
                           const SectorNotes& notes, const SectorDrawing& drawing) {
    if (audience == Audience::GameMaster)
        return format.Bytes(sector, notes, drawing);
    // Sector and notes are both replaced before the format is asked for anything, so a new entry
    // needs no filtering of its own. The drawing settings, such as date and scale, are passed on
    // as they are for either audience.
    const PlayersSector players = ForPlayers(sector, notes);
    return format.Bytes(players.sector, players.notes, drawing);
}

void WriteSectorFormatFileFor(Audience audience, const SectorFormat& format, const Sector& sector,
                              const SectorNotes& notes, const QString& path,
                              const SectorDrawing& drawing) {
    // Rendering is complete before the file is touched, so an exception from it leaves `path`
    // alone.
    const QByteArray bytes = RenderSectorFor(audience, format, sector, notes, drawing);
    WriteFileBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                   path);
}

} // namespace kelvoran
