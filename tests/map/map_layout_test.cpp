#include "generator/dice.h"
#include "generator/generator.h"
#include "map/map_layout.h"
#include "tests/support/sheet_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {
namespace {

using testing::SheetOf;

// Every character 6 pixels wide, lines 13 high: positions are known exactly.
class FixedMetrics final : public TextMetrics {
public:
    double Width(std::string_view text) const override {
        return 6.0 * static_cast<double>(text.size());
    }
    double Height() const override { return 13; }
};

// A central star, a life zone of three orbits, a gas giant whose satellites
// were typed out of their order of distance, an orbiting star between
// cleared orbits and a belt.
SystemSheet KnownSystem() {
    return SheetOf({
        "Z;;;Sonne-1;Sonne;Ha F",                                   // 1
        "1;L;;Planet-1;Planet;3;keine;0%",                          // 2
        "2;L",                                                      // 3
        "3;L;;Gasriese-1;Gasriese;gG",                              // 4
        ";;;Raumstation-1;RS;;;;;2;Mil;1;1;1;1;Ja",                 // 5
        ";;1800;Begleiter-3;Mond;4;keine;0%",                       // 6
        ";;;Raumstation-2;RS;;;;;1;For;1;1;1;1;Ja",                 // 7
        ";;180;Begleiter-1;Ring",                                   // 8
        ";;400;Begleiter-2;Mond;6;standard;40%;5;6;Hom;4;5;6;7;Ja", // 9
        "4;-",                                                      // 10
        "5;;;Sonne-2;Sonne;Gi G",                                   // 11
        "6;-",                                                      // 12
        "7;;;Asteroiden-1;Asteroiden",                              // 13
    });
}

struct Laid {
    SystemReading reading;
    MapLayout layout;
};

Laid Lay(const SystemSheet& sheet, double width, double height) {
    Laid laid{ReadSystem(sheet), {}};
    laid.layout = LayoutSystemMap(laid.reading, FixedMetrics{}, width, height);
    return laid;
}

const MapSymbol& SymbolOf(const MapLayout& layout, int row) {
    const MapSymbol* symbol = layout.SymbolOfRow(row);
    EXPECT_NE(symbol, nullptr) << "row " << row;
    static const MapSymbol none;
    return symbol ? *symbol : none;
}

std::vector<std::string> TextsOf(const MapLayout& layout, LabelRole role) {
    std::vector<std::string> texts;
    for (const MapLabel& label : layout.labels)
        if (label.role == role)
            texts.push_back(label.text);
    return texts;
}

// At the natural size, and at any size that shows something: everything in
// the picture, no label on another.
void ExpectTidy(const MapLayout& layout, const std::string& what) {
    const auto inside = [&](const MapRect& r) {
        return r.x >= 0 && r.y >= 0 && r.Right() <= layout.width && r.Bottom() <= layout.height;
    };
    for (const MapSymbol& symbol : layout.symbols)
        EXPECT_TRUE(inside(symbol.shape)) << what << ": symbol of row " << symbol.row;
    for (std::size_t i = 0; i < layout.labels.size(); ++i) {
        const MapLabel& a = layout.labels[i];
        EXPECT_TRUE(inside(a.bounds)) << what << ": label " << a.text;
        for (std::size_t j = i + 1; j < layout.labels.size(); ++j)
            EXPECT_FALSE(a.bounds.Intersects(layout.labels[j].bounds))
                << what << ": " << a.text << " on " << layout.labels[j].text;
    }
}

TEST(MapLayout, OrbitsAreEvenColumnsAndTheLifeZoneBandCoversExactlyItsOrbits) {
    const Laid laid = Lay(KnownSystem(), 900, 300);
    const MapLayout& layout = laid.layout;
    ASSERT_EQ(layout.columns.size(), 7U);
    for (std::size_t i = 1; i < layout.columns.size(); ++i) {
        EXPECT_DOUBLE_EQ(layout.columns[i].width, layout.columns[0].width);
        EXPECT_DOUBLE_EQ(layout.columns[i].x, layout.columns[i - 1].Right());
    }
    EXPECT_DOUBLE_EQ(layout.columns.back().Right(), 900 - 8);
    ASSERT_EQ(layout.lifeZone.size(), 1U);
    EXPECT_DOUBLE_EQ(layout.lifeZone[0].x, layout.columns[0].x);
    EXPECT_DOUBLE_EQ(layout.lifeZone[0].Right(), layout.columns[2].Right());
    EXPECT_EQ(TextsOf(layout, LabelRole::LifeZone), std::vector<std::string>{"Lebenszone"});
    EXPECT_EQ(TextsOf(layout, LabelRole::OrbitNumber),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    // Each orbit's body stands on the axis in its own column.
    for (int row : {2, 3, 4, 10, 11, 12, 13}) {
        const MapSymbol& body = SymbolOf(layout, row);
        EXPECT_DOUBLE_EQ(body.shape.CentreY(), layout.axisY) << "row " << row;
    }
    EXPECT_DOUBLE_EQ(SymbolOf(layout, 11).shape.CentreX(), layout.columns[4].CentreX());
    EXPECT_EQ(SymbolOf(layout, 10).kind, BodyKind::ClearedOrbit);
    EXPECT_EQ(SymbolOf(layout, 11).kind, BodyKind::OrbitingStar);
    EXPECT_EQ(layout.LeftOutRows(), 0);
    ExpectTidy(layout, "known system");
}

TEST(MapLayout, LifeZoneMarksWithAGapMakeTwoBands) {
    const MapLayout layout = Lay(SheetOf({"1;L", "2", "3;L", "4;L"}), 600, 200).layout;
    ASSERT_EQ(layout.lifeZone.size(), 2U);
    EXPECT_DOUBLE_EQ(layout.lifeZone[0].Right(), layout.columns[0].Right());
    EXPECT_DOUBLE_EQ(layout.lifeZone[1].x, layout.columns[2].x);
    EXPECT_DOUBLE_EQ(layout.lifeZone[1].Right(), layout.columns[3].Right());
}

TEST(MapLayout, SatellitesStandBelowTheirParentNearestFirst) {
    const MapLayout layout = Lay(KnownSystem(), 900, 300).layout;
    const MapRect& column = layout.columns[2];
    // The gas giant's station, then its satellites by distance, the moon's
    // station below its moon.
    const std::vector<int> order = {5, 8, 9, 6, 7};
    double previous = SymbolOf(layout, 4).shape.Bottom();
    for (int row : order) {
        const MapSymbol& symbol = SymbolOf(layout, row);
        EXPECT_GT(symbol.shape.y, previous) << "row " << row;
        EXPECT_GE(symbol.hit.x, column.x) << "row " << row;
        EXPECT_LE(symbol.hit.Right(), column.Right()) << "row " << row;
        previous = symbol.shape.Bottom();
    }
    EXPECT_GT(SymbolOf(layout, 7).shape.x, SymbolOf(layout, 6).shape.x) << "indented";
    EXPECT_EQ(SymbolOf(layout, 8).kind, BodyKind::Ring);
    EXPECT_EQ(SymbolOf(layout, 7).kind, BodyKind::Station);
}

TEST(MapLayout, SymbolsGrowWithWhatTheyStandFor) {
    const MapLayout layout =
        Lay(SheetOf({"Z;;;Sonne-1;Sonne;SL", "Z;;;Sonne-2;Sonne;WZ B", "Z;;;Sonne-3;Sonne;Gi E",
                     "Z;;;Sonne-4;Sonne;Su G", "1;;;Planet-1;Planet;0", "2;;;Planet-2;Planet;10",
                     "3;;;Gasriese-1;Gasriese;kG", "4;;;Gasriese-2;Gasriese;mG",
                     "5;;;Gasriese-3;Gasriese;gG", ";;2;Begleiter-1;Mond;0",
                     ";;3;Begleiter-2;Mond;8"}),
            900, 400)
            .layout;
    const auto size = [&](int row) { return SymbolOf(layout, row).shape.width; };
    EXPECT_LT(size(1), size(2));
    EXPECT_LT(size(2), size(3));
    EXPECT_LT(size(3), size(4));
    EXPECT_LT(size(5), size(6));
    EXPECT_LT(size(6), size(7)) << "the smallest gas giant is larger than the largest planet";
    EXPECT_LT(size(7), size(8));
    EXPECT_LT(size(8), size(9));
    EXPECT_LT(size(10), size(11));
    EXPECT_EQ(SymbolOf(layout, 3).starGroup, StarGroup::Gi);
    EXPECT_EQ(SymbolOf(layout, 3).starClass, 4) << "E, the fifth letter";
    EXPECT_EQ(SymbolOf(layout, 1).starClass, -1);
}

// Each group of star type names is drawn as its own, with the class letter's
// place where the name has one; a hand-edited text that is no such name is a
// star of no known group.
TEST(MapLayout, StarsAreDrawnByTheGroupAndClassOfTheirTypeName) {
    struct Case {
        std::string_view type;
        StarGroup group;
        int starClass;
    };
    const Case cases[] = {
        {"SL", StarGroup::SL, -1},      {"NS", StarGroup::NS, -1},
        {"WZ B", StarGroup::WZ, 1},     {"WZ F", StarGroup::WZ, 5},
        {"Ha A", StarGroup::Ha, 0},     {"Ha G", StarGroup::Ha, 6},
        {"Gi D", StarGroup::Gi, 3},     {"Su B", StarGroup::Su, 1},
        {"Su G", StarGroup::Su, 6},     {"Ha", StarGroup::Ha, -1},
        {"Ha K", StarGroup::Ha, -1},    {"Su GG", StarGroup::Su, -1},
        {"HaG", StarGroup::Other, -1},  {"ha G", StarGroup::Other, -1},
        {"XY B", StarGroup::Other, -1}, {"", StarGroup::Other, -1},
    };
    for (const Case& c : cases) {
        const std::string line = "Z;;;Sonne-1;Sonne;" + std::string(c.type);
        const Laid laid = Lay(SheetOf({line}), 900, 400);
        const MapSymbol& star = SymbolOf(laid.layout, 1);
        EXPECT_EQ(star.kind, BodyKind::CentralStar) << '"' << c.type << '"';
        EXPECT_EQ(star.starGroup, c.group) << '"' << c.type << '"';
        EXPECT_EQ(star.starClass, c.starClass) << '"' << c.type << '"';
    }
}

TEST(MapLayout, PopulatedWorldsAreMarkedWithTheirSettlementType) {
    const MapLayout layout = Lay(KnownSystem(), 900, 300).layout;
    EXPECT_TRUE(SymbolOf(layout, 9).populated);
    EXPECT_FALSE(SymbolOf(layout, 6).populated);
    EXPECT_FALSE(SymbolOf(layout, 5).populated) << "a station is no world";
    EXPECT_EQ(TextsOf(layout, LabelRole::Settlement), std::vector<std::string>{"Hom"});
    EXPECT_EQ(TextsOf(layout, LabelRole::StarType), (std::vector<std::string>{"Ha F", "Gi G"}));
    // Every body with a name is labelled with it, once.
    std::vector<std::string> names = TextsOf(layout, LabelRole::Name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Asteroiden-1", "Begleiter-1", "Begleiter-2", "Begleiter-3", "Gasriese-1",
                         "Planet-1", "Raumstation-1", "Raumstation-2", "Sonne-1", "Sonne-2"}));
}

TEST(MapLayout, PointingFindsTheRow) {
    const MapLayout layout = Lay(KnownSystem(), 900, 300).layout;
    for (const MapSymbol& symbol : layout.symbols)
        EXPECT_EQ(layout.RowAt(symbol.shape.CentreX(), symbol.shape.CentreY()), symbol.row);
    EXPECT_EQ(layout.RowAt(899, 299), 0);
}

TEST(MapLayout, OrbitsThatDoNotFitAreLeftOutAndCounted) {
    // Room for three columns beside the star.
    const MapLayout layout = Lay(KnownSystem(), 250, 400).layout;
    EXPECT_EQ(layout.shownOrbits, 3);
    EXPECT_EQ(layout.LeftOutRows(), 4) << "the rows of orbits 4 to 7";
    EXPECT_EQ(TextsOf(layout, LabelRole::Note),
              std::vector<std::string>{"Nicht in der Karte: 4 von 13 Zeilen"});
    ExpectTidy(layout, "narrow");
}

TEST(MapLayout, ACutListSaysHowManyRowsItLeavesOut) {
    const MapLayout layout = Lay(KnownSystem(), 900, 150).layout;
    const std::vector<std::string> more = TextsOf(layout, LabelRole::More);
    ASSERT_EQ(more.size(), 1U);
    int listed = 0;
    for (const MapSymbol& symbol : layout.symbols)
        listed += symbol.shape.CentreX() > layout.columns[2].x &&
                  symbol.shape.CentreX() < layout.columns[2].Right() &&
                  symbol.shape.y > SymbolOf(layout, 4).shape.Bottom();
    const int left = std::stoi(more[0].substr(1));
    EXPECT_EQ(listed + left, 5) << more[0];
    EXPECT_EQ(layout.LeftOutRows(), left);
    EXPECT_EQ(
        TextsOf(layout, LabelRole::Note),
        std::vector<std::string>{"Nicht in der Karte: " + std::to_string(left) + " von 13 Zeilen"});
    ExpectTidy(layout, "low");
}

// Where the column is wide and the map low, a long list goes on beside itself
// instead of being cut.
TEST(MapLayout, ALongListGoesOnInLanesWhereTheColumnIsWide) {
    const MapLayout layout = Lay(KnownSystem(), 2000, 170).layout;
    EXPECT_EQ(layout.LeftOutRows(), 0);
    EXPECT_TRUE(TextsOf(layout, LabelRole::More).empty());
    // The order of distance goes down the first lane, then down the second.
    EXPECT_LT(SymbolOf(layout, 5).hit.y, SymbolOf(layout, 8).hit.y);
    EXPECT_LT(SymbolOf(layout, 8).hit.y, SymbolOf(layout, 9).hit.y);
    EXPECT_DOUBLE_EQ(SymbolOf(layout, 6).hit.y, SymbolOf(layout, 5).hit.y);
    EXPECT_GE(SymbolOf(layout, 6).hit.x, SymbolOf(layout, 9).hit.Right());
    EXPECT_LE(SymbolOf(layout, 7).hit.Right(), layout.columns[2].Right());
    ExpectTidy(layout, "lanes");
}

TEST(MapLayout, NamesTooLongForTheirColumnAreShortenedInTheMiddle) {
    const MapLayout layout =
        Lay(SheetOf({"1;;;Planet-Nummer-Eins-mit-langem-Namen;Planet;4", "2", "3", "4", "5", "6"}),
            400, 200)
            .layout;
    const std::vector<std::string> names = TextsOf(layout, LabelRole::Name);
    ASSERT_EQ(names.size(), 1U);
    EXPECT_EQ(names[0].front(), 'P');
    EXPECT_EQ(names[0].back(), 'n');
    EXPECT_NE(names[0].find('\x85'), std::string::npos) << names[0];
    EXPECT_LE(layout.labels.back().bounds.width, layout.columns[0].width);
    ExpectTidy(layout, "long name");
}

TEST(MapLayout, AnEmptySheetSaysSo) {
    const MapLayout layout = Lay(SystemSheet{}, 600, 200).layout;
    EXPECT_TRUE(layout.symbols.empty());
    EXPECT_EQ(TextsOf(layout, LabelRole::Note), std::vector<std::string>{"Keine Daten"});
}

// 100,000 rows: the map shows what fits and says how much it leaves out,
// and a picture of it keeps a sensible size.
TEST(MapLayout, AHugeSheetShowsWhatFits) {
    std::vector<std::string> lines;
    for (int r = 0; r < 100000; ++r) {
        const std::string n = std::to_string(r);
        if (r % 3 == 0)
            lines.push_back(std::to_string(r % 20 + 1) + ";L;;Planet-" + n +
                            ";Planet;7;standard;40%;5;6;Hom;4;5;6;7;Ja");
        else if (r % 3 == 1)
            lines.push_back(";;40;Begleiter-" + n + ";Mond;2;keine;0%");
        else
            lines.push_back(";;;Raumstation-" + n + ";RS;;;;;3;Mil;2;3;4;5;Ja");
    }
    const SystemSheet sheet = SheetOf(std::vector<std::string_view>(lines.begin(), lines.end()));
    const Laid laid = Lay(sheet, 1000, 300);
    EXPECT_LE(laid.layout.symbols.size(), 200U);
    EXPECT_EQ(laid.layout.totalRows, 100000);
    EXPECT_EQ(
        TextsOf(laid.layout, LabelRole::Note),
        std::vector<std::string>{"Nicht in der Karte: " + GermanCount(laid.layout.LeftOutRows()) +
                                 " von 100.000 Zeilen"});
    const MapSize natural = NaturalMapSize(laid.reading, FixedMetrics{});
    EXPECT_LE(natural.width, 4000);
    EXPECT_LE(natural.height, 2000);
}

// Rolled systems at their natural size show every row, tidily; at the size of
// a window's map they stay tidy too.
TEST(MapLayout, RolledSystemsFitTheirNaturalSize) {
    SystemSheet sheet;
    SeededSource source;
    Generator generator(sheet, source);
    const FixedMetrics metrics;
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        generator.GenerateSystem(seed);
        const SystemReading reading = ReadSystem(sheet);
        const MapSize natural = NaturalMapSize(reading, metrics);
        const MapLayout layout = LayoutSystemMap(reading, metrics, natural.width, natural.height);
        EXPECT_EQ(layout.LeftOutRows(), 0) << "seed " << seed;
        EXPECT_TRUE(TextsOf(layout, LabelRole::Note).empty()) << "seed " << seed;
        ExpectTidy(layout, "seed " + std::to_string(seed));
        ExpectTidy(LayoutSystemMap(reading, metrics, 1000, 220),
                   "seed " + std::to_string(seed) + " in a window");
        if (HasFailure())
            return;
    }
}

// Rolled systems with a second central star, long lists and notes.
SystemSheet Rolled(std::uint64_t seed) {
    SystemSheet sheet;
    SeededSource source;
    Generator(sheet, source).GenerateSystem(seed);
    return sheet;
}

// What nothing may cover: the bodies and the labels other than the one
// asked about.
void ExpectClear(const MapLayout& layout, const MapRect& rect, const MapLabel* self,
                 const std::string& what) {
    for (const MapSymbol& symbol : layout.symbols) {
        if (symbol.shape != rect) {
            EXPECT_FALSE(rect.Intersects(symbol.shape))
                << what << " on the body of row " << symbol.row;
        }
    }
    for (const MapLabel& label : layout.labels) {
        if (&label != self) {
            EXPECT_FALSE(rect.Intersects(label.bounds)) << what << " on " << label.text;
        }
    }
}

// Maps from a strip as low as a tiled window's to a tall narrow one: the
// note and the stars stay clear of bodies and labels, and nothing leaves the
// map; a note without room is kept for the window to show elsewhere.
TEST(MapLayout, TheNoteAndTheStarsCoverNothingAtAnySize) {
    struct Size {
        double width;
        double height;
    };
    const std::vector<Size> sizes = {{1016, 40}, {1016, 52},  {1016, 60},  {1016, 75},
                                     {1016, 90}, {1016, 130}, {1016, 220}, {640, 110},
                                     {400, 160}, {300, 400},  {200, 70},   {120, 300}};
    std::vector<std::pair<std::string, SystemSheet>> systems;
    for (const std::uint64_t seed : {42, 12, 23, 7})
        systems.emplace_back("seed " + std::to_string(seed), Rolled(seed));
    systems.emplace_back("the known system", KnownSystem());
    for (const auto& [name, sheet] : systems) {
        for (const Size size : sizes) {
            const Laid laid = Lay(sheet, size.width, size.height);
            const MapLayout& layout = laid.layout;
            const std::string what = name + " at " + std::to_string(int(size.width)) + "x" +
                                     std::to_string(int(size.height));
            ExpectTidy(layout, what);
            for (const MapLabel& label : layout.labels)
                if (label.role == LabelRole::Note)
                    ExpectClear(layout, label.bounds, &label, what + ": the note");
            for (const MapSymbol& symbol : layout.symbols)
                if (symbol.kind == BodyKind::CentralStar)
                    ExpectClear(layout, symbol.shape, nullptr,
                                what + ": the star of row " + std::to_string(symbol.row));
            for (const MapLabel& label : layout.labels)
                EXPECT_TRUE(label.bounds.y >= 0 && label.bounds.Bottom() <= layout.height)
                    << what << ": " << label.text;
            // Whatever is left out is said, in the map or beside it.
            EXPECT_EQ(layout.note.empty(), layout.LeftOutRows() == 0) << what;
            EXPECT_LE(std::ranges::count(layout.labels, LabelRole::Note, &MapLabel::role), 1)
                << what;
            if (HasFailure())
                return;
        }
    }
}

TEST(MapLayout, ANoteWithoutRoomIsKeptOutOfTheMap) {
    const SystemSheet sheet = Rolled(42);
    const MapLayout low = Lay(sheet, 1016, 52).layout;
    EXPECT_FALSE(low.NoteInMap());
    EXPECT_EQ(low.note, "Nicht in der Karte: " + GermanCount(low.LeftOutRows()) + " von " +
                            GermanCount(low.totalRows) + " Zeilen");
    // Low as it is, the map still shows the bodies on the axis.
    EXPECT_GT(low.shownRows, 10);
    const MapLayout tall = Lay(sheet, 1016, 150).layout;
    EXPECT_TRUE(tall.NoteInMap());
    EXPECT_EQ(TextsOf(tall, LabelRole::Note), std::vector<std::string>{tall.note});
    // Both central stars of a pair where there is height for them, the
    // second left out and counted where there is not.
    const SystemSheet pair = Rolled(23);
    EXPECT_NE(Lay(pair, 1016, 220).layout.SymbolOfRow(2), nullptr);
    const MapLayout cut = Lay(pair, 1016, 60).layout;
    EXPECT_EQ(cut.SymbolOfRow(2), nullptr);
    EXPECT_NE(cut.SymbolOfRow(1), nullptr);
}

// Central stars past the map's height: those that fit stand in the map from
// the first on, the rest are left out and counted in the note like any other
// rows, with orbits beside them or without, at the natural size (which stops
// at its greatest height) and in a window's.
TEST(MapLayout, CentralStarsThatDoNotFitAreLeftOutAndCounted) {
    struct Case {
        int stars;
        bool orbits;
        double width; // 0 for the natural size
        double height;
    };
    for (const Case& c : std::initializer_list<Case>{{58, false, 0, 0},
                                                     {59, false, 0, 0},
                                                     {60, false, 0, 0},
                                                     {80, true, 0, 0},
                                                     {200, true, 0, 0},
                                                     {60, false, 1016, 700},
                                                     {60, true, 400, 300},
                                                     {12, true, 640, 120}}) {
        std::vector<std::string> lines;
        for (int i = 1; i <= c.stars; ++i)
            lines.push_back("Z;;;Sonne-" + std::to_string(i) + ";Sonne;Ha G");
        if (c.orbits)
            for (const char* line : {"1;L;;Planet-1;Planet;3", ";;10;Begleiter-1;Mond;2", "2;-",
                                     "3;;;Gasriese-1;Gasriese;gG"})
                lines.emplace_back(line);
        const SystemSheet sheet =
            SheetOf(std::vector<std::string_view>(lines.begin(), lines.end()));
        const SystemReading reading = ReadSystem(sheet);
        const MapSize natural = NaturalMapSize(reading, FixedMetrics{});
        const double width = c.width > 0 ? c.width : natural.width;
        const double height = c.width > 0 ? c.height : natural.height;
        const MapLayout layout = LayoutSystemMap(reading, FixedMetrics{}, width, height);
        const std::string what = std::to_string(c.stars) + " stars" +
                                 (c.orbits ? " and orbits" : "") + " at " +
                                 std::to_string(int(width)) + "x" + std::to_string(int(height));
        ExpectTidy(layout, what);
        int stars = 0;
        for (const MapSymbol& symbol : layout.symbols) {
            if (symbol.kind != BodyKind::CentralStar)
                continue;
            // The first stars, in their order, none after a gap.
            EXPECT_EQ(symbol.row, ++stars) << what;
            EXPECT_LE(symbol.hit.Bottom(), layout.height) << what << ": row " << symbol.row;
            ExpectClear(layout, symbol.shape, nullptr,
                        what + ": the star of row " + std::to_string(symbol.row));
        }
        EXPECT_GT(stars, 0) << what;
        EXPECT_EQ(layout.totalRows, static_cast<int>(lines.size())) << what;
        EXPECT_EQ(layout.shownRows, static_cast<int>(layout.symbols.size())) << what;
        if (stars == c.stars && layout.LeftOutRows() == 0) {
            EXPECT_TRUE(layout.note.empty()) << what;
            continue;
        }
        EXPECT_GE(layout.LeftOutRows(), c.stars - stars) << what;
        EXPECT_EQ(layout.note, "Nicht in der Karte: " + GermanCount(layout.LeftOutRows()) +
                                   " von " + GermanCount(layout.totalRows) + " Zeilen")
            << what;
        // A picture of its natural size has room for the note.
        if (c.width == 0) {
            EXPECT_TRUE(layout.NoteInMap()) << what;
        }
        for (const MapLabel& label : layout.labels)
            if (label.role == LabelRole::Note)
                ExpectClear(layout, label.bounds, &label, what + ": the note");
    }
}

// Widths of a proportional font: a little over 6 pixels a character, so
// that the room of a list row is a sum of fractions.
class FractionalMetrics final : public TextMetrics {
public:
    double Width(std::string_view text) const override {
        return 6.1 * static_cast<double>(text.size());
    }
    double Height() const override { return 13; }
};

// A station under a belt between an empty orbit and a planet whose list is
// short: its name is wider than the column, but there is room beside it.
TEST(MapLayout, ANameWithRoomBesideItsColumnIsWhole) {
    const SystemSheet sheet = SheetOf({
        "Z;;;Sonne-1;Sonne;Ha G",                   // 1
        "1",                                        // 2
        "2",                                        // 3
        "3;;;Asteroiden-3;Asteroiden",              // 4
        ";;;Raumstation-1;RS;;;;;2;Min;6;6;5;1;Ja", // 5
        "4;;;Planet-2;Planet;6;keine;0%",           // 6
        ";;60;B-2;Ring",                            // 7
        "5",                                        // 8
        "6",                                        // 9
    });
    // "Raumstation-1" and its symbol need 96.3 pixels; the columns are 75 to
    // 85 wide, then wide enough, and the fractions of the sizes put the list
    // at any offset, where adding up its room may round it a little short.
    for (double width = 600; width < 1000; width += 0.37) {
        const std::string what = "width " + std::to_string(width);
        const SystemReading reading = ReadSystem(sheet);
        const MapLayout layout = LayoutSystemMap(reading, FractionalMetrics{}, width, 200);
        ExpectTidy(layout, what);
        const std::vector<std::string> names = TextsOf(layout, LabelRole::Name);
        EXPECT_NE(std::ranges::find(names, "Raumstation-1"), names.end()) << what;
        if (HasFailure())
            return;
    }
    // Where the columns beside are as full, it is shortened as before.
    const SystemSheet crowded = SheetOf({
        "Z;;;Sonne-1;Sonne;Ha G",                   // 1
        "1;;;Asteroiden-2;Asteroiden",              // 2
        ";;;Raumstation-7;RS;;;;;2;Min;6;6;5;1;Ja", // 3
        "2;;;Asteroiden-3;Asteroiden",              // 4
        ";;;Raumstation-1;RS;;;;;2;Min;6;6;5;1;Ja", // 5
        "3;;;Asteroiden-4;Asteroiden",              // 6
        ";;;Raumstation-8;RS;;;;;2;Min;6;6;5;1;Ja", // 7
    });
    const MapLayout layout = LayoutSystemMap(ReadSystem(crowded), FractionalMetrics{}, 300, 200);
    ExpectTidy(layout, "crowded");
    EXPECT_EQ(std::ranges::count(TextsOf(layout, LabelRole::Name), "Raumstation-1"), 0);
}

struct ShortenCase {
    const char* text;
    double width;
    const char* expected;
};

class ShortenMiddleTest : public ::testing::TestWithParam<ShortenCase> {};

TEST_P(ShortenMiddleTest, KeepsBothEnds) {
    EXPECT_EQ(ShortenMiddle(GetParam().text, GetParam().width, FixedMetrics{}),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Widths, ShortenMiddleTest,
                         ::testing::Values(ShortenCase{"Begleiter-12", 72, "Begleiter-12"},
                                           ShortenCase{"Begleiter-12", 71,
                                                       "Begle\x85"
                                                       "er-12"},
                                           ShortenCase{"Begleiter-12", 42, "Beg\x85-12"},
                                           ShortenCase{"Begleiter-12", 6, "\x85"},
                                           ShortenCase{"Begleiter-12", 5, ""}));

TEST(GermanCount, GroupsThousandsWithDots) {
    EXPECT_EQ(GermanCount(0), "0");
    EXPECT_EQ(GermanCount(999), "999");
    EXPECT_EQ(GermanCount(1000), "1.000");
    EXPECT_EQ(GermanCount(100000), "100.000");
    EXPECT_EQ(GermanCount(1234567), "1.234.567");
}

} // namespace
} // namespace kelvoran
