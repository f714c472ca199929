/*
 * Writes a sector as a PNG or SVG picture of its map, or as a booklet of pages that can go into a
 * PDF. The pictures and the booklet's first page share WholeMap and PaintWhole, so they show the
 * same map in the light colours. The booklet takes two passes: LayoutSectorBook counts the pages
 * of every system and gives out page numbers, then PaintSectorBook paints map, contents and
 * systems with them. Both passes take the systems from InHexOrder, which is what lets entry i of
 * the layout stand for system i.
 */
#include "sector_export.h"

#include "map/sector_layout.h"
#include "map_export.h"
#include "map_painter.h"
#include "sector_painter.h"
#include "system_pages.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kelvoran {

namespace {

// SectorPng clamps its scale to these limits, which also bounds the size of the image for a given
// sector.
constexpr double MinScale = 0.1;
constexpr double MaxScale = 8;

// What the SVG writer is given as the title, to be put in its place by the
// title as XML: the writer takes its title as markup, unescaped.
constexpr QLatin1StringView TitleMark("kelvoran-sector-title");

SectorLayout WholeMap(const Sector& sector) {
    return SectorLayout(sector.width, sector.height);
}

void PaintWhole(QPainter& painter, const SectorLayout& layout, const SectorMapData& data) {
    PaintSectorMap(painter, layout, data, SectorMapColors::Light(),
                   QRectF(0, 0, layout.Width(), layout.Height()));
}

QString SectorName(const Sector& sector) {
    return SectorText(sector.name);
}

// The systems in hex order, whatever order the sector holds them in.
std::vector<const SectorSystem*> InHexOrder(const Sector& sector) {
    // Pointers into the sector's own list: they hold only as long as the sector lives and its
    // systems are not added to or removed.
    std::vector<const SectorSystem*> systems;
    systems.reserve(sector.systems.size());
    for (const SectorSystem& system : sector.systems)
        systems.push_back(&system);
    // Stable, so systems with the same hex keep the order the sector has them in. The list is
    // built anew in several places, and they must all arrive at the same order.
    std::ranges::stable_sort(
        systems, [](HexCoord a, HexCoord b) { return a < b; },
        [](const SectorSystem* s) { return s->hex; });
    return systems;
}

QString Heading(const SectorSystem& system) {
    return QString::fromLatin1(HexNumber(system.hex)) + u' ' + SectorText(system.name);
}

// The parts of the map page and the contents pages, as a system's pages
// have them.
struct BookParts {
    // The order of the members counts: they are initialised as declared, and the heights need the
    // fonts and the gap, footHeight also footLine.
    QFont headingFont = PrintFont(14, true);
    QFont rowFont = PrintFont(10, false);
    QFont headerFont = PrintFont(10, true);
    QFont footFont = PrintFont(8, false);
    double gap;
    double headingHeight;
    double rowHeight;
    double footLine;
    double footHeight;

    // Everything is measured on the device itself, so the values are in its units and do not carry
    // over to another resolution. The gap is a twelfth of an inch, 25 units at 300 dots per inch.
    explicit BookParts(QPaintDevice& device)
        : gap(device.logicalDpiY() / 12.0),
          headingHeight(QFontMetricsF(headingFont, &device).height() + gap),
          rowHeight(QFontMetricsF(rowFont, &device).height() * 1.35),
          footLine(QFontMetricsF(footFont, &device).height()), footHeight(footLine + gap) {}
};

void PaintHeading(QPainter& painter, const BookParts& parts, const QRectF& page,
                  const QString& text) {
    painter.setFont(parts.headingFont);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(parts.headingFont, painter.device());
    // The box ends one gap above headingHeight, which leaves that gap free before the content. A
    // heading that is too long is cut in its middle, so that the end stays readable, on the map
    // page the date.
    painter.drawText(QRectF(0, 0, page.width(), parts.headingHeight - parts.gap),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideMiddle, page.width()));
}

void PaintFoot(QPainter& painter, const BookParts& parts, const QRectF& page, const QString& title,
               int pageNumber, int pageCount) {
    painter.setFont(parts.footFont);
    painter.setPen(Qt::black);
    const QRectF foot(0, page.height() - parts.footLine, page.width(), parts.footLine);
    const QString count = QStringLiteral("Seite %1 von %2").arg(pageNumber).arg(pageCount);
    const QFontMetricsF metrics(parts.footFont, painter.device());
    // What the page count leaves over, less two gaps, so that a long title is shortened before it
    // runs into the count. On a page 2000 wide with a count of 200 and gaps of 25, the title gets
    // 1750.
    const double room = page.width() - metrics.horizontalAdvance(count) - 2 * parts.gap;
    painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(title, Qt::ElideMiddle, room));
    painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, count);
}

void PaintMapPage(QPainter& painter, const BookParts& parts, const QRectF& page,
                  const Sector& sector, const QDate& date, int pageCount) {
    PaintHeading(painter, parts, page,
                 SectorName(sector) + QStringLiteral(" \u2013 ") +
                     date.toString(QStringLiteral("dd.MM.yyyy")));
    const QRectF room(0, parts.headingHeight, page.width(),
                      page.height() - parts.headingHeight - parts.footHeight);
    const SectorLayout layout = WholeMap(sector);
    // On a page too low for heading and foot there is no room left and the map is skipped; heading
    // and foot are painted all the same.
    if (room.width() > 0 && room.height() > 0) {
        // The smaller ratio, so the whole map fits without distortion. For a room of 2000 by 3000
        // and a map of 500 by 1000 the ratios are 4 and 3; at 3 the map is 1500 wide.
        const double scale =
            std::min(room.width() / layout.Width(), room.height() / layout.Height());
        painter.save();
        // Moved before it is scaled, so the shift counts in page units: 250 in the example above.
        // The map is centred across the page but starts right below the heading.
        painter.translate(room.x() + (room.width() - layout.Width() * scale) / 2, room.y());
        painter.scale(scale, scale);
        PaintWhole(painter, layout, SectorMapDataOf(sector));
        painter.restore();
    }
    PaintFoot(painter, parts, page, SectorBookTitle(sector), 1, pageCount);
}

void PaintContentsPage(QPainter& painter, const BookParts& parts, const QRectF& page,
                       const Sector& sector, const SectorBookLayout& book, int index) {
    PaintHeading(painter, parts, page, QStringLiteral("Inhalt"));
    const QFontMetricsF metrics(parts.rowFont, painter.device());
    // The first and last columns are as wide as sample digits in the font, and the name takes what
    // remains. The sample for the hexes is set in the bold header font, which the column's caption
    // uses.
    const double hexWidth = QFontMetricsF(parts.headerFont, painter.device())
                                .horizontalAdvance(QStringLiteral("0000")) +
                            2 * parts.gap;
    const double pageWidth = metrics.horizontalAdvance(QStringLiteral("00000")) + parts.gap;
    const double nameWidth = page.width() - hexWidth - pageWidth;
    double y = parts.headingHeight;
    // Draws in whatever font the painter has at the time and moves y down one row, so the calls
    // must come in the order of the rows.
    const auto row = [&](const QString& hex, const QString& name, const QString& number) {
        painter.drawText(QRectF(0, y, hexWidth, parts.rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         hex);
        painter.drawText(QRectF(hexWidth, y, nameWidth, parts.rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(name, Qt::ElideRight, nameWidth - parts.gap));
        painter.drawText(QRectF(hexWidth + nameWidth, y, pageWidth, parts.rowHeight),
                         Qt::AlignRight | Qt::AlignVCenter, number);
        y += parts.rowHeight;
    };
    painter.setPen(Qt::black);
    painter.setFont(parts.headerFont);
    row(QStringLiteral("Feld"), QStringLiteral("System"), QStringLiteral("Seite"));
    painter.setFont(parts.rowFont);
    // The index counts contents pages from 0. With 40 rows a page and 95 entries, index 2 covers
    // entries 80 to 94. Without any entries the range is empty and only the captions appear.
    const std::size_t first = static_cast<std::size_t>(index * book.contentsRowsPerPage);
    const std::size_t last =
        std::min(book.entries.size(), first + static_cast<std::size_t>(book.contentsRowsPerPage));
    // Sorted as LayoutSectorBook sorted them, so systems[i] belongs to book.entries[i]. This needs
    // the sector to be the same as when the book was laid out.
    const auto systems = InHexOrder(sector);
    for (std::size_t i = first; i < last; ++i) {
        const SectorBookEntry& entry = book.entries[i];
        row(QString::fromLatin1(HexNumber(entry.hex)), SectorText(systems[i]->name),
            QString::number(entry.firstPage));
    }
    PaintFoot(painter, parts, page, SectorBookTitle(sector), book.contentsFirstPage + index,
              book.pageCount);
}

} // namespace

QByteArray SectorPng(const Sector& sector, double scale) {
    // Tested before clamping, because a NaN compares false with both limits and would pass through
    // std::clamp. NaN and infinity become 1, while 20 becomes 8.
    scale = std::isfinite(scale) ? std::clamp(scale, MinScale, MaxScale) : 1.0;
    const SectorLayout layout = WholeMap(sector);
    // Rounded up so that no part of the map is cut off: 100.5 at a scale of 1.5 gives 151 pixels.
    // At least 1, since an image without width or height is a null image.
    QImage image(std::max(1, static_cast<int>(std::ceil(layout.Width() * scale))),
                 std::max(1, static_cast<int>(std::ceil(layout.Height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so they are set before anything is painted over
    // them.
    image.fill(Qt::white);
    PaintThenEnd(image, [&](QPainter& painter) {
        painter.scale(scale, scale);
        PaintWhole(painter, layout, SectorMapDataOf(sector));
    });
    return PngBytes(image);
}

QByteArray SectorSvg(const Sector& sector) {
    const SectorLayout layout = WholeMap(sector);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    const QSize size(static_cast<int>(std::ceil(layout.Width())),
                     static_cast<int>(std::ceil(layout.Height())));
    svg.setSize(size);
    // The same numbers as the size, so one unit of the drawing is one unit of the layout and
    // PaintWhole needs no scaling.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // Its millimetres as large as the map on a screen of 96 dots per inch.
    svg.setResolution(96);
    svg.setTitle(TitleMark);
    svg.setDescription(QStringLiteral("Sektorkarte, erstellt mit Kelvoran Creator"));
    PaintThenEnd(svg,
                 [&](QPainter& painter) { PaintWhole(painter, layout, SectorMapDataOf(sector)); });
    // Read only after PaintThenEnd, as the SVG writer puts out its document when the painting
    // ends.
    QByteArray bytes = buffer.data();
    // Searched with its tags, so that the same words elsewhere in the file would not be taken for
    // the title. If it is not found, the bytes stay as they were written.
    const QByteArray mark = "<title>" + QByteArray(TitleMark.data(), TitleMark.size()) + "</title>";
    if (const qsizetype at = bytes.indexOf(mark); at >= 0)
        bytes.replace(at, mark.size(),
                      "<title>" + SvgText(SectorName(sector)).toUtf8() + "</title>");
    return bytes;
}

QPageLayout SectorBookPageLayout() {
    return SystemPageLayout();
}

QString SectorBookTitle(const Sector& sector) {
    return SectorName(sector) + QStringLiteral(" \u2013 Sektorheft");
}

// The device must already have the page layout and resolution it will be painted with, because
// both decide how many rows and pages there are.
SectorBookLayout LayoutSectorBook(const Sector& sector, QPagedPaintDevice& device) {
    const BookParts parts(device);
    SectorBookLayout book;
    // One row is taken off for the captions at the top of each contents page.
    const double rowsRoom =
        device.height() - parts.headingHeight - parts.footHeight - parts.rowHeight;
    // At least one row even on a tiny page: the next step divides by this number.
    book.contentsRowsPerPage = std::max(1, static_cast<int>(rowsRoom / parts.rowHeight));
    const auto systems = InHexOrder(sector);
    const int count = static_cast<int>(systems.size());
    // Division rounded up: 95 systems at 40 rows give 134 / 40 = 3 pages. A sector without systems
    // still gets one contents page.
    book.contentsPages =
        std::max(1, (count + book.contentsRowsPerPage - 1) / book.contentsRowsPerPage);
    int page = book.contentsFirstPage + book.contentsPages;
    book.entries.reserve(systems.size());
    for (const SectorSystem* system : systems) {
        SectorBookEntry entry;
        entry.hex = system->hex;
        entry.heading = Heading(*system);
        entry.firstPage = page;
        // Counts the pages by laying the system out under the same heading as when it is painted,
        // but with a null date. The numbering holds only as long as the date does not change the
        // number of pages.
        entry.pageCount = static_cast<int>(
            SystemPages(system->sheet, entry.heading, QDate()).Layout(device).pages.size());
        page += entry.pageCount;
        book.entries.push_back(std::move(entry));
    }
    // At the end of the loop page is the number after the last one used.
    book.pageCount = page - 1;
    return book;
}

// Expects a painter already active on the device, with its first page open. The map goes on that
// page, so a new page is asked for before each part that follows, not after it; otherwise the
// booklet would end with an empty page.
int PaintSectorBook(QPainter& painter, QPagedPaintDevice& device, const Sector& sector,
                    const QDate& date) {
    const SectorBookLayout book = LayoutSectorBook(sector, device);
    const BookParts parts(device);
    const QRectF page(0, 0, device.width(), device.height());
    PaintMapPage(painter, parts, page, sector, date, book.pageCount);
    for (int i = 0; i < book.contentsPages; ++i) {
        device.newPage();
        PaintContentsPage(painter, parts, page, sector, book, i);
    }
    const auto systems = InHexOrder(sector);
    for (std::size_t i = 0; i < systems.size(); ++i) {
        device.newPage();
        // The booklet's page numbers in the footers, as the contents give them.
        SystemPages(systems[i]->sheet, book.entries[i].heading, date)
            .Paint(painter, device, book.entries[i].firstPage, book.pageCount);
    }
    return book.pageCount;
}

QByteArray SectorBookPdf(const Sector& sector, const QDate& date) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in a block of its own, so it is finished and gone before the buffer is
        // read.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(SectorBookPageLayout());
        // Set before the painter starts, as are the page's size and margins: PaintSectorBook
        // measures the fonts and the page in these units.
        writer.setResolution(300);
        writer.setTitle(SectorBookTitle(sector));
        writer.setCreator(QStringLiteral("Kelvoran Creator"));
        PaintThenEnd(writer,
                     [&](QPainter& painter) { PaintSectorBook(painter, writer, sector, date); });
    }
    return buffer.data();
}

} // namespace kelvoran
