#include "sector_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kelvoran {

namespace {

constexpr double Sqrt3 = std::numbers::sqrt3;

// Axial coordinates from 0, with the cube rounding that finds the hex whose
// centre is nearest a point: exactly the hex whose hexagon holds it.
struct Axial {
    int q = 0;
    int r = 0;
};

Axial RoundAxial(double q, double r) {
    const double s = -q - r;
    double rq = std::round(q);
    double rr = std::round(r);
    const double rs = std::round(s);
    const double dq = std::abs(rq - q);
    const double dr = std::abs(rr - r);
    const double ds = std::abs(rs - s);
    if (dq > dr && dq > ds)
        rq = -rr - rs;
    else if (dr > ds)
        rr = -rq - rs;
    return {static_cast<int>(rq), static_cast<int>(rr)};
}

// Odd columns counted from 1 are even ones counted from 0, and they stand
// higher: the offset of the columns counted from 0 whose odd ones are lower.
HexCoord HexOfAxial(Axial a) {
    return {a.q + 1, a.r + (a.q - (a.q & 1)) / 2 + 1};
}

constexpr std::array<Axial, 6> Neighbours = {{{1, 0}, {1, -1}, {0, -1}, {-1, 0}, {-1, 1}, {0, 1}}};

// Hex order; HexCoord orders with < alone.
constexpr auto HexOrder = [](HexCoord a, HexCoord b) { return a < b; };

int FloorToInt(double v) {
    return static_cast<int>(std::floor(v));
}

int CeilToInt(double v) {
    return static_cast<int>(std::ceil(v));
}

// Far beyond any sector, so that the conversions below stay in range of int
// for rectangles as large or as far out as a caller likes.
double Clamped(double v) {
    return std::clamp(v, -1e6, 1e6);
}

} // namespace

SectorLayout::SectorLayout(int columns, int rows, double hexSize, double margin)
    : columns_(std::max(0, columns)), rows_(std::max(0, rows)), size_(hexSize),
      height_(Sqrt3 * hexSize), margin_(margin) {}

double SectorLayout::Width() const {
    if (columns_ == 0)
        return std::ceil(2 * margin_);
    return std::ceil(2 * margin_ + 2 * size_ + (columns_ - 1) * 1.5 * size_);
}

double SectorLayout::Height() const {
    if (rows_ == 0 || columns_ == 0)
        return std::ceil(2 * margin_);
    // The lowered columns reach half a hex further down.
    return std::ceil(2 * margin_ + rows_ * height_ + (columns_ > 1 ? height_ / 2 : 0));
}

MapPoint SectorLayout::Centre(HexCoord hex) const {
    const double lowered = hex.column % 2 == 0 ? height_ / 2 : 0;
    return {margin_ + size_ + (hex.column - 1) * 1.5 * size_,
            margin_ + height_ / 2 + (hex.row - 1) * height_ + lowered};
}

std::array<MapPoint, 6> SectorLayout::Corners(HexCoord hex) const {
    const MapPoint c = Centre(hex);
    const double half = height_ / 2;
    return {{{c.x + size_, c.y},
             {c.x + size_ / 2, c.y + half},
             {c.x - size_ / 2, c.y + half},
             {c.x - size_, c.y},
             {c.x - size_ / 2, c.y - half},
             {c.x + size_ / 2, c.y - half}}};
}

MapRect SectorLayout::Bounds(HexCoord hex) const {
    const MapPoint c = Centre(hex);
    return {c.x - size_, c.y - height_ / 2, 2 * size_, height_};
}

std::optional<HexCoord> SectorLayout::HexAt(double x, double y) const {
    if (size_ <= 0 || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    // From the centre of 0101, in hexes.
    const double px = Clamped(x - margin_ - size_);
    const double py = Clamped(y - margin_ - height_ / 2);
    const Axial nearest = RoundAxial(2.0 / 3 * px / size_, (-px / 3 + Sqrt3 / 3 * py) / size_);
    const HexCoord hex = HexOfAxial(nearest);
    if (HexInSector(hex, columns_, rows_))
        return hex;
    // On the map's rim a point on a hex's edge or corner may round to the
    // hex outside: it still belongs to the one inside.
    const double tolerance = size_ * 1e-9;
    for (const Axial step : Neighbours) {
        const HexCoord next = HexOfAxial({nearest.q + step.q, nearest.r + step.r});
        if (!HexInSector(next, columns_, rows_))
            continue;
        const MapPoint c = Centre(next);
        const double dx = std::abs(x - c.x);
        const double dy = std::abs(y - c.y);
        if (dy <= height_ / 2 + tolerance && Sqrt3 * dx + dy <= Sqrt3 * size_ + tolerance)
            return next;
    }
    return std::nullopt;
}

HexRange SectorLayout::HexesIn(const MapRect& rect) const {
    HexRange range;
    if (size_ <= 0 || columns_ == 0 || rows_ == 0 || !(rect.width > 0) || !(rect.height > 0))
        return range;
    const double step = 1.5 * size_;
    // Column c spans margin + (c - 1) * step to that plus twice the size.
    range.firstColumn = std::max(1, FloorToInt(Clamped((rect.x - margin_ - 2 * size_) / step)) + 2);
    range.lastColumn = std::min(columns_, CeilToInt(Clamped((rect.Right() - margin_) / step)));
    if (range.firstColumn > range.lastColumn)
        return range;
    // Row r of a column spans margin + (r - 1) * height to that plus a
    // height, half a height lower in even columns.
    const auto rowsOf = [&](int column) {
        const double offset = column % 2 == 0 ? height_ / 2 : 0;
        return std::pair{
            std::max(1, FloorToInt(Clamped((rect.y - margin_ - height_ - offset) / height_)) + 2),
            std::min(rows_, CeilToInt(Clamped((rect.Bottom() - margin_ - offset) / height_)))};
    };
    const auto none = [&](int column) {
        const auto [first, last] = rowsOf(column);
        return first > last;
    };
    // A column at either end whose hexes end above or start below the
    // rectangle (the notches along the map's rim) holds none of them.
    while (range.firstColumn <= range.lastColumn && none(range.firstColumn))
        ++range.firstColumn;
    while (range.firstColumn <= range.lastColumn && none(range.lastColumn))
        --range.lastColumn;
    if (range.firstColumn > range.lastColumn)
        return range;
    const auto [firstA, lastA] = rowsOf(range.firstColumn);
    range.firstRow = firstA;
    range.lastRow = lastA;
    if (range.firstColumn < range.lastColumn) {
        const auto [firstB, lastB] = rowsOf(range.firstColumn + 1);
        range.firstRow = std::min(range.firstRow, firstB);
        range.lastRow = std::max(range.lastRow, lastB);
    }
    return range;
}

const SectorMapHex* SectorMapData::At(HexCoord hex) const {
    const auto at = std::ranges::lower_bound(hexes, hex, HexOrder, &SectorMapHex::hex);
    return at != hexes.end() && at->hex == hex ? &*at : nullptr;
}

void SectorMapData::Put(SectorMapHex hex) {
    const auto at = std::ranges::lower_bound(hexes, hex.hex, HexOrder, &SectorMapHex::hex);
    if (at != hexes.end() && at->hex == hex.hex)
        *at = std::move(hex);
    else
        hexes.insert(at, std::move(hex));
}

void SectorMapData::Remove(HexCoord hex) {
    const auto at = std::ranges::lower_bound(hexes, hex, HexOrder, &SectorMapHex::hex);
    if (at != hexes.end() && at->hex == hex)
        hexes.erase(at);
}

SectorMapHex SectorMapHexOf(HexCoord hex, std::string_view name, const SystemSummary& summary) {
    SectorMapHex data;
    data.hex = hex;
    data.number = HexNumber(hex);
    data.name = std::string(name);
    data.hasStar = summary.stars > 0;
    if (summary.centralStarType)
        data.star = LookOfStarType(*summary.centralStarType);
    data.population = std::max(0, summary.highestPopulation);
    data.stations = summary.stations > 0;
    return data;
}

std::vector<SectorMapRoute> SectorMapRoutesOf(int columns, int rows,
                                              std::span<const RouteKind> kinds,
                                              std::span<const Route> routes) {
    std::vector<SectorMapRoute> drawn;
    for (const Route& route : routes) {
        if (route.kind < 0 || route.kind >= static_cast<int>(kinds.size()))
            continue;
        const RouteKind& kind = kinds[static_cast<std::size_t>(route.kind)];
        if (!kind.shown || !HexInSector(route.from, columns, rows) ||
            !HexInSector(route.to, columns, rows))
            continue;
        drawn.push_back({route.from, route.to, route.kind, RouteColour(kind.colour)});
    }
    return drawn;
}

SectorMapData SectorMapDataOf(int columns, int rows, std::span<const SectorHexSource> hexes,
                              std::span<const RouteKind> kinds, std::span<const Route> routes) {
    SectorMapData data;
    data.columns = columns;
    data.rows = rows;
    data.hexes.reserve(hexes.size());
    for (const SectorHexSource& source : hexes) {
        if (!HexInSector(source.hex, columns, rows))
            continue;
        const SystemSummary none;
        data.hexes.push_back(
            SectorMapHexOf(source.hex, source.name, source.summary ? *source.summary : none));
    }
    std::ranges::stable_sort(data.hexes, HexOrder, &SectorMapHex::hex);
    // One hex, one system: the first given of a hex stays.
    const auto [first, last] = std::ranges::unique(
        data.hexes, [](const SectorMapHex& a, const SectorMapHex& b) { return a.hex == b.hex; });
    data.hexes.erase(first, last);
    data.routes = SectorMapRoutesOf(columns, rows, kinds, routes);
    return data;
}

SectorMapData SectorMapDataOf(const Sector& sector) {
    std::vector<SystemSummary> summaries;
    summaries.reserve(sector.systems.size());
    std::vector<SectorHexSource> sources;
    sources.reserve(sector.systems.size());
    for (const SectorSystem& system : sector.systems)
        summaries.push_back(SummarizeSystem(system.sheet));
    for (std::size_t i = 0; i < sector.systems.size(); ++i)
        sources.push_back({sector.systems[i].hex, sector.systems[i].name, &summaries[i]});
    return SectorMapDataOf(sector.width, sector.height, sources, sector.routeKinds, sector.routes);
}

std::uint32_t RouteColour(std::string_view colour) {
    constexpr std::uint32_t Grey = 0xff808080;
    if (colour.size() != 7 || colour[0] != '#')
        return Grey;
    std::uint32_t rgb = 0;
    for (const char c : colour.substr(1)) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return Grey;
        rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
    }
    return 0xff000000 | rgb;
}

} // namespace kelvoran
