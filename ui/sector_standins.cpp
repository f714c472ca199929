/*
 * Lists the forms a sector can be exported in, each pairing its id, extension and German
 * description with a function that renders the sector to bytes. Callers pick an entry and call its
 * `render`.
 */
#include "sector_standins.h"

#include "render/sector_export.h"
#include "storage/sector_file.h"

#include <QDate>

#include <array>

namespace kelvoran {

namespace {

// The functions share one signature; only the PNG, marked `scaled`, uses the scale. The PDF takes
// the date anew at each call.
const std::array<SectorFormat, 5> Formats = {{
    {.id = "pdf",
     .extension = "pdf",
     .description = "PDF-Dokument",
     .render = [](const Sector& sector,
                  int) { return SectorBookPdf(sector, QDate::currentDate()); }},
    {.id = "svg",
     .extension = "svg",
     .description = "SVG-Grafik",
     .render = [](const Sector& sector, int) { return SectorSvg(sector); }},
    {.id = "png",
     .extension = "png",
     .description = "PNG-Bild",
     .scaled = true,
     .render = [](const Sector& sector, int scale) { return SectorPng(sector, scale); }},
    {.id = "json",
     .extension = "json",
     .description = "Kelvoran-JSON",
     .render = [](const Sector& sector, int) { return SectorJson(sector); }},
    {.id = "csv",
     .extension = "csv",
     .description = "CSV-Tabelle",
     .render = [](const Sector& sector,
                  int) { return QByteArray::fromStdString(SectorCsv(sector)); }},
}};

} // namespace

std::span<const SectorFormat> SectorFormats() {
    // The span only points at the table, which lives as long as the program.
    return Formats;
}

} // namespace kelvoran
