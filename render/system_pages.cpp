#include "system_pages.h"

#include "generator/system_reading.h"
#include "map_painter.h"
#include "storage/windows1252.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <vector>

namespace kelvoran {

namespace {

constexpr double TableFontPoints = 8.0;
constexpr double SmallestFontPoints = 3.0;

QFont TableFont(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // No ligatures: a word copied out of the PDF stays the word ("fi", not "ﬁ").
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The widest text of each column, header included, in the device's units.
std::array<double, ColumnCount> ColumnWidths(const SystemSheet& sheet, const QFont& font,
                                             const QFont& headerFont, QPaintDevice& device) {
    const QFontMetricsF metrics(font, &device);
    const QFontMetricsF headerMetrics(headerFont, &device);
    std::array<double, ColumnCount> widths{};
    std::array<std::string_view, ColumnCount> cells;
    for (int row = 0; row <= sheet.RowCount() - 2; ++row) {
        sheet.RowTexts(row, cells);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (cells[c].empty())
                continue;
            const QString text = DecodeWindows1252(cells[c]);
            const double width =
                row == 0 ? headerMetrics.horizontalAdvance(text) : metrics.horizontalAdvance(text);
            widths[c] = std::max(widths[c], width);
        }
    }
    return widths;
}

} // namespace

SystemPages::SystemPages(const SystemSheet& sheet, const QString& caption, const QDate& date)
    : sheet_(sheet), caption_(caption), date_(date) {}

int SystemPages::Paint(QPainter& painter, QPagedPaintDevice& device) const {
    const QRectF page = painter.viewport();
    const double dpi = device.logicalDpiY();
    const double gap = dpi / 12; // a little over 2 mm

    // A font for the table at which all 16 columns fit the page's width.
    double points = TableFontPoints;
    QFont font = TableFont(points, false);
    QFont headerFont = TableFont(points, true);
    std::array<double, ColumnCount> widths = ColumnWidths(sheet_, font, headerFont, device);
    const double padding = gap / 2;
    auto total = [&] {
        double sum = 0;
        for (const double w : widths)
            sum += w + 2 * padding;
        return sum;
    };
    while (total() > page.width() && points > SmallestFontPoints) {
        points = std::max(SmallestFontPoints, points * page.width() / total() * 0.98);
        font = TableFont(points, false);
        headerFont = TableFont(points, true);
        widths = ColumnWidths(sheet_, font, headerFont, device);
    }
    // What is left over is shared out, so the table fills the page's width.
    const double spare = std::max(0.0, page.width() - total()) / ColumnCount;
    const QFontMetricsF metrics(font, &device);
    const double rowHeight = metrics.height() * 1.35;

    const QFont headingFont = TableFont(14, true);
    const QFontMetricsF headingMetrics(headingFont, &device);
    const QFont footFont = TableFont(8, false);
    const QFontMetricsF footMetrics(footFont, &device);
    const double headingHeight = headingMetrics.height() + gap;
    const double mapHeight = page.height() / 3;
    const double footHeight = footMetrics.height() + gap;

    // Which rows go on which page: the first page holds the heading and the
    // map above its rows, every page the header row.
    const int dataRows = sheet_.RowCount() - 2;
    std::vector<std::pair<int, int>> pages; // first and last data row of each page
    int row = 1;
    bool first = true;
    do {
        const double top = first ? headingHeight + mapHeight + gap : 0;
        const double room = page.height() - top - footHeight - rowHeight;
        const int fit = std::max(1, static_cast<int>(room / rowHeight));
        const int last = std::min(dataRows, row + fit - 1);
        pages.emplace_back(row, last);
        row = last + 1;
        first = false;
    } while (row <= dataRows);

    const SystemReading reading = ReadSystem(sheet_);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            device.newPage();
        double y = 0;
        if (p == 0) {
            painter.setFont(headingFont);
            painter.setPen(Qt::black);
            const QString heading = caption_ + QStringLiteral(" \u2013 ") +
                                    date_.toString(QStringLiteral("dd.MM.yyyy"));
            painter.drawText(QRectF(0, 0, page.width(), headingMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, heading);
            y = headingHeight;
            // The map at its natural size, scaled to the room it has here.
            const FontTextMetrics mapMetrics(MapFont());
            const MapSize natural = NaturalMapSize(reading, mapMetrics);
            const MapLayout layout =
                LayoutSystemMap(reading, mapMetrics, natural.width, natural.height);
            const double scale = std::min(page.width() / natural.width, mapHeight / natural.height);
            painter.save();
            painter.translate(0, y);
            painter.scale(scale, scale);
            PaintSystemMap(painter, layout, MapColors::Light());
            painter.restore();
            y += mapHeight + gap;
        }
        const auto drawRow = [&](int sheetRow, bool header) {
            std::array<std::string_view, ColumnCount> cells;
            sheet_.RowTexts(sheetRow, cells);
            painter.setFont(header ? headerFont : font);
            double x = 0;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const double width = widths[c] + 2 * padding + spare;
                const QRectF cell(x, y, width, rowHeight);
                painter.setPen(QPen(Qt::gray, 0));
                painter.drawRect(cell);
                painter.setPen(Qt::black);
                painter.drawText(cell.adjusted(padding, 0, -padding, 0),
                                 Qt::AlignLeft | Qt::AlignVCenter, DecodeWindows1252(cells[c]));
                x += width;
            }
            y += rowHeight;
        };
        drawRow(0, true);
        for (int r = pages[p].first; r <= pages[p].second; ++r)
            drawRow(r, false);

        painter.setFont(footFont);
        painter.setPen(Qt::black);
        painter.drawText(
            QRectF(0, page.height() - footMetrics.height(), page.width(), footMetrics.height()),
            Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("Seite %1 von %2").arg(p + 1).arg(pages.size()));
    }
    return static_cast<int>(pages.size());
}

QByteArray SystemPdf(const SystemSheet& sheet, const QString& caption, const QDate& date) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        writer.setResolution(300);
        writer.setTitle(caption);
        writer.setCreator(QStringLiteral("Kelvoran Creator"));
        QPainter painter(&writer);
        SystemPages(sheet, caption, date).Paint(painter, writer);
    }
    return buffer.data();
}

} // namespace kelvoran
