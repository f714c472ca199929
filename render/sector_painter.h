#pragma once

#include "map/sector_layout.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>
#include <string_view>

class QPainter;
class QPalette;

namespace kelvoran {

// The sector's hex map painted from its layout and data: the same painting
// in the window, in the pictures and on paper.

// The map's colours for a background, as the system map has them: lines and
// texts follow the background, the marks keep their hues.
struct SectorMapColors {
    QColor background;
    QColor grid;      // the hexes' outlines
    QColor occupied;  // the ground of a hex that holds a system
    QColor text;      // names
    QColor faint;     // hex numbers
    QColor populated; // the highest population grade
    QColor station;   // the station mark
    QColor highlight; // the selected hex
    QColor hover;     // the hex under the pointer
    QColor secret;    // the outline of a system only the game master sees

    static SectorMapColors ForPalette(const QPalette& palette);
    // For pictures saved to files and for paper: a white background.
    static SectorMapColors Light();
};

// The map's font at a size in pixels, of the same narrow face as the system
// map's.
QFont SectorMapFont(int pixelSize);

// A name of the sector (UTF-8) as the map draws it: what has no glyph and no
// place in an XML document left out, line breaks and tabs as blanks.
QString SectorText(std::string_view utf8);

// Below this many pixels from a hex's centre to its corner on the device
// texts would be too small to read: the map shows only the marks.
inline constexpr double SectorTextsFromPixels = 26;

// Paints the hexes that the exposed rectangle (in the layout's coordinates,
// before the painter's transform) touches: the grid, each occupied hex's
// number, name (shortened to fit, with "…"), star mark, highest population
// grade and station mark, the routes between the hexes' centres, the hover
// and the selected hex marked. The game master's marks where the data has
// them: a dashed outline inside a hidden system's hex, a small square in
// NoteMarkColor() on a hex whose system has notes. Zoom is the painter's transform; at a scale
// where hexes are small the texts are left out (SectorTextsFromPixels).
void PaintSectorMap(QPainter& painter, const SectorLayout& layout, const SectorMapData& data,
                    const SectorMapColors& colors, const QRectF& exposed,
                    std::optional<HexCoord> selected = std::nullopt,
                    std::optional<HexCoord> hovered = std::nullopt);

// What a hex's marking as selected or hovered covers, in the layout's
// coordinates, with room for the mark's pen: moving the selection or the
// hover repaints only these rectangles (scaled by the zoom).
QRectF SectorHexBounds(const SectorLayout& layout, HexCoord hex);

} // namespace kelvoran
