// The sector's hex map as data: where the hexes go, which hex a point is in,
// which hexes a rectangle touches, and what each occupied hex shows.
#include "generator/star_types.h"
#include "map/map_layout.h"
#include "map/sector_layout.h"
#include "tests/support/sheet_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

using testing::SheetOf;

constexpr double Epsilon = 1e-9;

std::string Name(std::optional<HexCoord> hex) {
    return hex ? HexNumber(*hex) : std::string("none");
}

// Whether the point lies in the hexagon, on its edges included, decided
// from its corners alone: on the inner side of every edge.
bool InHexagon(const SectorLayout& layout, HexCoord hex, double x, double y, double slack) {
    const auto corners = layout.Corners(hex);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const MapPoint a = corners[i];
        const MapPoint b = corners[(i + 1) % corners.size()];
        // Clockwise on the screen (y down): the inside is to the right.
        const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (cross < -slack)
            return false;
    }
    return true;
}

std::vector<HexCoord> HexesHolding(const SectorLayout& layout, double x, double y, double slack) {
    std::vector<HexCoord> holding;
    for (int c = 1; c <= layout.Columns(); ++c)
        for (int r = 1; r <= layout.Rows(); ++r)
            if (InHexagon(layout, {c, r}, x, y, slack))
                holding.push_back({c, r});
    return holding;
}

TEST(SectorLayout, OddColumnsStandHalfAHexAboveEvenOnesAndNeighboursShareCorners) {
    const SectorLayout layout(8, 10, 40, 10);
    const MapPoint a = layout.Centre({1, 1});
    const MapPoint b = layout.Centre({2, 1});
    const MapPoint c = layout.Centre({3, 1});
    EXPECT_NEAR(b.x - a.x, 60, Epsilon);
    EXPECT_NEAR(b.y - a.y, layout.HexHeight() / 2, Epsilon) << "0201 half a hex below 0101";
    EXPECT_NEAR(c.y, a.y, Epsilon) << "0301 as high as 0101";
    EXPECT_NEAR(layout.Centre({1, 2}).y - a.y, layout.HexHeight(), Epsilon);
    EXPECT_NEAR(layout.HexHeight(), std::sqrt(3.0) * 40, Epsilon);
    // Every corner one size from the centre; neighbours (one step apart by
    // the sector's distance) share exactly two corners, others none.
    for (const HexCoord hex : {HexCoord{1, 1}, HexCoord{2, 1}, HexCoord{4, 5}, HexCoord{5, 5}}) {
        const MapPoint centre = layout.Centre(hex);
        for (const MapPoint corner : layout.Corners(hex))
            EXPECT_NEAR(std::hypot(corner.x - centre.x, corner.y - centre.y), 40, Epsilon);
        for (int col = 1; col <= 8; ++col) {
            for (int row = 1; row <= 10; ++row) {
                const HexCoord other{col, row};
                if (other == hex)
                    continue;
                int shared = 0;
                for (const MapPoint p : layout.Corners(hex))
                    for (const MapPoint q : layout.Corners(other))
                        shared += std::hypot(p.x - q.x, p.y - q.y) < 1e-6;
                EXPECT_EQ(shared, HexDistance(hex, other) == 1 ? 2 : 0)
                    << HexNumber(hex) << " and " << HexNumber(other);
            }
        }
    }
}

// The map's size is the hexes' extent and the margin, in whole units, for
// sectors with one column, one row and both kinds of column.
TEST(SectorLayout, MapSizeHoldsEveryHexWithTheMargin) {
    const std::array<std::array<int, 2>, 6> sizes = {
        {{1, 1}, {1, 5}, {2, 1}, {3, 3}, {8, 10}, {32, 40}}};
    for (const auto& [columns, rows] : sizes) {
        const SectorLayout layout(columns, rows, 48, 12);
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (int c = 1; c <= columns; ++c) {
            for (int r = 1; r <= rows; ++r) {
                for (const MapPoint p : layout.Corners({c, r})) {
                    left = std::min(left, p.x);
                    top = std::min(top, p.y);
                    right = std::max(right, p.x);
                    bottom = std::max(bottom, p.y);
                }
            }
        }
        const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
        EXPECT_NEAR(left, 12, Epsilon) << size;
        EXPECT_NEAR(top, 12, Epsilon) << size;
        // Whole units: the margin at the right and the foot up to one wider.
        EXPECT_GE(layout.Width() - right, 12 - Epsilon) << size;
        EXPECT_LT(layout.Width() - right, 13) << size;
        EXPECT_GE(layout.Height() - bottom, 12 - Epsilon) << size;
        EXPECT_LT(layout.Height() - bottom, 13) << size;
        EXPECT_EQ(layout.Width(), std::round(layout.Width())) << size;
        EXPECT_EQ(layout.Height(), std::round(layout.Height())) << size;
    }
}

TEST(SectorLayout, HexAtFindsEachHexAtItsCentreAndWellInside) {
    const SectorLayout layout(32, 40);
    const double inner = layout.HexHeight() / 2 * 0.999; // the circle inside the hexagon
    for (int c = 1; c <= 32; ++c) {
        for (int r = 1; r <= 40; ++r) {
            const MapPoint p = layout.Centre({c, r});
            ASSERT_EQ(Name(layout.HexAt(p.x, p.y)), HexNumber({c, r}));
            for (int k = 0; k < 12; ++k) {
                const double angle = k * std::numbers::pi / 6;
                const double x = p.x + inner * std::cos(angle);
                const double y = p.y + inner * std::sin(angle);
                ASSERT_EQ(Name(layout.HexAt(x, y)), HexNumber({c, r})) << "angle " << k * 30;
            }
        }
    }
}

// A corner belongs to one of the hexes that have it, also on the map's rim,
// where the hex outside would be nearer by rounding.
TEST(SectorLayout, HexAtGivesACornerToAHexThatHasIt) {
    for (const auto& [columns, rows] :
         std::array<std::array<int, 2>, 4>{{{1, 1}, {2, 2}, {5, 3}, {8, 10}}}) {
        const SectorLayout layout(columns, rows);
        for (int c = 1; c <= columns; ++c) {
            for (int r = 1; r <= rows; ++r) {
                for (const MapPoint corner : layout.Corners({c, r})) {
                    const std::optional<HexCoord> hit = layout.HexAt(corner.x, corner.y);
                    ASSERT_TRUE(hit.has_value())
                        << "a corner of " << HexNumber({c, r}) << " in " << columns << "x" << rows;
                    const auto corners = layout.Corners(*hit);
                    EXPECT_TRUE(std::ranges::any_of(corners,
                                                    [&](MapPoint p) {
                                                        return std::hypot(p.x - corner.x,
                                                                          p.y - corner.y) < 1e-6;
                                                    }))
                        << Name(hit) << " does not have this corner of " << HexNumber({c, r});
                }
            }
        }
    }
}

// The slanted edge between a raised and a lowered column: on it either hex,
// a hair to one side exactly that side's hex; the same at the sector's
// lower rim, where only the lowered column goes on.
TEST(SectorLayout, HexAtSplitsTheEdgeBetweenARaisedAndALoweredColumn) {
    const SectorLayout layout(4, 3);
    struct Case {
        HexCoord raised;
        HexCoord lowered;
        int raisedCorner; // the edge from this corner of the raised hex...
        int nextCorner;   // ... to this one
    };
    const Case cases[] = {
        {{1, 1}, {2, 1}, 0, 1}, // 0101's lower right edge is 0201's upper left
        {{3, 2}, {2, 1}, 3, 4}, // 0302's upper left edge is 0201's lower right
        {{3, 3}, {4, 3}, 0, 1}, // in the last row
    };
    for (const Case& c : cases) {
        const auto corners = layout.Corners(c.raised);
        const MapPoint a = corners[static_cast<std::size_t>(c.raisedCorner)];
        const MapPoint b = corners[static_cast<std::size_t>(c.nextCorner)];
        for (const double t : {0.1, 0.5, 0.9}) {
            const double x = a.x + t * (b.x - a.x);
            const double y = a.y + t * (b.y - a.y);
            const std::string on = Name(layout.HexAt(x, y));
            EXPECT_TRUE(on == HexNumber(c.raised) || on == HexNumber(c.lowered)) << on;
            // A hair towards each centre.
            for (const HexCoord side : {c.raised, c.lowered}) {
                const MapPoint centre = layout.Centre(side);
                const double d = std::hypot(centre.x - x, centre.y - y);
                EXPECT_EQ(Name(layout.HexAt(x + (centre.x - x) / d * 1e-6,
                                            y + (centre.y - y) / d * 1e-6)),
                          HexNumber(side))
                    << "beside the edge of " << HexNumber(c.raised) << " and "
                    << HexNumber(c.lowered);
            }
        }
    }
}

TEST(SectorLayout, HexAtIsNoneOutsideTheHexes) {
    const SectorLayout layout(4, 3, 48, 12);
    const MapPoint lowered = layout.Centre({2, 1});
    const MapPoint raisedLast = layout.Centre({3, 3});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::array<std::array<double, 2>, 10> points = {{
        {1, 1},                                                       // the margin's corner
        {lowered.x, lowered.y - layout.HexHeight() / 2 - 0.01},       // the notch above 0201
        {raisedLast.x, raisedLast.y + layout.HexHeight() / 2 + 0.01}, // below 0303
        {layout.Width() - 1, layout.Height() / 2},                    // the right margin
        {-500, 40},
        {40, 1e12},
        {nan, 40},
        {40, inf},
        {-inf, -inf},
        {layout.Width() + 1000, layout.Height() + 1000},
    }};
    for (const auto& [x, y] : points)
        EXPECT_EQ(Name(layout.HexAt(x, y)), "none") << x << ", " << y;
}

// Across the whole map on a fine grid, edges and corners of the grid
// included: a point is in the hex HexAt names, and where it names none no
// hex holds the point.
TEST(SectorLayout, HexAtAgreesWithTheHexagonsEverywhere) {
    const SectorLayout layout(5, 4, 30, 7);
    const double step = 0.73;
    for (double y = -3; y < layout.Height() + 3; y += step) {
        for (double x = -3; x < layout.Width() + 3; x += step) {
            const std::optional<HexCoord> hit = layout.HexAt(x, y);
            if (hit)
                ASSERT_TRUE(InHexagon(layout, *hit, x, y, 1e-7))
                    << Name(hit) << " at " << x << ", " << y;
            else
                ASSERT_TRUE(HexesHolding(layout, x, y, -1e-7).empty())
                    << "none at " << x << ", " << y;
        }
    }
}

// The hexes whose boxes overlap a rectangle: all of them are in the range,
// and its first and last column and row each hold one.
TEST(SectorLayout, HexesInARectangleAreExactlyThoseItsBoxesOverlap) {
    const SectorLayout layout(32, 40);
    std::vector<MapRect> rects = {
        {0, 0, layout.Width(), layout.Height()},
        {0, 0, 1920, 1080},
        {700.5, 333.3, 1920, 1080},
        {layout.Width() - 100, layout.Height() - 50, 500, 500},
        {100, 100, 1, 1},
        {layout.Centre({2, 1}).x - 1, 0, 2, 30}, // above a lowered column's first hex
        {layout.Centre({7, 40}).x - 1, layout.Height() - 20, 2, 30}, // below a raised column's last
    };
    // And a spread of others, small and large, some beyond the map's edges.
    std::uint64_t state = 7;
    const auto next = [&state](double range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0 * range;
    };
    for (int i = 0; i < 300; ++i)
        rects.push_back({next(layout.Width() + 200) - 100, next(layout.Height() + 200) - 100,
                         next(i % 2 ? 80 : 1500) + 0.5, next(i % 3 ? 80 : 900) + 0.5});

    for (const MapRect& rect : rects) {
        const HexRange range = layout.HexesIn(rect);
        std::vector<HexCoord> overlapping;
        for (int c = 1; c <= 32; ++c)
            for (int r = 1; r <= 40; ++r)
                if (layout.Bounds({c, r}).Intersects(rect))
                    overlapping.push_back({c, r});
        const std::string where = std::to_string(rect.x) + ", " + std::to_string(rect.y) + " " +
                                  std::to_string(rect.width) + " x " + std::to_string(rect.height);
        ASSERT_EQ(range.Empty(), overlapping.empty()) << where;
        if (overlapping.empty())
            continue;
        for (const HexCoord hex : overlapping)
            ASSERT_TRUE(range.Contains(hex)) << HexNumber(hex) << " left out of " << where;
        const auto any = [&](auto test) { return std::ranges::any_of(overlapping, test); };
        EXPECT_TRUE(any([&](HexCoord h) { return h.column == range.firstColumn; })) << where;
        EXPECT_TRUE(any([&](HexCoord h) { return h.column == range.lastColumn; })) << where;
        EXPECT_TRUE(any([&](HexCoord h) { return h.row == range.firstRow; })) << where;
        EXPECT_TRUE(any([&](HexCoord h) { return h.row == range.lastRow; })) << where;
    }
    EXPECT_EQ(layout.HexesIn({0, 0, layout.Width(), layout.Height()}), layout.AllHexes());
    EXPECT_TRUE(layout.HexesIn({-100, -100, 50, 50}).Empty());
    EXPECT_TRUE(layout.HexesIn({100, 100, 0, 50}).Empty());
    EXPECT_TRUE(layout.HexesIn({layout.Width() + 1, 0, 100, 100}).Empty());
}

SystemSheet PopulatedSystem(std::string_view starType) {
    const std::string star = "Z;;;Sonne-1;Sonne;" + std::string(starType);
    return SheetOf({star, "1;L;;Planet-1;Planet;5;standard;40%;5;6;Hom;4;5;6;7;Ja",
                    ";;400;Begleiter-2;Mond;6;standard;40%;5;8;Hom;4;5;6;7;Ja",
                    ";;;Raumstation-1;RS;;;;;2;Mil;1;1;1;1;Ja"});
}

// What each hex shows, from the sector's own systems: the number, the
// name, the star mark in the look the system map gives the same central
// star, the highest population grade and the stations.
TEST(SectorMapData, HexesShowTheirSystemsAsTheSystemMapDoes) {
    Sector sector = RollSector("Test", 8, 10, 50, 2024);
    ASSERT_GT(sector.systems.size(), 20u);
    SectorSystem hand;
    hand.hex = {8, 10};
    hand.name = "Handarbeit";
    hand.sheet = PopulatedSystem("Gi E");
    sector.systems.erase(
        std::ranges::remove(sector.systems, HexCoord{8, 10}, &SectorSystem::hex).begin(),
        sector.systems.end());
    sector.systems.push_back(hand);
    SectorSystem bare;
    bare.hex = {8, 9};
    bare.name = "Leer";
    sector.systems.erase(
        std::ranges::remove(sector.systems, HexCoord{8, 9}, &SectorSystem::hex).begin(),
        sector.systems.end());
    sector.systems.insert(sector.systems.end() - 1, bare);

    const SectorMapData data = SectorMapDataOf(sector);
    EXPECT_EQ(data.columns, 8);
    EXPECT_EQ(data.rows, 10);
    ASSERT_EQ(data.hexes.size(), sector.systems.size());
    class Metrics final : public TextMetrics {
        double Width(std::string_view text) const override {
            return 6.0 * static_cast<double>(text.size());
        }
        double Height() const override { return 13; }
    } metrics;
    for (const SectorSystem& system : sector.systems) {
        const SectorMapHex* hex = data.At(system.hex);
        ASSERT_NE(hex, nullptr) << HexNumber(system.hex);
        EXPECT_EQ(hex->number, HexNumber(system.hex));
        EXPECT_EQ(hex->name, system.name);
        const SystemReading reading = ReadSystem(system.sheet);
        const MapLayout map = LayoutSystemMap(reading, metrics, 2000, 400);
        const auto star = std::ranges::find(map.symbols, BodyKind::CentralStar, &MapSymbol::kind);
        ASSERT_EQ(hex->hasStar, star != map.symbols.end()) << hex->number;
        if (hex->hasStar) {
            EXPECT_EQ(hex->star, (StarLook{star->starGroup, star->starClass})) << hex->number;
        }
        const SystemSummary summary = SummarizeSystem(system.sheet);
        EXPECT_EQ(hex->population, summary.highestPopulation) << hex->number;
        EXPECT_EQ(hex->stations, summary.stations > 0) << hex->number;
    }
    const SectorMapHex* handHex = data.At({8, 10});
    ASSERT_NE(handHex, nullptr);
    EXPECT_EQ(handHex->star, (StarLook{StarGroup::Gi, 4}));
    EXPECT_EQ(handHex->population, 8) << "the moon's grade, the highest";
    EXPECT_TRUE(handHex->stations);
    const SectorMapHex* bareHex = data.At({8, 9});
    ASSERT_NE(bareHex, nullptr);
    EXPECT_FALSE(bareHex->hasStar);
    EXPECT_EQ(bareHex->population, 0);
    EXPECT_FALSE(bareHex->stations);
    EXPECT_TRUE(std::ranges::is_sorted(
        data.hexes, [](const SectorMapHex& a, const SectorMapHex& b) { return a.hex < b.hex; }));
}

TEST(SectorMapData, EmptyHexesShowNothingAndPutAndRemoveKeepHexOrder) {
    SectorMapData data;
    const SystemSummary summary = SummarizeSystem(PopulatedSystem("Ha A"));
    for (const HexCoord hex : {HexCoord{3, 4}, HexCoord{1, 9}, HexCoord{3, 1}, HexCoord{2, 2}})
        data.Put(SectorMapHexOf(hex, "S" + HexNumber(hex), summary));
    data.Put(SectorMapHexOf({3, 1}, "neu", summary));
    std::vector<std::string> numbers;
    for (const SectorMapHex& hex : data.hexes)
        numbers.push_back(hex.number + " " + hex.name);
    EXPECT_EQ(numbers,
              (std::vector<std::string>{"0109 S0109", "0202 S0202", "0301 neu", "0304 S0304"}));
    EXPECT_EQ(data.At({1, 1}), nullptr);
    data.Remove({2, 2});
    data.Remove({5, 5});
    EXPECT_EQ(data.At({2, 2}), nullptr);
    EXPECT_EQ(data.hexes.size(), 3u);
    ASSERT_NE(data.At({3, 4}), nullptr);
    EXPECT_EQ(data.At({3, 4})->star, (StarLook{StarGroup::Ha, 0}));
}

// The list a window builds from its documents: hexes outside the sector
// and a second system in one hex are not shown.
TEST(SectorMapData, FromSummariesKeepsOneSystemPerHexInTheSector) {
    const SystemSummary a = SummarizeSystem(PopulatedSystem("Ha B"));
    const SystemSummary b = SummarizeSystem(PopulatedSystem("Su G"));
    const std::vector<SectorHexSource> sources = {{{2, 3}, "zweite", &b},
                                                  {{1, 1}, "erste", &a},
                                                  {{2, 3}, "doppelt", &a},
                                                  {{9, 1}, "draussen", &a},
                                                  {{1, 11}, "unten", &a}};
    const SectorMapData data = SectorMapDataOf(8, 10, sources, {}, {});
    ASSERT_EQ(data.hexes.size(), 2u);
    EXPECT_EQ(data.hexes[0].name, "erste");
    EXPECT_EQ(data.hexes[1].name, "zweite");
    EXPECT_EQ(data.hexes[1].star, (StarLook{StarGroup::Su, 6}));
}

TEST(SectorMapData, RoutesOfHiddenOrUnknownKindsOrLeavingTheSectorAreNotDrawn) {
    std::vector<RouteKind> kinds = DefaultRouteKinds();
    ASSERT_EQ(kinds.size(), 3u);
    kinds[1].shown = false;
    kinds[2].colour = "#12aBcD";
    kinds[0].colour = "rot";
    const std::vector<Route> routes = {
        {{1, 1}, {2, 2}, 0},  {{1, 1}, {3, 3}, 1}, {{2, 2}, {3, 3}, 2}, {{2, 2}, {3, 3}, 3},
        {{2, 2}, {3, 3}, -1}, {{2, 2}, {9, 3}, 2}, {{0, 2}, {3, 3}, 2}};
    const std::vector<SectorMapRoute> drawn = SectorMapRoutesOf(8, 10, kinds, routes);
    EXPECT_EQ(drawn, (std::vector<SectorMapRoute>{{{1, 1}, {2, 2}, 0, 0xff808080},
                                                  {{2, 2}, {3, 3}, 2, 0xff12abcd}}));
}

TEST(SectorMapData, RouteColoursAreReadAsHashAndSixHexDigits) {
    const std::array<std::pair<std::string_view, std::uint32_t>, 8> cases = {{
        {"#000000", 0xff000000},
        {"#FFffFf", 0xffffffff},
        {"#1a2B3c", 0xff1a2b3c},
        {"#1a2B3", 0xff808080},
        {"1a2B3cd", 0xff808080},
        {"#1a2B3g", 0xff808080},
        {"#1a2B3c0", 0xff808080},
        {"", 0xff808080},
    }};
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(RouteColour(text), colour) << text;
}

} // namespace
} // namespace kelvoran
