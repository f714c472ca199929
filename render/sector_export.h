#pragma once

#include "generator/sector.h"

#include <QByteArray>
#include <QDate>
#include <QPageLayout>
#include <QString>

#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace kelvoran {

// A sector on file and on paper: its hex map as a picture, and the
// "Sektorheft", the map, a table of contents and every system's printed
// pages. Needs a QGuiApplication for the fonts. Neither shows the game
// master's marks (a system's notes, a hidden system): they are the
// window's, as on the system map, whose pictures have none either; a
// picture for the players is made from a sector without its hidden systems.

// The whole map in the light colours as a PNG file's bytes, `scale` times
// the size of zoom 1 (clamped to 0.1..8).
QByteArray SectorPng(const Sector& sector, double scale);
// The whole map as an SVG document (UTF-8), at the size of zoom 1; its
// title is the sector's name.
QByteArray SectorSvg(const Sector& sector);

// One system of the Sektorheft.
struct SectorBookEntry {
    HexCoord hex;
    QString heading;   // "0304 Name": over its pages and in the contents
    int firstPage = 0; // counted from 1 in the whole Sektorheft
    int pageCount = 0;
};

// Where everything goes in the Sektorheft on one device: the map alone on
// page 1, the contents from page 2, then the systems in hex order, each
// from a new page.
struct SectorBookLayout {
    int contentsFirstPage = 2;
    int contentsPages = 1;
    int contentsRowsPerPage = 0;
    std::vector<SectorBookEntry> entries; // in hex order
    int pageCount = 0;
};

// The pages' size and margins: those of a system's printout, A4 landscape.
// The device is set up with them before laying out or painting.
QPageLayout SectorBookPageLayout();
QString SectorBookTitle(const Sector& sector);

SectorBookLayout LayoutSectorBook(const Sector& sector, QPagedPaintDevice& device);
// Paints every page onto the device the painter is open on (the PDF, the
// print preview and the printer alike); returns the number of pages.
int PaintSectorBook(QPainter& painter, QPagedPaintDevice& device, const Sector& sector,
                    const QDate& date);
// The Sektorheft as a PDF file's bytes.
QByteArray SectorBookPdf(const Sector& sector, const QDate& date);

} // namespace kelvoran
