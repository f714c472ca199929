#pragma once

#include "generator/system_reading.h"
#include "star_look.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {

// The system map as data: where every symbol, label and band goes, computed
// from a reading of the sheet for a given size, before and apart from any
// painting. Plain C++: the widths of texts come from a TextMetrics that the
// painter's font provides, so the layout also runs where there is no display
// (the fuzz target, the command-line export).
//
// A horizontal diagram: the central stars at the left, then one column per
// used orbit, evenly spaced; each orbit's body on the axis, its label below
// it, and under that the rows that belong to the orbit, in the sheet's order
// of parents: the body's stations, then its satellites by distance, each
// followed by its own stations. What does not fit is left out and counted.
//
// Coordinates are logical pixels, x to the right and y downwards. Texts are
// Windows-1252 bytes, as the sheet holds them.

struct MapRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double Right() const { return x + width; }
    double Bottom() const { return y + height; }
    double CentreX() const { return x + width / 2; }
    double CentreY() const { return y + height / 2; }
    bool Contains(double px, double py) const {
        return px >= x && px < Right() && py >= y && py < Bottom();
    }
    bool Intersects(const MapRect& other) const {
        return x < other.Right() && other.x < Right() && y < other.Bottom() && other.y < Bottom();
    }
    friend bool operator==(const MapRect&, const MapRect&) = default;
};

// The widths of texts in the map's font.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // The advance of a Windows-1252 text.
    virtual double Width(std::string_view text) const = 0;
    // The height of one line.
    virtual double Height() const = 0;
};

struct MapSymbol {
    BodyKind kind = BodyKind::EmptyOrbit;
    int row = 0; // the sheet row it stands for
    // Its body in the reading the layout was made from, valid as long as
    // that reading; its cells are the sheet's as long as that is unchanged.
    const Body* body = nullptr;
    MapRect shape; // the symbol itself
    MapRect hit;   // where pointing at it counts: the symbol and its labels
    // Stars: the group and the class letter's place in A..G (0..6), or -1.
    StarGroup starGroup = StarGroup::Other;
    int starClass = -1;
    bool populated = false; // a planet or moon with a population grade above 0
    // Its row has a note: a small mark beside the body. Set by whoever
    // holds the notes, after the layout; the layout knows no notes.
    bool noted = false;
};

enum class LabelRole : std::uint8_t {
    Name,        // a body's name
    StarType,    // a star's type, below or beside its name
    Settlement,  // a populated world's settlement type, beside or below its name
    OrbitNumber, // above each column
    LifeZone,    // over the life zone band
    More,        // "+N weitere" at the foot of a column that was cut
    Note,        // what the map leaves out, or that the sheet is empty
};

struct MapLabel {
    LabelRole role = LabelRole::Name;
    int row = 0;      // the sheet row it names; 0 for labels of no row
    MapRect bounds;   // the text's box: its width is the text's advance
    std::string text; // Windows-1252; shortened in the middle, with "\x85", where needed
    bool shortened = false;
};

// The arc of one orbit around the central stars, where it crosses the axis.
struct MapTrack {
    double x = 0;          // where it crosses the axis
    double radius = 0;     // from the stars' centre
    double halfHeight = 0; // how far it reaches above and below the axis
};

struct MapLayout {
    double width = 0;
    double height = 0;
    double starX = 0; // the centre the orbits circle
    double axisY = 0;
    // The axis runs from the stars' labels to the last column.
    double axisLeft = 0;
    double axisRight = 0;
    std::vector<MapRect> lifeZone; // one band per run of neighbouring life zone orbits
    std::vector<MapRect> columns;  // of the orbits shown, in the reading's order
    std::vector<MapTrack> tracks;  // one per column
    std::vector<MapSymbol> symbols;
    std::vector<MapLabel> labels;
    // What the map leaves out ("Nicht in der Karte: ...") or that the sheet
    // is empty, whole; empty when the map shows every row. It stands in the
    // map as the label of role Note where it finds room clear of every body
    // and label, otherwise only here, for the window to say elsewhere.
    std::string note;
    int shownRows = 0; // rows with a symbol on the map
    int totalRows = 0; // data rows that are not blank
    int shownOrbits = 0;

    int LeftOutRows() const { return totalRows - shownRows; }
    // Whether the note stands in the map.
    bool NoteInMap() const;
    // The row of the symbol whose hit area holds the point; 0 for none.
    int RowAt(double x, double y) const;
    // The symbol of a row, or nullptr where the row has none on the map.
    const MapSymbol* SymbolOfRow(int row) const;
};

struct MapSize {
    double width = 0;
    double height = 0;
};

// Lays the reading out in a map of the given size.
MapLayout LayoutSystemMap(const SystemReading& reading, const TextMetrics& metrics, double width,
                          double height);

// The size at which the map shows everything unshortened, within bounds that
// keep a picture of a huge sheet to a sensible size (which then leaves rows
// out and says so).
MapSize NaturalMapSize(const SystemReading& reading, const TextMetrics& metrics);

// The text shortened in the middle, with "\x85" (the ellipsis), to at most
// `width`; empty when not even the ellipsis fits.
std::string ShortenMiddle(std::string_view text, double width, const TextMetrics& metrics);

// A count with German thousands separators: 100000 gives "100.000".
std::string GermanCount(int count);

} // namespace kelvoran
