#pragma once

#include "generator/system_sheet.h"

#include <QDate>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace kelvoran {

// A system on paper: a heading with the system's caption and the date, the
// system map, then the whole sheet with all 16 columns across the page (in
// a smaller font where they would not fit, never cut), the header row on
// every page, and "Seite N von M" at the foot. Laid out once for the device
// it is painted on, so preview, printer and PDF give the same pages.
class SystemPages {
public:
    SystemPages(const SystemSheet& sheet, const QString& caption, const QDate& date);

    // Paints every page onto the device, which the painter is open on;
    // returns the number of pages.
    int Paint(QPainter& painter, QPagedPaintDevice& device) const;

private:
    const SystemSheet& sheet_;
    QString caption_;
    QDate date_;
};

// The pages as a PDF, A4 landscape: what Exportieren and kelvoran-export write.
QByteArray SystemPdf(const SystemSheet& sheet, const QString& caption, const QDate& date);

} // namespace kelvoran
