#pragma once

#include "generator/system_sheet.h"

#include <QDate>
#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <array>
#include <utility>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace kelvoran {

// Where everything goes on the pages of one system, in the device's units,
// the printable area's top left corner at 0,0.
struct PagesLayout {
    // The table's font size. Never below 7 pt: a cell too long for its
    // column's share of the page wraps onto more lines instead.
    double tablePoints = 0;
    // All 16 columns, together as wide as the page.
    std::array<double, ColumnCount> columnWidths{};
    // The columns narrower than their widest text, whose long cells wrap.
    std::array<bool, ColumnCount> wraps{};
    // The height of each sheet row: the header row 0, then the data rows.
    std::vector<double> rowHeights;
    // The system map on the first page, as wide as the page.
    QRectF map;
    // The first and last data row of each page.
    std::vector<std::pair<int, int>> pages;
};

// A system on paper: a heading with the system's caption and the date, the
// system map across the page, then the whole sheet with all 16 columns
// across the page (a long cell wraps within its column, never cut), the
// header row on every page, and the caption with "Seite N von M" at the
// foot of every page. Laid out once for the device it is painted on, so
// preview, printer and PDF give the same pages.
class SystemPages {
public:
    SystemPages(const SystemSheet& sheet, const QString& caption, const QDate& date);

    // The layout on the device's printable area.
    PagesLayout Layout(QPagedPaintDevice& device) const;

    // Paints every page onto the device, which the painter is open on;
    // returns the number of pages. The footers count from `firstPageNumber`
    // of `totalPages` (0: this printout's own pages), so that the pages
    // inside a longer booklet give the booklet's numbers.
    int Paint(QPainter& painter, QPagedPaintDevice& device, int firstPageNumber = 1,
              int totalPages = 0) const;

private:
    const SystemSheet& sheet_;
    QString caption_;
    QDate date_;
};

// The pages' size and margins: A4 landscape, 12 mm each side. The printer
// gets them as well as the PDF, so both give the same pages.
QPageLayout SystemPageLayout();

// The title a PDF of the pages carries, whichever way it is made.
QString SystemPdfTitle(const QString& caption);

// The pages as a PDF, A4 landscape: what Exportieren and kelvoran-export write.
QByteArray SystemPdf(const SystemSheet& sheet, const QString& caption, const QDate& date);

// The face of everything printed, at a size in points: the system's pages
// and the Sektorheft around them look alike.
QFont PrintFont(double points, bool bold);

} // namespace kelvoran
