#pragma once

#include "generator/sector.h"
#include "generator/system_summary.h"
#include "map_layout.h"
#include "star_look.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {

// The sector's hex map as data: where each hex goes and what each occupied
// hex shows, apart from any painting (render/ paints it). Hexes are
// flat-topped, in columns; odd columns (counted from 1) stand half a hex
// higher than even ones, so 0201 sits half a hex below 0101. Coordinates are
// logical pixels at zoom 1, x to the right and y downwards; a window scales
// the painter for its zoom.

// The distance from a hex's centre to its corners at zoom 1: a subsector
// (8 x 10) then fills most of a 1920 x 1080 screen's height with room for
// the window's bars, and a hex holds its number, name and marks readably.
inline constexpr double SectorHexSize = 48;
// The room around the hexes.
inline constexpr double SectorMapMargin = 12;

struct MapPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

// Columns and rows of hexes, both inclusive: every hex of the columns
// firstColumn..lastColumn in the rows firstRow..lastRow.
struct HexRange {
    int firstColumn = 1;
    int lastColumn = 0;
    int firstRow = 1;
    int lastRow = 0;

    bool Empty() const { return firstColumn > lastColumn || firstRow > lastRow; }
    bool Contains(HexCoord hex) const {
        return hex.column >= firstColumn && hex.column <= lastColumn && hex.row >= firstRow &&
               hex.row <= lastRow;
    }
    friend bool operator==(const HexRange&, const HexRange&) = default;
};

class SectorLayout {
public:
    SectorLayout(int columns, int rows, double hexSize = SectorHexSize,
                 double margin = SectorMapMargin);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // Centre to corner; a hex is twice this wide and sqrt(3) times this high.
    double HexSize() const { return size_; }
    double HexWidth() const { return 2 * size_; }
    double HexHeight() const { return height_; }
    double Margin() const { return margin_; }

    // The whole map with its margin, in whole units: a picture at a whole
    // scale is that many times as large (the margin at the right and the
    // foot may be a fraction wider).
    double Width() const;
    double Height() const;

    MapPoint Centre(HexCoord hex) const;
    // Clockwise on the screen from the right corner: right, lower right,
    // lower left, left, upper left, upper right.
    std::array<MapPoint, 6> Corners(HexCoord hex) const;
    // The box round a hex.
    MapRect Bounds(HexCoord hex) const;

    // The hex of the sector whose hexagon holds the point, its edges and
    // corners included (a point that two or three hexes share goes to one of
    // them); none in the margin, in the notches along the map's edge and
    // anywhere outside.
    std::optional<HexCoord> HexAt(double x, double y) const;
    // The hexes whose boxes overlap the rectangle, clipped to the sector:
    // what a painter of that rectangle has to draw. Empty when none does.
    HexRange HexesIn(const MapRect& rect) const;
    // Every hex of the sector.
    HexRange AllHexes() const { return {1, columns_, 1, rows_}; }

private:
    int columns_;
    int rows_;
    double size_;
    double height_;
    double margin_;
};

// What the map shows of one occupied hex.
struct SectorMapHex {
    HexCoord hex;
    std::string number; // "0304"
    std::string name;   // UTF-8, as the sector holds it
    // The star mark: shown when the system has a star, in the look of its
    // first central star.
    bool hasStar = false;
    StarLook star;
    int population = 0; // the highest population grade; 0: none populated
    bool stations = false;
    // The game master's marks: the system or one of its rows has a note, or
    // the whole system is only for the game master. A players' map has
    // neither: its hidden systems are not on it at all.
    bool noted = false;
    bool hidden = false;
    friend bool operator==(const SectorMapHex&, const SectorMapHex&) = default;
};

// A route as drawn: between two hexes' centres, in its kind's colour.
struct SectorMapRoute {
    HexCoord from;
    HexCoord to;
    int kind = 0;
    std::uint32_t colour = 0; // 0xAARRGGBB
    friend bool operator==(const SectorMapRoute&, const SectorMapRoute&) = default;
};

// Everything the painter shows of a sector besides the grid itself.
struct SectorMapData {
    int columns = SectorDefaultWidth;
    int rows = SectorDefaultHeight;
    std::vector<SectorMapHex> hexes;    // in hex order, one per hex at most
    std::vector<SectorMapRoute> routes; // of the shown kinds only

    // The occupied hex, or null for an empty one.
    const SectorMapHex* At(HexCoord hex) const;
    // Puts a hex's data in its place, replacing what the hex showed.
    void Put(SectorMapHex hex);
    // Makes a hex empty.
    void Remove(HexCoord hex);
};

// One occupied hex as a window knows it: its name and its system's summary.
struct SectorHexSource {
    HexCoord hex;
    std::string_view name;
    const SystemSummary* summary = nullptr;
};

SectorMapHex SectorMapHexOf(HexCoord hex, std::string_view name, const SystemSummary& summary);
// The routes as drawn: those of hidden kinds, of kinds that are not in the
// list and with an end outside the sector left out.
std::vector<SectorMapRoute> SectorMapRoutesOf(int columns, int rows,
                                              std::span<const RouteKind> kinds,
                                              std::span<const Route> routes);
SectorMapData SectorMapDataOf(int columns, int rows, std::span<const SectorHexSource> hexes,
                              std::span<const RouteKind> kinds, std::span<const Route> routes);
// From a sector's own systems, each summarised.
SectorMapData SectorMapDataOf(const Sector& sector);

// "#rrggbb" as 0xAARRGGBB, opaque; a grey for any other text.
std::uint32_t RouteColour(std::string_view colour);

} // namespace kelvoran
