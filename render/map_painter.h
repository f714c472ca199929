#pragma once

#include "map/map_layout.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class QPainter;
class QPalette;

namespace kelvoran {

// The map's font: a narrow sans-serif face at a size set in pixels, so that
// a picture has the same layout on every device.
QFont MapFont();

// A Windows-1252 text of the map as it is drawn and measured: the control
// characters but tab and line breaks are left out, as they have no glyph
// and no place in an XML document (an SVG with one does not parse).
QString MapText(std::string_view text);

// A text without what has no glyph and no place in an XML document: control
// characters but tab and line breaks, lone surrogates, U+FFFE and U+FFFF.
QString XmlSafeText(QStringView text);

// The widths of texts in a font, for the layout. Needs a QGuiApplication.
// Keeps the widths it measured: a map's names come again at every layout.
class FontTextMetrics final : public TextMetrics {
public:
    // Past this many texts the kept widths are dropped and gathered anew.
    static constexpr std::size_t MaxKeptWidths = 4096;

    explicit FontTextMetrics(const QFont& font);
    double Width(std::string_view text) const override;
    double Height() const override { return height_; }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    QFontMetricsF metrics_;
    double height_;
    mutable std::unordered_map<std::string, double, TextHash, std::equal_to<>> widths_;
};

// The map's colours for a background: the symbols keep their hues, lines,
// texts and the bands follow the background, so that the map reads on a
// light and on a dark palette alike.
struct MapColors {
    QColor background;
    QColor text;
    QColor faint;     // axis, orbits, empty orbits, orbit numbers
    QColor highlight; // the body of the grid's current row
    QColor lifeZone;  // the band; its caption in lifeZoneText
    QColor lifeZoneText;
    QColor populated; // the mark round a populated world and its settlement type

    static MapColors ForPalette(const QPalette& palette);
    // For pictures saved to files: a white background.
    static MapColors Light();
};

// The mark of a row with a note, in the grid and beside its body on the map.
QColor NoteMarkColor();
// Where the map marks a body whose row has a note: a small square at the
// top right of its symbol.
QRectF NoteMarkBounds(const MapSymbol& symbol);

// Paints a layout as it is: every position comes from the layout.
// `highlightedRow` (a sheet row, 0 for none) is marked where it has a symbol.
void PaintSystemMap(QPainter& painter, const MapLayout& layout, const MapColors& colors,
                    int highlightedRow = 0);
// Where PaintSystemMap marks `highlightedRow`, in whole pixels with room for
// the antialiased edges; empty where the row has no symbol. Moving the mark
// repaints only this much of the map.
QRect HighlightBounds(const MapLayout& layout, int highlightedRow);

// Paints on `device` and ends the painting. What painting or ending throws
// (running out of memory, mostly) is thrown once the painter has ended: a
// painter that ends in its destructor while a failure passes through, and
// fails again, would end the program.
void PaintThenEnd(QPaintDevice& device, const std::function<void(QPainter&)>& paint);

} // namespace kelvoran
