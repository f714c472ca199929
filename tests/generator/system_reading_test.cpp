/*
 * Checks how a sheet of cells is read into stars, orbits, satellites and stations, and whether
 * reading a few changed rows again ends at the same result. Readings are mostly compared as text:
 * Outline walks a SystemReading, Describe prints each body with what hangs below it, and small
 * hand-written sheets carry the outline they must give. Rolled systems are then held against the
 * same rules. The tests of ReadRowsAgain take a fresh ReadSystem of the edited sheet as their
 * measure, so the old reading has to be made before the edit.
 */
#include "generator/dice.h"
#include "generator/generator.h"
#include "generator/system_reading.h"
#include "tests/support/sheet_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvoran {
namespace {

using testing::SheetOf;

// The words are part of the expected outlines below, so both must change together. Without a
// default, a compiler that checks switches over enums can point out a kind that has no case.
const char* KindName(BodyKind kind) {
    switch (kind) {
    case BodyKind::CentralStar:
        return "Star";
    case BodyKind::OrbitingStar:
        return "OrbitingStar";
    case BodyKind::ClearedOrbit:
        return "Cleared";
    case BodyKind::EmptyOrbit:
        return "Empty";
    case BodyKind::GasGiant:
        return "GasGiant";
    case BodyKind::AsteroidBelt:
        return "Belt";
    case BodyKind::Planet:
        return "Planet";
    case BodyKind::Moon:
        return "Moon";
    case BodyKind::Ring:
        return "Ring";
    case BodyKind::Station:
        return "Station";
    }
    return "?";
}

const char* ReasonName(UnplacedReason reason) {
    switch (reason) {
    case UnplacedReason::Blank:
        return "blank";
    case UnplacedReason::UnknownKind:
        return "unknown";
    case UnplacedReason::NoParent:
        return "no parent";
    }
    return "?";
}

// A body and what the reading placed under it, one line each, indented by
// depth: "Moon Begleiter-1@5 d=60 size=3", with the values it read.
void Describe(const Body& body, int depth, std::string& out) {
    // Each level adds two spaces, so a moon's station starts after four. A negative depth would
    // become a huge length in the cast.
    out += std::string(static_cast<std::size_t>(2 * depth), ' ') + KindName(body.kind);
    if (!body.Name().empty())
        out += " " + std::string(body.Name());
    out += "@" + std::to_string(body.row);
    // An absent value prints nothing while a 0 that was read does: a planet of size "0" gives "
    // size=0", one of size "gross" gives no size at all.
    if (body.starType)
        out += " type=" + std::to_string(*body.starType);
    if (body.size)
        out += " size=" + std::to_string(*body.size);
    if (body.distance)
        out += " d=" + std::to_string(*body.distance);
    if (body.populationGrade > 0)
        out += " pop=" + std::to_string(body.populationGrade);
    out += "\n";
    // Stations first keeps a body's rows in sheet order: a station below a satellite belongs to
    // that satellite, so the body's own stations stand above its first moon or ring.
    for (const Body& station : body.stations)
        Describe(station, depth + 1, out);
    for (const Body& satellite : body.satellites)
        Describe(satellite, depth + 1, out);
}

// The whole reading as readable lines, so that a failure shows both sides.
std::string Outline(const SystemReading& reading) {
    std::string out;
    for (const Body& star : reading.centralStars)
        Describe(star, 0, out);
    // Central stars and unplaced rows stand apart from the orbits, so only the number after @
    // tells a line's place in the sheet. In StationsPastRowsOfNoPlace the star of row 7 comes out
    // first.
    for (const Orbit& orbit : reading.orbits) {
        out += "[" + std::to_string(orbit.number) + (orbit.inLifeZone ? " L" : "") + "] ";
        Describe(orbit.body, 0, out);
    }
    for (const OtherRow& other : reading.otherRows)
        out += "other@" + std::to_string(other.row) + " " + ReasonName(other.reason) + "\n";
    return out;
}

struct ReadingCase {
    const char* name;
    std::vector<std::string_view> lines;
    const char* outline;
};

void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.name;
}

class SystemReadingTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(SystemReadingTest, PlacesEveryRow) {
    const ReadingCase& c = GetParam();
    const SystemSheet sheet = SheetOf(c.lines);
    SystemReading reading = ReadSystem(sheet);
    EXPECT_EQ(Outline(reading), c.outline);
    // Blank and unknown rows count as data rows too; the header and the trailing empty row do not.
    EXPECT_EQ(reading.dataRows, static_cast<int>(c.lines.size()));
    // Bodies refer to the stations and satellites the reading keeps: a moved
    // reading, as a window holds it, still finds them.
    std::optional<SystemReading> held;
    held = std::move(reading);
    EXPECT_EQ(Outline(*held), c.outline);
}

// In HandEditedGarbage both rows numbered 2 stay orbits of their own and "+4" reads as 4, while
// "0", "Orbit" and "X" leave their rows unknown. The moon in row 10 goes under Planet-2 of row 8,
// since row 9 between them found no place; its distance "weit" stays absent and its size -2 is
// kept as written. The last argument makes each case's name the test's name, so names must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SystemReadingTest,
    ::testing::Values(
        ReadingCase{"CentralPairAndOrbitsWithoutBodies",
                    {"Z;;;Sonne-1;Sonne;Ha F", "Z;;;Sonne-2;Sonne;WZ C", "1;L", "2;L", "3"},
                    "Star Sonne-1@1 type=12\n"
                    "Star Sonne-2@2 type=3\n"
                    "[1 L] Empty@3\n"
                    "[2 L] Empty@4\n"
                    "[3] Empty@5\n"},
        // Below a gas giant its station, then its satellites by row, each
        // with its own station; a planet's moon below the planet.
        ReadingCase{"SatellitesUnderGasGiantAndPlanet",
                    {"Z;;;Sonne-1;Sonne;Ha G", "5;;;Gasriese-1;Gasriese;gG",
                     ";;;Raumstation-1;RS;;;;;2;Mil;3;4;5;6;Ja",
                     ";;180;Begleiter-1;Mond;4;keine;0%",
                     ";;;Raumstation-2;RS;;;;;1;For;1;1;1;1;Ja", ";;240;Begleiter-2;Ring",
                     "6;;;Planet-1;Planet;7;standard;40%;5;6;Hom;4;5;6;7;Ja",
                     ";;14;Begleiter-3;Mond;2;keine;0%"},
                    "Star Sonne-1@1 type=13\n"
                    "[5] GasGiant Gasriese-1@2\n"
                    "  Station Raumstation-1@3 pop=2\n"
                    "  Moon Begleiter-1@4 size=4 d=180\n"
                    "    Station Raumstation-2@5 pop=1\n"
                    "  Ring Begleiter-2@6 d=240\n"
                    "[6] Planet Planet-1@7 size=7 pop=6\n"
                    "  Moon Begleiter-3@8 size=2 d=14\n"},
        ReadingCase{"StationBelowBelt",
                    {"3;L;;Asteroiden-1;Asteroiden", ";;;Raumstation-1;RS;;;;;3;Min;2;3;4;5;Ja",
                     "4;;;Asteroiden-2;Asteroiden"},
                    "[3 L] Belt Asteroiden-1@1\n"
                    "  Station Raumstation-1@2 pop=3\n"
                    "[4] Belt Asteroiden-2@3\n"},
        ReadingCase{"OrbitingStarWithClearedNeighbours",
                    {"Z;;;Sonne-1;Sonne;Ha F", "3;L;;Planet-1;Planet;0;keine;0%", "4;-",
                     "5;;;Sonne-2;Sonne;Ha G", "6;-", "7;;;Gasriese-1;Gasriese;kG"},
                    "Star Sonne-1@1 type=12\n"
                    "[3 L] Planet Planet-1@2 size=0\n"
                    "[4] Cleared@3\n"
                    "[5] OrbitingStar Sonne-2@4 type=13\n"
                    "[6] Cleared@5\n"
                    "[7] GasGiant Gasriese-1@6\n"},
        // Rows another program or a hand wrote: kept, never guessed at.
        ReadingCase{"HandEditedGarbage",
                    {";;40;Begleiter-1;Mond;2", "Z;;;Sonne-1;Sonne;G2 V", ";;;Raumstation-1;RS", "",
                     "X;;;Schiff;Raumschiff", "Orbit;;;Sonne-2;Sonne;Ha A",
                     "2;;;Planet-1;Planet;gross;;;;viele", "2;;;Planet-2;Planet;3",
                     "3;;;Begleiter-2;Mond;1", ";;weit;Begleiter-3;Mond;-2",
                     "+4;;;Gasriese-1;Gasriese;xG", ";;;;Planet;5", "0;;;Planet-3;Planet;5",
                     "Z;;;Planet-4;Planet;5"},
                    "Star Sonne-1@2\n"
                    "[2] Planet Planet-1@7\n"
                    "[2] Planet Planet-2@8 size=3\n"
                    "  Moon Begleiter-3@10 size=-2\n"
                    "[4] GasGiant Gasriese-1@11\n"
                    "other@1 no parent\n"
                    "other@3 no parent\n"
                    "other@4 blank\n"
                    "other@5 unknown\n"
                    "other@6 unknown\n"
                    "other@9 unknown\n"
                    "other@12 unknown\n"
                    "other@13 unknown\n"
                    "other@14 unknown\n"},
        // Rows that find no place, and a central star, part no station from
        // the satellite or body above them.
        ReadingCase{"StationsPastRowsOfNoPlace",
                    {"4;;;Planet-1;Planet;5", "", ";;;Raumstation-1;RS", ";;30;Begleiter-1;Mond;2",
                     "X;;;Schiff;Raumschiff", ";;;Raumstation-2;RS", "Z;;;Sonne-1;Sonne;Ha G",
                     ";;;Raumstation-3;RS", "5", "", ";;50;Begleiter-2;Ring"},
                    "Star Sonne-1@7 type=13\n"
                    "[4] Planet Planet-1@1 size=5\n"
                    "  Station Raumstation-1@3\n"
                    "  Moon Begleiter-1@4 size=2 d=30\n"
                    "    Station Raumstation-2@6\n"
                    "    Station Raumstation-3@8\n"
                    "[5] Empty@9\n"
                    "  Ring Begleiter-2@11 d=50\n"
                    "other@2 blank\n"
                    "other@5 unknown\n"
                    "other@10 blank\n"},
        // A station belongs to the satellite above it, and every later one
        // too, until the next satellite or orbit.
        ReadingCase{"StationsFollowTheLatestSatellite",
                    {"8;;;Gasriese-1;Gasriese;mG", ";;120;Begleiter-1;Ring", ";;;Raumstation-1;RS",
                     ";;;Raumstation-2;RS", ";;140;Begleiter-2;Mond;5", "9", ";;;Raumstation-3;RS"},
                    "[8] GasGiant Gasriese-1@1\n"
                    "  Ring Begleiter-1@2 d=120\n"
                    "    Station Raumstation-1@3\n"
                    "    Station Raumstation-2@4\n"
                    "  Moon Begleiter-2@5 size=5 d=140\n"
                    "[9] Empty@6\n"
                    "  Station Raumstation-3@7\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names and size kinds are compared whole, exactly and with case.
TEST(SystemReading, KnowsStarTypeNamesAndSizeKindsByTheirWholeText) {
    // Code 0 is a real star type, so an unknown name has to give nullopt and not 0. The size kinds
    // further down rank from 1, which leaves 0 free to mean no match.
    const std::pair<std::string_view, std::optional<int>> stars[] = {
        {"SL", 0},
        {"NS", 1},
        {"WZ B", 2},
        {"Ha G", 13},
        {"Gi D", 14},
        {"Su G", 23},
        {"Ha K", std::nullopt},
        {"ha G", std::nullopt},
        {"Ha G ", std::nullopt},
        {"13", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, code] : stars)
        EXPECT_EQ(StarTypeOfName(name), code) << '"' << name << '"';
    const std::pair<std::string_view, int> sizes[] = {
        {"kG", 1}, {"mG", 2}, {"gG", 3}, {"KG", 0}, {"gG ", 0}, {"G", 0}, {"", 0},
    };
    for (const auto& [kind, rank] : sizes)
        EXPECT_EQ(GasGiantRank(kind), rank) << '"' << kind << '"';
}

// A new sheet still has one empty row below its header. The empty outline shows that this trailing
// row is not reported as a blank one.
TEST(SystemReading, EmptySheetHasNothing) {
    const SystemSheet sheet;
    const SystemReading reading = ReadSystem(sheet);
    EXPECT_EQ(reading.dataRows, 0);
    EXPECT_EQ(Outline(reading), "");
    EXPECT_EQ(reading.header.Cell(colName), "Name");
}

TEST(SystemReading, KeepsCellsAndTheLifeZoneMarks) {
    const SystemSheet sheet =
        SheetOf({"1;L", "2;-", "3;L;;Planet-1;Planet;5;standard;40%;5;6;Hom;4;5;6;7;Ja", "4;;"});
    const SystemReading reading = ReadSystem(sheet);
    // The marks come back as orbit numbers; the "-" of orbit 2 does not count. The extra
    // parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(reading.LifeZone(), (std::vector<int>{1, 3}));
    EXPECT_EQ(reading.PlacedRows(), 4);
    const Body& planet = reading.orbits[2].body;
    for (int c = 0; c < ColumnCount; ++c)
        EXPECT_EQ(planet.cells.Cell(c), sheet.CellText(c, 3)) << "column " << c;
    EXPECT_EQ(planet.cells.Cell(ColumnCount), "");
    EXPECT_TRUE(planet.IsPopulatedWorld());
    EXPECT_EQ(planet.Settlement(), "Hom");
}

// Every rolled system reads without a row left over, in the order it was
// rolled: the reading's rules are those of the rolls.
TEST(SystemReading, RolledSystemsPlaceEveryRow) {
    SystemSheet sheet;
    SeededSource source;
    Generator generator(sheet, source);
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        generator.GenerateSystem(seed);
        const SystemReading reading = ReadSystem(sheet);
        // The message may call front(), because it is evaluated only when the check fails and
        // otherRows therefore has an entry.
        ASSERT_TRUE(reading.otherRows.empty())
            << "seed " << seed << ", row " << reading.otherRows.front().row;
        ASSERT_EQ(reading.PlacedRows(), sheet.RowCount() - 2) << "seed " << seed;
        // Starting from 0 demands numbers of at least 1 that rise strictly, so a repeated orbit
        // fails too.
        int previous = 0;
        for (const Orbit& orbit : reading.orbits) {
            EXPECT_GT(orbit.number, previous) << "seed " << seed;
            previous = orbit.number;
            // Each orbit starts again from 0: its satellites need a positive distance, each
            // farther out than the one before, moon or ring alike.
            int distance = 0;
            for (const Body& satellite : orbit.body.satellites) {
                ASSERT_TRUE(satellite.distance.has_value()) << "seed " << seed;
                EXPECT_GT(*satellite.distance, distance) << "seed " << seed;
                distance = *satellite.distance;
            }
        }
    }
}

// Reading only the changed rows again.

// A sheet with a row of every sort: stars, orbits, satellites, stations, a
// station before any orbit and a row of an unknown kind.
SystemSheet SheetOfEverySort() {
    // The edit cases address rows by the numbers noted at the line ends, so a row added in the
    // middle would shift their targets. Row 12 is the trailing empty one.
    return SheetOf({
        "Z;;;Sonne-1;Sonne;Ha F",                                   // 1
        ";;;Raumstation-0;RS",                                      // 2: before any orbit
        "1;L;;Planet-1;Planet;3;keine;0%",                          // 3
        "2;L",                                                      // 4
        "3;L;;Gasriese-1;Gasriese;gG",                              // 5
        ";;;Raumstation-1;RS;;;;;2;Mil;1;1;1;1;Ja",                 // 6
        ";;180;Begleiter-1;Ring",                                   // 7
        ";;400;Begleiter-2;Mond;6;standard;40%;5;6;Hom;4;5;6;7;Ja", // 8
        ";;;Raumstation-2;RS",                                      // 9: the moon's
        "4;;;Asteroiden-1;Asteroiden",                              // 10
        ";;;;Komet",                                                // 11: unknown
    });
}

struct CellEdit {
    int column;
    int row;
    std::string_view text;
};

struct RereadCase {
    const char* name;
    std::vector<CellEdit> edits;
    bool readsAgain; // false: the whole sheet must be read
};

void PrintTo(const RereadCase& c, std::ostream* os) {
    *os << c.name;
}

// GoogleTest registers these cases with the prefix "Edits/", which lets the plain tests further
// down share the suite name without using the fixture.
class RowsReadAgain : public ::testing::TestWithParam<RereadCase> {};

// Where the rows read again, the reading is the one of a fresh read.
TEST_P(RowsReadAgain, GiveWhatAFreshReadingGivesOrRefuse) {
    const RereadCase& c = GetParam();
    SystemSheet sheet = SheetOfEverySort();
    SystemReading reading = ReadSystem(sheet);
    // The first edit replaces both start values and later ones widen the span, both ends included.
    // SeveralRowsAtOnce edits rows 5, 7 and 9, so the unchanged rows 6 and 8 are read again with
    // them.
    int first = std::numeric_limits<int>::max();
    int last = 0;
    for (const CellEdit& edit : c.edits) {
        sheet.SetCellText(edit.text, edit.column, edit.row);
        first = std::min(first, edit.row);
        last = std::max(last, edit.row);
    }
    // The reading still describes the sheet before the edits; the call must bring it up to date or
    // refuse. After a refusal nothing is asked of its contents here.
    ASSERT_EQ(ReadRowsAgain(reading, sheet, first, last), c.readsAgain);
    if (c.readsAgain) {
        EXPECT_EQ(Outline(reading), Outline(ReadSystem(sheet)));
    }
}

// Rows read again while each keeps its sort: a star stays a star, an orbit an orbit, a satellite a
// satellite, and a row without a place stays without one, whatever its values become. An edit that
// changes the sort is refused, as it can move rows nobody edited. Once the moon in row 8 is a
// station, the latest satellite above row 9 is the ring in row 7, so the station in row 9 would
// change its parent.
INSTANTIATE_TEST_SUITE_P(
    Edits, RowsReadAgain,
    ::testing::Values(
        RereadCase{"AName", {{colName, 3, "Heimat"}}, true},
        RereadCase{"APlanetsSize", {{colSize, 3, "6"}}, true},
        RereadCase{"ASizeThatIsNoNumber", {{colSize, 3, "gross"}}, true},
        RereadCase{"APlanetBecomesAGasGiant", {{colType, 3, "Gasriese"}}, true},
        RereadCase{"AnEmptyOrbitIsCleared", {{colLifeZone, 4, "-"}}, true},
        RereadCase{"AnOrbitsNumber", {{colOrbit, 5, "7"}}, true},
        RereadCase{"TheLifeZoneMark", {{colLifeZone, 3, ""}}, true},
        RereadCase{"AStarsType", {{colSize, 1, "WZ C"}}, true},
        RereadCase{"ARingBecomesAMoon", {{colType, 7, "Mond"}, {colSize, 7, "2"}}, true},
        RereadCase{"AMoonsDistance", {{colCompanion, 8, "90"}}, true},
        RereadCase{"AStationsPopulation", {{colPopulation, 6, "5"}}, true},
        RereadCase{"AStationWithoutParentStaysOne", {{colName, 2, "RS-0"}}, true},
        RereadCase{"AnUnknownRowBecomesBlank", {{colType, 11, ""}}, true},
        RereadCase{"SeveralRowsAtOnce",
                   {{colName, 5, "Riese"}, {colCompanion, 7, "200"}, {colPopulation, 9, "1"}},
                   true},
        RereadCase{"AMoonBecomesAStation", {{colType, 8, "RS"}}, false},
        RereadCase{"APlanetLosesItsOrbit", {{colOrbit, 3, ""}}, false},
        RereadCase{"AStarBecomesAnOrbit", {{colOrbit, 1, "1"}}, false},
        RereadCase{"AStationWithoutParentBecomesAPlanet",
                   {{colOrbit, 2, "1"}, {colType, 2, "Planet"}},
                   false},
        RereadCase{
            "AnUnknownRowBecomesAPlanet", {{colOrbit, 11, "5"}, {colType, 11, "Planet"}}, false},
        RereadCase{"AnEmptyOrbitBecomesBlank", {{colOrbit, 4, ""}, {colLifeZone, 4, ""}}, false},
        RereadCase{"TheTrailingEmptyRow", {{colName, 12, "Neu"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowsReadAgain, RefuseRowsThatAreNotTheReadings) {
    SystemSheet sheet = SheetOfEverySort();
    SystemReading reading = ReadSystem(sheet);
    // The three refusals must leave the reading usable, since the fourth call on it succeeds. They
    // cover the header, a span whose end lies before its start, and the trailing empty row 12.
    EXPECT_FALSE(ReadRowsAgain(reading, sheet, 0, 0)) << "the header row";
    EXPECT_FALSE(ReadRowsAgain(reading, sheet, 5, 4));
    EXPECT_FALSE(ReadRowsAgain(reading, sheet, 1, 12));
    EXPECT_TRUE(ReadRowsAgain(reading, sheet, 1, 11)) << "every row, none changed";
    // Comes last, because from here on the sheet has a row the reading does not know. Row 3 is
    // unchanged, yet the different size alone is enough to refuse.
    sheet.SetRowCount(sheet.RowCount() + 1);
    EXPECT_FALSE(ReadRowsAgain(reading, sheet, 3, 3)) << "the sheet has a row more";
}

// Random cells of rolled systems given texts that change the rows' kinds,
// values and numbers: each time the rows read again, the reading is that of
// a fresh read of the whole sheet.
TEST(RowsReadAgain, FollowRandomEditsOfRolledSystemsExactly) {
    // With fewer texts than the array's size, the rest would be empty and clear cells more often.
    // "99999" lies past the 16-bit range of cell numbers and reads as none.
    constexpr std::array<std::string_view, 24> texts = {
        "",     "Z",  "L",    "-",     "1",        "4",          "12",     "+3",
        "-2",   "40", "x",    "Sonne", "Gasriese", "Asteroiden", "Planet", "Mond",
        "Ring", "RS", "Ha F", "WZ C",  "gG",       "kG",         "6",      "99999"};
    constexpr std::array<int, 8> columns = {colOrbit, colLifeZone, colCompanion,  colName,
                                            colType,  colSize,     colPopulation, colSettlement};
    // The engine's numbers are fixed by the standard, but what uniform_int_distribution makes of
    // them is up to the library, so the edits can differ between platforms.
    std::mt19937 random(19);
    SystemSheet sheet;
    SeededSource source;
    Generator generator(sheet, source);
    int readAgain = 0;
    int refused = 0;
    for (std::uint64_t seed = 0; seed < 60; ++seed) {
        generator.GenerateSystem(seed);
        SystemReading reading = ReadSystem(sheet);
        const int rows = sheet.RowCount() - 2;
        // The edits pile up on one sheet and the reading is carried along, so a mistake left by
        // one step can still show in a later comparison.
        for (int edit = 0; edit < 40; ++edit) {
            const int row = std::uniform_int_distribution<int>(1, rows)(random);
            const int column = columns[random() % columns.size()];
            const std::string_view text = texts[random() % texts.size()];
            sheet.SetCellText(text, column, row);
            if (!ReadRowsAgain(reading, sheet, row, row)) {
                ++refused;
                // The refused edit is already in the sheet. Without a full read the reading would
                // lag behind and spoil the comparisons that follow.
                reading = ReadSystem(sheet);
                continue;
            }
            ++readAgain;
            ASSERT_EQ(Outline(reading), Outline(ReadSystem(sheet)))
                << "seed " << seed << ", \"" << text << "\" into column " << column << " of row "
                << row;
        }
    }
    // Both ways were taken often.
    EXPECT_GT(readAgain, 1000);
    // 60 systems of 40 edits make 2400, each counted once, so the two bounds leave room for the
    // split to vary.
    EXPECT_GT(refused, 200);
}

} // namespace
} // namespace kelvoran
