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
#include <QTextLayout>

#include <algorithm>
#include <numeric>

namespace kelvoran {

namespace {

constexpr double TableFontPoints = 8.0;
// Smaller is hard to read at the table; a cell that does not fit its column
// at this size wraps.
constexpr double SmallestFontPoints = 7.0;

QFont TableFont(double points, bool bold) {
    return PrintFont(points, bold);
}

// Breaks the text into lines of at most `width`, between words where it can,
// anywhere in a word longer than the width. The same breaking measures a row
// and paints it.
void BreakLines(QTextLayout& layout, double width) {
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
}

// The height of one line as the text layout gives it, the same whether a
// cell wraps or not.
double OneLineHeight(const QFont& font, QPaintDevice& device) {
    QTextLayout line(QStringLiteral("Ag"), font, &device);
    BreakLines(line, 1e9);
    return line.boundingRect().height();
}

// The table's font and spacing at one size.
struct TableFonts {
    explicit TableFonts(double size, QPaintDevice& device)
        : points(size), font(TableFont(size, false)), headerFont(TableFont(size, true)),
          lineHeight(OneLineHeight(font, device)),
          // Half a millimetre each side: at 7 pt the 16 headers alone take
          // most of the page's width, and what is left over is shared out.
          padding(device.logicalDpiY() / 48),
          // Half the room of a line above and half below the text, as a
          // line of 1.35 times the font's height has.
          rowSpacing(lineHeight * 0.35) {}

    double points;
    QFont font;
    QFont headerFont;
    double lineHeight;
    double padding;
    double rowSpacing;
};

struct ColumnNeeds {
    // Each column's widest text on one line, header included, with padding.
    std::array<double, ColumnCount> natural{};
    // The longest word of each column's header, and of its other cells, with
    // padding: what a column keeps where it can, so words stay whole.
    std::array<double, ColumnCount> headerWord{};
    std::array<double, ColumnCount> cellWord{};
};

// The width of the text's longest word.
double LongestWord(const QString& text, const QFontMetricsF& metrics) {
    double longest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longest = std::max(longest, metrics.horizontalAdvance(word));
    return longest;
}

ColumnNeeds MeasureColumns(const SystemSheet& sheet, const TableFonts& fonts,
                           QPaintDevice& device) {
    const QFontMetricsF metrics(fonts.font, &device);
    const QFontMetricsF headerMetrics(fonts.headerFont, &device);
    ColumnNeeds needs;
    std::array<std::string_view, ColumnCount> cells;
    for (int row = 0; row <= sheet.RowCount() - 2; ++row) {
        sheet.RowTexts(row, cells);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (cells[c].empty())
                continue;
            const QString text = DecodeWindows1252(cells[c]);
            const QFontMetricsF& m = row == 0 ? headerMetrics : metrics;
            const double width = m.horizontalAdvance(text);
            needs.natural[c] = std::max(needs.natural[c], width);
            double& word = row == 0 ? needs.headerWord[c] : needs.cellWord[c];
            word = std::max(word, text.contains(QLatin1Char(' ')) ? LongestWord(text, m) : width);
        }
    }
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        needs.natural[c] += 2 * fonts.padding;
        needs.headerWord[c] += 2 * fonts.padding;
        needs.cellWord[c] += 2 * fonts.padding;
    }
    return needs;
}

double Sum(const std::array<double, ColumnCount>& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

// Widths for the columns that together fill `pageWidth`. When every column
// fits, what is left over is shared out; otherwise the widest columns are cut
// down to one width, at which their long cells wrap, and the narrow ones keep
// what they need.
std::array<double, ColumnCount> ColumnWidths(const ColumnNeeds& needs, double pageWidth) {
    std::array<double, ColumnCount> widths = needs.natural;
    const double natural = Sum(widths);
    if (natural <= pageWidth) {
        const double spare = (pageWidth - natural) / ColumnCount;
        for (double& w : widths)
            w += spare;
        return widths;
    }
    // A column keeps its header's words whole, and its cells' words up to
    // twice an even share of the page where there is room for that; a longer
    // word breaks anywhere.
    std::array<double, ColumnCount> least{};
    for (std::size_t c = 0; c < ColumnCount; ++c)
        least[c] =
            std::max(needs.headerWord[c], std::min(needs.cellWord[c], 2 * pageWidth / ColumnCount));
    if (Sum(least) > pageWidth)
        least = needs.headerWord;
    if (const double sum = Sum(least); sum > pageWidth) {
        // Not even the headers' words fit: every column gives up its share.
        for (double& w : least)
            w *= pageWidth / sum;
    }
    const auto capped = [&](double cap) {
        std::array<double, ColumnCount> result{};
        for (std::size_t c = 0; c < ColumnCount; ++c)
            result[c] = std::max(least[c], std::min(needs.natural[c], cap));
        return result;
    };
    double low = 0;
    double high = *std::max_element(needs.natural.begin(), needs.natural.end());
    for (int step = 0; step < 60; ++step) {
        const double middle = (low + high) / 2;
        (Sum(capped(middle)) > pageWidth ? high : low) = middle;
    }
    widths = capped(low);
    const double spare = (pageWidth - Sum(widths)) / ColumnCount;
    for (double& w : widths)
        w += spare;
    return widths;
}

// Whether a cell's text goes on one line in its column, as it was measured
// for the column's width; otherwise it is broken into lines.
bool FitsOneLine(const QString& text, const QFontMetricsF& metrics, double width) {
    return metrics.horizontalAdvance(text) <= width;
}

} // namespace

SystemPages::SystemPages(const SystemSheet& sheet, const QString& caption, const QDate& date)
    : sheet_(sheet), caption_(caption), date_(date) {}

namespace {

struct PageParts {
    QFont headingFont = TableFont(14, true);
    QFont footFont = TableFont(8, false);
    double gap;
    double headingHeight;
    double footLine;
    double footHeight;

    explicit PageParts(QPaintDevice& device)
        : gap(device.logicalDpiY() / 12), // a little over 2 mm
          headingHeight(QFontMetricsF(headingFont, &device).height() + gap),
          footLine(QFontMetricsF(footFont, &device).height()), footHeight(footLine + gap) {}
};

// The table's fonts: the usual size, smaller where that lets every column
// show its texts on one line, but never below the smallest.
std::pair<TableFonts, ColumnNeeds> ChooseFonts(const SystemSheet& sheet, QPaintDevice& device,
                                               double pageWidth) {
    TableFonts fonts(TableFontPoints, device);
    ColumnNeeds needs = MeasureColumns(sheet, fonts, device);
    for (double total = Sum(needs.natural); total > pageWidth && fonts.points > SmallestFontPoints;
         total = Sum(needs.natural)) {
        fonts = TableFonts(std::max(SmallestFontPoints, fonts.points * pageWidth / total * 0.98),
                           device);
        needs = MeasureColumns(sheet, fonts, device);
    }
    return {fonts, needs};
}

} // namespace

PagesLayout SystemPages::Layout(QPagedPaintDevice& device) const {
    const QRectF page(0, 0, device.width(), device.height());
    const PageParts parts(device);
    const auto [fonts, needs] = ChooseFonts(sheet_, device, page.width());

    PagesLayout layout;
    layout.tablePoints = fonts.points;
    layout.columnWidths = ColumnWidths(needs, page.width());
    for (std::size_t c = 0; c < ColumnCount; ++c)
        layout.wraps[c] = needs.natural[c] > layout.columnWidths[c];

    // Each row as high as its tallest cell, wrapped in its column.
    const int dataRows = sheet_.RowCount() - 2;
    layout.rowHeights.reserve(static_cast<std::size_t>(dataRows) + 1);
    const QFontMetricsF metrics(fonts.font, &device);
    const QFontMetricsF headerMetrics(fonts.headerFont, &device);
    std::array<std::string_view, ColumnCount> cells;
    for (int row = 0; row <= dataRows; ++row) {
        sheet_.RowTexts(row, cells);
        double tallest = fonts.lineHeight;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (cells[c].empty() || !layout.wraps[c])
                continue;
            const QString text = DecodeWindows1252(cells[c]);
            const double inner = layout.columnWidths[c] - 2 * fonts.padding;
            if (FitsOneLine(text, row == 0 ? headerMetrics : metrics, inner))
                continue;
            QTextLayout lines(text, row == 0 ? fonts.headerFont : fonts.font, &device);
            BreakLines(lines, inner);
            tallest = std::max(tallest, lines.boundingRect().height());
        }
        layout.rowHeights.push_back(tallest + fonts.rowSpacing);
    }

    // The map across the page's width, at most a third of its height: the
    // map is laid out in the shape of that room, so it fills the width.
    const FontTextMetrics mapMetrics(MapFont());
    const MapSize natural = NaturalMapSize(ReadSystem(sheet_), mapMetrics);
    const double mapHeight =
        natural.width > 0 && natural.height > 0
            ? std::min(page.height() / 3, page.width() * natural.height / natural.width)
            : page.height() / 3;
    layout.map = QRectF(0, parts.headingHeight, page.width(), mapHeight);

    // Which rows go on which page: the first page holds the heading and the
    // map above its rows, every page the header row.
    const double headerHeight = layout.rowHeights[0];
    int row = 1;
    bool first = true;
    do {
        const double top = first ? layout.map.bottom() + parts.gap : 0;
        const double room = page.height() - top - parts.footHeight - headerHeight;
        // At least one row a page, however tall.
        int last = row - 1;
        double used = 0;
        while (last < dataRows &&
               (last < row || used + layout.rowHeights[static_cast<std::size_t>(last) + 1] <= room))
            used += layout.rowHeights[static_cast<std::size_t>(++last)];
        layout.pages.emplace_back(row, last);
        row = last + 1;
        first = false;
    } while (row <= dataRows);
    return layout;
}

int SystemPages::Paint(QPainter& painter, QPagedPaintDevice& device, int firstPageNumber,
                       int totalPages) const {
    const QRectF page(0, 0, device.width(), device.height());
    const PageParts parts(device);
    const PagesLayout layout = Layout(device);
    const TableFonts fonts(layout.tablePoints, device);
    const QFontMetricsF metrics(fonts.font, &device);
    const QFontMetricsF headerMetrics(fonts.headerFont, &device);

    const SystemReading reading = ReadSystem(sheet_);
    const QString pageCount = QString::number(totalPages > 0 ? static_cast<std::size_t>(totalPages)
                                                             : layout.pages.size());
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        if (p > 0)
            device.newPage();
        double y = 0;
        if (p == 0) {
            painter.setFont(parts.headingFont);
            painter.setPen(Qt::black);
            const QString heading = caption_ + QStringLiteral(" \u2013 ") +
                                    date_.toString(QStringLiteral("dd.MM.yyyy"));
            painter.drawText(QRectF(0, 0, page.width(), parts.headingHeight - parts.gap),
                             Qt::AlignLeft | Qt::AlignVCenter, heading);
            // The map laid out in the shape of its room, then scaled to it.
            const FontTextMetrics mapMetrics(MapFont());
            const MapSize natural = NaturalMapSize(reading, mapMetrics);
            const double aspect = layout.map.width() / layout.map.height();
            const double width = std::max(natural.width, natural.height * aspect);
            const MapLayout map = LayoutSystemMap(reading, mapMetrics, width, width / aspect);
            painter.save();
            painter.translate(layout.map.topLeft());
            painter.scale(layout.map.width() / width, layout.map.width() / width);
            PaintSystemMap(painter, map, MapColors::Light());
            painter.restore();
            y = layout.map.bottom() + parts.gap;
        }
        const auto drawRow = [&](int sheetRow) {
            std::array<std::string_view, ColumnCount> cells;
            sheet_.RowTexts(sheetRow, cells);
            const QFont& font = sheetRow == 0 ? fonts.headerFont : fonts.font;
            painter.setFont(font);
            const double height = layout.rowHeights[static_cast<std::size_t>(sheetRow)];
            double x = 0;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const double width = layout.columnWidths[c];
                painter.setPen(QPen(Qt::gray, 0));
                painter.drawRect(QRectF(x, y, width, height));
                if (!cells[c].empty()) {
                    painter.setPen(Qt::black);
                    const QString text = DecodeWindows1252(cells[c]);
                    const QFontMetricsF& m = sheetRow == 0 ? headerMetrics : metrics;
                    const QPointF topLeft(x + fonts.padding, y + fonts.rowSpacing / 2);
                    if (!layout.wraps[c] || FitsOneLine(text, m, width - 2 * fonts.padding)) {
                        painter.drawText(topLeft + QPointF(0, m.ascent()), text);
                    } else {
                        QTextLayout lines(text, font, &device);
                        BreakLines(lines, width - 2 * fonts.padding);
                        lines.draw(&painter, topLeft);
                    }
                }
                x += width;
            }
            y += height;
        };
        drawRow(0);
        for (int r = layout.pages[p].first; r <= layout.pages[p].second; ++r)
            drawRow(r);

        // The system's name on every page, so that loose pages stay apart.
        painter.setFont(parts.footFont);
        painter.setPen(Qt::black);
        const QRectF foot(0, page.height() - parts.footLine, page.width(), parts.footLine);
        const QString count = QStringLiteral("Seite %1 von %2")
                                  .arg(static_cast<std::size_t>(firstPageNumber) + p)
                                  .arg(pageCount);
        const QFontMetricsF footMetrics(parts.footFont, &device);
        const double nameRoom = page.width() - footMetrics.horizontalAdvance(count) - 2 * parts.gap;
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter,
                         footMetrics.elidedText(caption_, Qt::ElideMiddle, nameRoom));
        painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, count);
    }
    return static_cast<int>(layout.pages.size());
}

QPageLayout SystemPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

QString SystemPdfTitle(const QString& caption) {
    return caption;
}

QByteArray SystemPdf(const SystemSheet& sheet, const QString& caption, const QDate& date) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(SystemPageLayout());
        writer.setResolution(300);
        writer.setTitle(SystemPdfTitle(caption));
        writer.setCreator(QStringLiteral("Kelvoran Creator"));
        PaintThenEnd(writer, [&](QPainter& painter) {
            SystemPages(sheet, caption, date).Paint(painter, writer);
        });
    }
    return buffer.data();
}

QFont PrintFont(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // No ligatures: a word copied out of the PDF stays the word ("fi", not "ﬁ").
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace kelvoran
