#include "map_layout.h"

#include "generator/star_types.h"
#include "star_look.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace kelvoran {

namespace {

constexpr double Margin = 8;
constexpr double Gap = 4;
// Satellites' stations stand indented below their satellite.
constexpr double ListIndent = 6;
// The box a symbol of a column's list sits in: as wide as the largest moon,
// with a little room before it and before its name.
constexpr double ListSymbolBox = 12;
constexpr double ListBefore = 2;
constexpr double ListAfter = 1;
// Narrower columns would leave no room for a name: orbits past what fits at
// this width are left out.
constexpr double MinColumnWidth = 44;
constexpr double MaxNaturalColumnWidth = 200;
// The stars' names give way before the orbits do.
constexpr double StarRegionShare = 0.3;
// The axis is at least as high as the largest gas giant.
constexpr double MinSlot = 28;
constexpr double MinNaturalWidth = 640;
constexpr double MinNaturalHeight = 200;
// A picture twice this size still fits in 128 MiB.
constexpr double MaxNaturalWidth = 4000;
constexpr double MaxNaturalHeight = 2000;

constexpr std::string_view Ellipsis = "\x85";
// A text as wide as its room fits, also where adding up the room's edges
// rounds it a little narrower.
constexpr double FitTolerance = 1e-6;

// Stars grow with the orbits their group gives a system: the table's orbit
// count modifier is -12 for SL and NS, 0 for WZ and Ha, 4 for Gi, 8 for Su.
// The size is that of the star with its rays.
double StarDiameter(StarGroup group) {
    switch (group) {
    case StarGroup::SL:
    case StarGroup::NS:
        return 18;
    case StarGroup::WZ:
    case StarGroup::Ha:
    case StarGroup::Other:
        return 30;
    case StarGroup::Gi:
        return 38;
    case StarGroup::Su:
        return 46;
    }
    return 30;
}

double ClampedSize(const std::optional<int>& size) {
    return static_cast<double>(std::clamp(size.value_or(0), 0, 10));
}

// The width and height of a body's symbol.
MapSize SymbolSize(const Body& body) {
    switch (body.kind) {
    case BodyKind::CentralStar:
    case BodyKind::OrbitingStar: {
        const double d = StarDiameter(LookOfStar(body.Size()).group);
        return {d, d};
    }
    case BodyKind::GasGiant: {
        // kG < mG < gG, and the smallest larger than the largest planet.
        const double d = 16 + 4 * std::max(1, GasGiantRank(body.Size()));
        return {d, d};
    }
    case BodyKind::Planet: {
        const double d = body.size ? 6 + 1.2 * ClampedSize(body.size) : 10;
        return {d, d};
    }
    case BodyKind::AsteroidBelt:
        return {12, 26};
    case BodyKind::EmptyOrbit:
        return {10, 10};
    case BodyKind::ClearedOrbit:
        return {12, 12};
    case BodyKind::Moon: {
        const double d = body.size ? 3 + 0.9 * ClampedSize(body.size) : 6;
        return {d, d};
    }
    case BodyKind::Ring:
        return {12, 5};
    case BodyKind::Station:
        return {6, 6};
    }
    return {10, 10};
}

MapRect Centred(double cx, double cy, MapSize size) {
    return {cx - size.width / 2, cy - size.height / 2, size.width, size.height};
}

// A line of text that goes with a body: its name, and for stars the type,
// for populated worlds the settlement type.
struct Line {
    LabelRole role;
    std::string_view text;
};

// A body's lines, at most three, kept in place: a layout asks for them
// several times for every body it places.
class Lines {
public:
    void Add(LabelRole role, std::string_view text) { lines_[size_++] = {role, text}; }
    std::size_t size() const { return size_; }
    const Line& operator[](std::size_t i) const { return lines_[i]; }
    const Line* begin() const { return lines_.data(); }
    const Line* end() const { return lines_.data() + size_; }

private:
    std::array<Line, 3> lines_{};
    std::size_t size_ = 0;
};

Lines LinesOf(const Body& body) {
    Lines lines;
    if (!body.Name().empty())
        lines.Add(LabelRole::Name, body.Name());
    const bool star = body.kind == BodyKind::CentralStar || body.kind == BodyKind::OrbitingStar;
    if (star && !body.Size().empty())
        lines.Add(LabelRole::StarType, body.Size());
    if (body.IsPopulatedWorld() && !body.Settlement().empty())
        lines.Add(LabelRole::Settlement, body.Settlement());
    return lines;
}

// The rows under an orbit's body, top to bottom.
struct ListItem {
    const Body* body;
    int indent;
};

// The rows under an orbit's body, top to bottom, into `items`, with `order`
// the room to sort its satellites in. The caller keeps both from body to body:
// a layout lists every orbit's rows, some twice.
void ListOf(const Body& body, std::vector<ListItem>& items, std::vector<const Body*>& order) {
    items.clear();
    order.clear();
    for (const Body& station : body.stations)
        items.push_back({&station, 0});
    for (const Body& satellite : body.satellites)
        order.push_back(&satellite);
    // Nearest first; satellites without a distance keep their row order
    // after the others. A rolled system lists them so already, and a stable
    // sort sets aside a buffer even then.
    const auto nearer = [](const Body* a, const Body* b) {
        if (a->distance && b->distance)
            return *a->distance < *b->distance;
        return a->distance.has_value() && !b->distance.has_value();
    };
    if (!std::is_sorted(order.begin(), order.end(), nearer))
        std::stable_sort(order.begin(), order.end(), nearer);
    for (const Body* satellite : order) {
        items.push_back({satellite, 0});
        for (const Body& station : satellite->stations)
            items.push_back({&station, 1});
    }
}

// A list row's width: its margins and indent, the symbol box, the name and
// the settlement type.
double ListRowWidth(const ListItem& item, const TextMetrics& metrics) {
    double width = ListBefore + item.indent * ListIndent + ListSymbolBox + ListBefore + ListAfter;
    const Lines lines = LinesOf(*item.body);
    for (std::size_t i = 0; i < lines.size(); ++i)
        width += metrics.Width(lines[i].text) + (i > 0 ? Gap : 0);
    return width;
}

int NonBlankRows(const SystemReading& reading) {
    const auto blank =
        std::ranges::count(reading.otherRows, UnplacedReason::Blank, &OtherRow::reason);
    return reading.dataRows - static_cast<int>(blank);
}

// The vertical bands of the map, from the top.
struct Bands {
    double lineHeight = 0;
    double rowHeight = 0;
    double lifeZoneY = 0;
    double numberY = 0;
    double slotTop = 0;
    double slot = 0;
    double labelsY = 0;
    double listTop = 0;
};

// A compact map has no line for the orbits' numbers and the life zone's
// caption: a map too low for them keeps its bodies and names.
Bands BandsFor(const TextMetrics& metrics, bool lifeZone, double slot, int labelLines,
               bool compact = false) {
    Bands b;
    b.lineHeight = metrics.Height();
    b.rowHeight = std::max(b.lineHeight, ListSymbolBox) + 2;
    double y = Margin;
    b.lifeZoneY = y;
    if (lifeZone && !compact)
        y += b.lineHeight;
    b.numberY = y;
    if (!compact)
        y += b.lineHeight + Gap;
    b.slotTop = y;
    b.slot = slot;
    y += slot + Gap;
    b.labelsY = y;
    y += labelLines * b.lineHeight + (labelLines > 0 ? Gap : 0);
    b.listTop = y;
    return b;
}

double StarEntryHeight(const Body& star, double lineHeight) {
    return std::max(SymbolSize(star).height, 2 * lineHeight);
}

// The central stars' part at the left: where the stars stand and how wide
// their names may be.
struct StarRegion {
    double starX = Margin;
    double labelX = Margin;
    double labelWidth = 0;
    double right = Margin;
    double stackHeight = 0;
};

StarRegion StarRegionFor(const SystemReading& reading, const TextMetrics& metrics,
                         double widthCap) {
    StarRegion region;
    if (reading.centralStars.empty())
        return region;
    double diameter = 0;
    double labels = 0;
    for (const Body& star : reading.centralStars) {
        diameter = std::max(diameter, SymbolSize(star).width);
        for (const Line& line : LinesOf(star))
            labels = std::max(labels, metrics.Width(line.text));
        region.stackHeight += StarEntryHeight(star, metrics.Height());
    }
    region.stackHeight += Gap * static_cast<double>(reading.centralStars.size() - 1);
    region.starX = Margin + diameter / 2;
    region.labelX = Margin + diameter + Gap;
    region.labelWidth = std::clamp(widthCap - region.labelX - 2 * Margin, 0.0, labels);
    region.right = region.labelX + region.labelWidth + 2 * Margin;
    return region;
}

class Builder {
public:
    Builder(const SystemReading& reading, const TextMetrics& metrics, double width, double height)
        : reading_(reading), metrics_(metrics) {
        layout_.width = width;
        layout_.height = height;
        layout_.totalRows = NonBlankRows(reading);
    }

    MapLayout Build(bool reserveNote) {
        const StarRegion region =
            StarRegionFor(reading_, metrics_, layout_.width * StarRegionShare);
        layout_.starX = region.starX;

        const auto orbits = static_cast<int>(reading_.orbits.size());
        const double room = std::max(0.0, layout_.width - region.right - Margin);
        int shown = orbits;
        double column = orbits > 0 ? room / orbits : 0;
        if (orbits > 0 && column < MinColumnWidth) {
            shown = static_cast<int>(std::floor(room / MinColumnWidth));
            column = shown > 0 ? room / shown : 0;
        }
        layout_.shownOrbits = shown;

        bool lifeZone = false;
        double slot = MinSlot;
        int labelLines = 0;
        for (int i = 0; i < shown; ++i) {
            const Orbit& orbit = reading_.orbits[static_cast<std::size_t>(i)];
            lifeZone = lifeZone || orbit.inLifeZone;
            slot = std::max(slot, SymbolSize(orbit.body).height);
            labelLines = std::max(labelLines, static_cast<int>(LinesOf(orbit.body).size()));
        }
        Bands bands = BandsFor(metrics_, lifeZone, slot, labelLines);
        compact_ = bands.labelsY + bands.lineHeight > layout_.height;
        if (compact_)
            bands = BandsFor(metrics_, lifeZone, slot, labelLines, true);
        layout_.axisY = bands.slotTop + slot / 2;
        const double listLimit =
            layout_.height - Margin - (reserveNote ? bands.lineHeight + Gap : 0);

        // Room for what the map can show, up to a screenful: grown symbol by
        // symbol, the vectors would cost more than placing the symbols.
        std::size_t symbols = reading_.centralStars.size();
        std::size_t longest = 0;
        std::size_t satellites = 0;
        for (int i = 0; i < shown; ++i) {
            const Body& body = reading_.orbits[static_cast<std::size_t>(i)].body;
            std::size_t items = body.stations.size();
            for (const Body& satellite : body.satellites)
                items += 1 + satellite.stations.size();
            symbols += 1 + items;
            longest = std::max(longest, items);
            satellites = std::max(satellites, body.satellites.size());
        }
        items_.reserve(longest);
        order_.reserve(satellites);
        symbols = std::min<std::size_t>(symbols, 256);
        const auto columns = static_cast<std::size_t>(shown);
        layout_.columns.reserve(columns);
        layout_.tracks.reserve(columns);
        layout_.symbols.reserve(symbols);
        // Most symbols have a name, stars and populated worlds a second line;
        // a column has its number, maybe "+N weitere" and a life zone.
        layout_.labels.reserve(2 * symbols + 3 * columns + 1);

        const auto columnRect = [&](int i) {
            return MapRect{region.right + i * column, bands.lifeZoneY, column,
                           layout_.height - Margin - bands.lifeZoneY};
        };
        // How wide each column's list is where it keeps to its column: a
        // list too wide for its own column may take the room its neighbours'
        // lists leave free on the side facing it.
        spans_.assign(columns, 0.0);
        for (int i = 0; i < shown; ++i) {
            ListOf(reading_.orbits[static_cast<std::size_t>(i)].body, items_, order_);
            spans_[static_cast<std::size_t>(i)] =
                PlanList(items_, columnRect(i), bands, listLimit).span;
        }

        PlaceStars(region, bands);
        for (int i = 0; i < shown; ++i)
            PlaceOrbit(i, columnRect(i), bands, listLimit);
        layout_.axisLeft = reading_.centralStars.empty() ? region.right : region.right - Margin;
        layout_.axisRight = shown > 0 ? layout_.columns.back().Right() : region.right;
        PlaceLifeZone(bands);
        return std::move(layout_);
    }

private:
    // The label, or nullptr when not even a shortened text fits, or its line
    // would reach past the map's foot.
    MapLabel* AddLabel(LabelRole role, int row, double x, double y, std::string_view text,
                       double maxWidth) {
        if (y < 0 || y + metrics_.Height() > layout_.height)
            return nullptr;
        MapLabel label;
        label.role = role;
        label.row = row;
        double width = metrics_.Width(text);
        if (width <= maxWidth + FitTolerance) {
            label.text = std::string(text);
        } else {
            label.text = ShortenMiddle(text, maxWidth, metrics_);
            label.shortened = true;
            if (label.text.empty())
                return nullptr;
            width = metrics_.Width(label.text);
        }
        label.bounds = {x, y, width, metrics_.Height()};
        layout_.labels.push_back(std::move(label));
        return &layout_.labels.back();
    }

    void AddCentredLabel(LabelRole role, int row, double cx, double y, std::string_view text,
                         double maxWidth) {
        if (MapLabel* label = AddLabel(role, row, cx, y, text, maxWidth))
            label->bounds.x = cx - label->bounds.width / 2;
    }

    void AddSymbol(const Body& body, MapRect shape, MapRect hit) {
        MapSymbol symbol;
        symbol.kind = body.kind;
        symbol.row = body.row;
        symbol.body = &body;
        symbol.shape = shape;
        symbol.hit = hit;
        if (body.kind == BodyKind::CentralStar || body.kind == BodyKind::OrbitingStar) {
            const StarLook look = LookOfStar(body.Size());
            symbol.starGroup = look.group;
            symbol.starClass = look.starClass;
        }
        symbol.populated = body.IsPopulatedWorld();
        layout_.symbols.push_back(symbol);
        ++layout_.shownRows;
    }

    void PlaceStars(const StarRegion& region, const Bands& bands) {
        double top = std::max(Margin, layout_.axisY - region.stackHeight / 2);
        for (const Body& star : reading_.centralStars) {
            const double entry = StarEntryHeight(star, bands.lineHeight);
            // A star cut by the map's foot is left out, and counted, with
            // those below it.
            if (top + entry > layout_.height)
                break;
            const double cy = top + entry / 2;
            const Lines lines = LinesOf(star);
            double y = cy - bands.lineHeight * static_cast<double>(lines.size()) / 2;
            for (const Line& line : lines) {
                AddLabel(line.role, star.row, region.labelX, y, line.text, region.labelWidth);
                y += bands.lineHeight;
            }
            AddSymbol(star, Centred(region.starX, cy, SymbolSize(star)),
                      {Margin / 2, top, region.right - Margin, entry});
            top += entry + Gap;
        }
    }

    void PlaceOrbit(int index, MapRect column, const Bands& bands, double listLimit) {
        const Orbit& orbit = reading_.orbits[static_cast<std::size_t>(index)];
        layout_.columns.push_back(column);
        const double cx = column.CentreX();
        layout_.tracks.push_back({cx, cx - layout_.starX, bands.slot / 2 + 3});
        if (!compact_)
            AddCentredLabel(LabelRole::OrbitNumber, 0, cx, bands.numberY,
                            orbit.body.cells.Cell(colOrbit), column.width - 2);

        const Body& body = orbit.body;
        const MapRect shape = Centred(cx, layout_.axisY, SymbolSize(body));
        // A map too low for the axis shows the orbits' numbers only.
        if (shape.Bottom() > layout_.height)
            return;
        const Lines lines = LinesOf(body);
        double y = bands.labelsY;
        for (const Line& line : lines) {
            AddCentredLabel(line.role, body.row, cx, y, line.text, column.width - 4);
            y += bands.lineHeight;
        }
        AddSymbol(body, shape, {column.x, bands.slotTop, column.width, y - bands.slotTop});

        // The room beside the column that the neighbours' lists leave free,
        // half of each neighbour's spare width: the other half is its other
        // neighbour's.
        const auto spare = [&](int neighbour) {
            if (neighbour < 0 || neighbour >= static_cast<int>(spans_.size()))
                return 0.0;
            return std::max(0.0, (column.width - spans_[static_cast<std::size_t>(neighbour)]) / 2);
        };
        ListOf(body, items_, order_);
        PlaceList(items_, column, bands, listLimit, spare(index - 1), spare(index + 1));
    }

    // How a list stands in its column: in lanes of `room` rows side by side,
    // `span` wide in all; `block` is as wide as its widest row.
    struct ListPlan {
        int room = 0;
        int lanes = 0;
        double block = 0;
        double span = 0;
    };

    ListPlan PlanList(const std::vector<ListItem>& items, const MapRect& column, const Bands& bands,
                      double listLimit) const {
        ListPlan plan;
        plan.room = static_cast<int>(
            std::max(0.0, std::floor((listLimit - bands.listTop) / bands.rowHeight + 1e-9)));
        const auto count = static_cast<int>(items.size());
        if (count == 0 || plan.room == 0)
            return plan;
        for (const ListItem& item : items)
            plan.block = std::max(plan.block, ListRowWidth(item, metrics_));
        const double kept = std::min(plan.block, column.width);
        const int fit =
            std::max(1, static_cast<int>(std::floor((column.width + Gap) / (kept + Gap))));
        plan.lanes = std::min(fit, (count + plan.room - 1) / plan.room);
        plan.span = plan.lanes > 1 ? column.width : kept;
        return plan;
    }

    // The rows under a body, centred below it as far as the column allows.
    // A list longer than the column is high goes on in lanes side by side
    // where the column is wide enough; one that still does not fit ends with
    // a line saying how many rows it leaves out.
    // A single lane too wide for the column spreads into the room beside it,
    // `spareLeft` and `spareRight`, so that its names stay whole where they
    // can.
    void PlaceList(const std::vector<ListItem>& items, const MapRect& column, const Bands& bands,
                   double listLimit, double spareLeft, double spareRight) {
        const ListPlan plan = PlanList(items, column, bands, listLimit);
        const auto count = static_cast<int>(items.size());
        if (plan.lanes == 0)
            return;
        const int room = plan.room;
        const int lanes = plan.lanes;
        const double from = lanes > 1 ? column.x : column.x - spareLeft;
        const double to = lanes > 1 ? column.Right() : column.Right() + spareRight;
        const double block = std::min(plan.block, to - from);
        const int capacity = lanes * room;
        const int placed = count <= capacity ? count : capacity - 1;
        const double lane = lanes > 1 ? (column.width - (lanes - 1) * Gap) / lanes : block;
        const double span = lanes * lane + (lanes - 1) * Gap;
        const double left = std::clamp(column.CentreX() - span / 2, from, to - span);
        const auto laneRect = [&](int k) {
            return MapRect{left + (k / room) * (lane + Gap),
                           bands.listTop + (k % room) * bands.rowHeight, lane, bands.rowHeight};
        };
        for (int k = 0; k < placed; ++k)
            PlaceListRow(items[static_cast<std::size_t>(k)], laneRect(k));
        if (placed < count) {
            const MapRect slot = laneRect(placed);
            const std::string more = "+" + GermanCount(count - placed);
            const std::string words = more + " weitere";
            const double width = slot.width - 5;
            AddLabel(LabelRole::More, 0, slot.x + 3, slot.CentreY() - bands.lineHeight / 2,
                     metrics_.Width(words) <= width ? std::string_view(words) : more, width);
        }
    }

    // A row of a list, in its slot: the symbol, the name and, where there
    // is room beside the whole name, the settlement type (the mark round the
    // symbol shows a populated world either way).
    void PlaceListRow(const ListItem& item, const MapRect& slot) {
        const Body& body = *item.body;
        const double boxX = slot.x + ListBefore + item.indent * ListIndent;
        const double cy = slot.CentreY();
        const double labelY = cy - metrics_.Height() / 2;
        double x = boxX + ListSymbolBox + ListBefore;
        const double right = slot.Right() - ListAfter;
        for (const Line& line : LinesOf(body)) {
            const bool name = line.role == LabelRole::Name;
            if (!name && metrics_.Width(line.text) > right - x)
                break;
            const MapLabel* label = AddLabel(line.role, body.row, x, labelY, line.text, right - x);
            if (!label || label->shortened)
                break;
            x += label->bounds.width + Gap;
        }
        AddSymbol(body, Centred(boxX + ListSymbolBox / 2, cy, SymbolSize(body)), slot);
    }

    void PlaceLifeZone(const Bands& bands) {
        const std::size_t shown = layout_.columns.size();
        for (std::size_t i = 0; i < shown;) {
            if (!reading_.orbits[i].inLifeZone) {
                ++i;
                continue;
            }
            std::size_t last = i;
            while (last + 1 < shown && reading_.orbits[last + 1].inLifeZone)
                ++last;
            const MapRect& first = layout_.columns[i];
            MapRect band{first.x, first.y, layout_.columns[last].Right() - first.x, first.height};
            layout_.lifeZone.push_back(band);
            if (!compact_)
                AddCentredLabel(LabelRole::LifeZone, 0, band.CentreX(), bands.lifeZoneY,
                                "Lebenszone", band.width - 4);
            i = last + 1;
        }
    }

    const SystemReading& reading_;
    const TextMetrics& metrics_;
    MapLayout layout_;
    std::vector<ListItem> items_;
    std::vector<const Body*> order_;
    std::vector<double> spans_;
    bool compact_ = false;
};

} // namespace

int MapLayout::RowAt(double x, double y) const {
    // The last drawn lies on top.
    const auto top = std::ranges::find_if(symbols.rbegin(), symbols.rend(),
                                          [&](const MapSymbol& s) { return s.hit.Contains(x, y); });
    return top == symbols.rend() ? 0 : top->row;
}

const MapSymbol* MapLayout::SymbolOfRow(int row) const {
    const auto symbol = std::ranges::find(symbols, row, &MapSymbol::row);
    return symbol == symbols.end() ? nullptr : &*symbol;
}

namespace {

// Where the note may stand: not on a body, a label or the axis with its
// orbits, and inside the map. Nullopt where there is no such place.
std::optional<MapRect> PlaceForNote(const MapLayout& layout, double w, double h, bool centred) {
    std::vector<MapRect> taken;
    taken.reserve(layout.symbols.size() + layout.labels.size() + 1);
    for (const MapSymbol& symbol : layout.symbols)
        taken.push_back(symbol.shape);
    for (const MapLabel& label : layout.labels)
        taken.push_back(label.bounds);
    if (!layout.tracks.empty()) {
        const double reach = layout.tracks.front().halfHeight;
        taken.push_back(
            {layout.axisLeft, layout.axisY - reach, layout.axisRight - layout.axisLeft, 2 * reach});
    }
    const auto free = [&](const MapRect& place) {
        return place.x >= 0 && place.y >= 0 && place.Right() <= layout.width &&
               place.Bottom() <= layout.height &&
               std::ranges::none_of(taken, [&](const MapRect& r) { return r.Intersects(place); });
    };
    if (centred) {
        const MapRect middle{(layout.width - w) / 2, (layout.height - h) / 2, w, h};
        if (free(middle))
            return middle;
    }
    // At the foot, to the right where it can, else to the left; otherwise
    // as low as there is room.
    for (double y = layout.height - Margin - h; y >= 0; y -= 1)
        for (const double x : {layout.width - Margin - w, Margin})
            if (const MapRect place{x, y, w, h}; free(place))
                return place;
    return std::nullopt;
}

} // namespace

bool MapLayout::NoteInMap() const {
    return std::ranges::any_of(labels,
                               [](const MapLabel& label) { return label.role == LabelRole::Note; });
}

MapLayout LayoutSystemMap(const SystemReading& reading, const TextMetrics& metrics, double width,
                          double height) {
    const auto note = [&](MapLayout layout, std::string text, bool centred) {
        MapLabel label;
        label.role = LabelRole::Note;
        const double room = std::max(0.0, width - 2 * Margin);
        label.shortened = metrics.Width(text) > room;
        label.text = label.shortened ? ShortenMiddle(text, room, metrics) : text;
        layout.note = std::move(text);
        if (label.text.empty())
            return layout;
        const double w = metrics.Width(label.text);
        const double h = metrics.Height();
        if (const std::optional<MapRect> place = PlaceForNote(layout, w, h, centred)) {
            label.bounds = *place;
            layout.labels.push_back(std::move(label));
        }
        return layout;
    };
    MapLayout layout = Builder(reading, metrics, width, height).Build(false);
    if (layout.totalRows == 0)
        return note(std::move(layout), "Keine Daten", true);
    if (layout.LeftOutRows() == 0)
        return layout;
    // Room for the line that says what is left out.
    layout = Builder(reading, metrics, width, height).Build(true);
    return note(std::move(layout),
                "Nicht in der Karte: " + GermanCount(layout.LeftOutRows()) + " von " +
                    GermanCount(layout.totalRows) + " Zeilen",
                false);
}

MapSize NaturalMapSize(const SystemReading& reading, const TextMetrics& metrics) {
    const StarRegion region = StarRegionFor(reading, metrics, MaxNaturalWidth);
    const auto orbits = static_cast<int>(reading.orbits.size());
    // Past this many columns the picture would be too wide anyway: the
    // others are not even measured.
    const int measured = std::clamp(
        static_cast<int>((MaxNaturalWidth - region.right - Margin) / MinColumnWidth), 0, orbits);
    double column = MinColumnWidth;
    double slot = MinSlot;
    int labelLines = 0;
    int longest = 0;
    bool lifeZone = false;
    std::vector<ListItem> items;
    std::vector<const Body*> order;
    for (int i = 0; i < measured; ++i) {
        const Orbit& orbit = reading.orbits[static_cast<std::size_t>(i)];
        const Body& body = orbit.body;
        lifeZone = lifeZone || orbit.inLifeZone;
        slot = std::max(slot, SymbolSize(body).height);
        const Lines lines = LinesOf(body);
        labelLines = std::max(labelLines, static_cast<int>(lines.size()));
        for (const Line& line : lines)
            column = std::max(column, metrics.Width(line.text) + 6);
        ListOf(body, items, order);
        longest = std::max(longest, static_cast<int>(items.size()));
        for (const ListItem& item : items)
            column = std::max(column, ListRowWidth(item, metrics));
    }
    column = std::min(column, MaxNaturalColumnWidth);
    const Bands bands = BandsFor(metrics, lifeZone, slot, labelLines);

    const bool cut = measured < orbits;
    bool note = cut;
    for (const OtherRow& other : reading.otherRows)
        note = note || other.reason != UnplacedReason::Blank;
    double width = cut ? MaxNaturalWidth : region.right + measured * column + Margin;
    double height =
        bands.listTop + longest * bands.rowHeight + Margin + (note ? bands.lineHeight + Gap : 0);
    // The stars stand centred on the axis, or from the top where they are many.
    const double stackTop = std::max(Margin, bands.slotTop + slot / 2 - region.stackHeight / 2);
    height = std::max(height,
                      stackTop + region.stackHeight + Margin + (note ? bands.lineHeight + Gap : 0));
    width = std::clamp(std::ceil(width), MinNaturalWidth, MaxNaturalWidth);
    height = std::clamp(std::ceil(height), MinNaturalHeight, MaxNaturalHeight);
    return {width, height};
}

std::string ShortenMiddle(std::string_view text, double width, const TextMetrics& metrics) {
    if (metrics.Width(text) <= width)
        return std::string(text);
    const auto shortened = [&](std::size_t kept) {
        const std::size_t head = (kept + 1) / 2;
        const std::size_t tail = kept / 2;
        std::string result(text.substr(0, head));
        result += Ellipsis;
        result += text.substr(text.size() - tail);
        return result;
    };
    if (metrics.Width(Ellipsis) > width)
        return {};
    // The most characters that still fit beside the ellipsis.
    std::size_t lo = 0;
    std::size_t hi = text.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (metrics.Width(shortened(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return shortened(lo);
}

std::string GermanCount(int count) {
    const std::string digits = std::to_string(count < 0 ? -static_cast<long long>(count) : count);
    std::string text = count < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += '.';
        text += digits[i];
    }
    return text;
}

} // namespace kelvoran
