#include "sector_standins.h"

#include "render/map_export.h"
#include "render/system_pages.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <array>

namespace kelvoran {

namespace {

QString NameOf(const SectorSystem& system) {
    return QString::fromStdString(HexNumber(system.hex)) + u' ' +
           QString::fromStdString(system.name);
}

QByteArray Listing(const Sector& sector) {
    QByteArray text = "Hex;Name\r\n";
    for (const SectorSystem& system : sector.systems)
        text += QByteArray::fromStdString(HexNumber(system.hex)) + ';' +
                QByteArray::fromStdString(system.name) + "\r\n";
    return text;
}

QByteArray Picture(const Sector& sector, int scale) {
    QImage image(sector.width * 10 * scale, sector.height * 10 * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    return PngBytes(image);
}

QByteArray Svg(const Sector& sector, int) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>" +
           SvgText(QString::fromStdString(sector.name)).toUtf8() + "</title></svg>\n";
}

QByteArray Pdf(const Sector& sector, int) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(SystemPageLayout());
        writer.setTitle(SectorBookletTitle(sector));
        QPainter painter(&writer);
        PaintSectorBooklet(sector, painter, writer);
    }
    return buffer.data();
}

const std::array<SectorFormat, 5> Formats = {{
    {.id = "pdf", .extension = "pdf", .description = "PDF-Dokument", .render = Pdf},
    {.id = "svg", .extension = "svg", .description = "SVG-Grafik", .render = Svg},
    {.id = "png", .extension = "png", .description = "PNG-Bild", .scaled = true, .render = Picture},
    {.id = "json",
     .extension = "json",
     .description = "Kelvoran-JSON",
     .render = [](const Sector& sector, int) { return Listing(sector); }},
    {.id = "csv",
     .extension = "csv",
     .description = "CSV-Tabelle",
     .render = [](const Sector& sector, int) { return Listing(sector); }},
}};

} // namespace

std::span<const SectorFormat> SectorFormats() {
    return Formats;
}

QString SectorBookletTitle(const Sector& sector) {
    return QString::fromStdString(sector.name) + QStringLiteral(" \u2013 Sektorheft");
}

void PaintSectorBooklet(const Sector& sector, QPainter& painter, QPagedPaintDevice& device) {
    bool first = true;
    for (const SectorSystem& system : sector.systems) {
        if (!first)
            device.newPage();
        first = false;
        SystemPages(system.sheet, NameOf(system), QDate::currentDate()).Paint(painter, device);
    }
}

} // namespace kelvoran
