// A sector document on its own: its edits and their undo, the systems held
// in it as documents of their own, and the saved state of both together.
#include "document/sector_document.h"

#include "document/system_document.h"
#include "storage/system_file.h"
#include "tests/support/sheet_fixture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUndoStack>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelvoran {
namespace {

using testing::SheetOf;

std::string Bytes(const SystemSheet& sheet) {
    std::string bytes;
    AppendSystemText(sheet, bytes);
    return bytes;
}

// The documents the sector lets go of, in order.
std::shared_ptr<std::vector<SystemDocument*>> Leaving(SectorDocument& sector) {
    auto leaving = std::make_shared<std::vector<SystemDocument*>>();
    QObject::connect(&sector, &SectorDocument::SystemLeaving,
                     [leaving](SystemDocument* document) { leaving->push_back(document); });
    return leaving;
}

constexpr std::uint64_t SectorSeed = 20261226;

// A rolled subsector and one of its occupied hexes.
struct Rolled {
    SectorDocument sector{RollSector("Randzone", 8, 10, 50, SectorSeed)};
    HexCoord hex = sector.Hexes().begin()->first;
    SystemDocument& system = *sector.SystemOf(hex);
};

TEST(SectorDocument, IsModifiedBySectorAndSystemEditsUntilSavedOrUndone) {
    Rolled rolled;
    SectorDocument& sector = rolled.sector;
    QSignalSpy modified(&sector, &SectorDocument::ModifiedChanged);
    EXPECT_FALSE(sector.Modified());

    // An edit in a system's own history is an edit of the sector.
    ASSERT_TRUE(rolled.system.TypeCell(colName, 1, "Heimat", QStringLiteral("Eingabe")));
    EXPECT_TRUE(sector.Modified());
    rolled.system.UndoStack().undo();
    EXPECT_FALSE(sector.Modified());
    ASSERT_EQ(modified.count(), 2);

    // The sector's own edit, then saving: the sector and all its systems.
    ASSERT_TRUE(rolled.system.TypeCell(colName, 1, "Heimat", QStringLiteral("Eingabe")));
    ASSERT_TRUE(sector.RenameHex(rolled.hex, "Kernwelt"));
    EXPECT_TRUE(sector.Modified());
    sector.MarkSaved(QStringLiteral("/tmp/randzone.KVS"));
    EXPECT_FALSE(sector.Modified());
    EXPECT_FALSE(rolled.system.Modified());
    EXPECT_EQ(sector.FilePath(), QStringLiteral("/tmp/randzone.KVS"));
    // The systems are saved in the sector's file, none in one of its own.
    EXPECT_TRUE(rolled.system.FilePath().isEmpty());

    // Undone past the save, on either stack, and back again.
    sector.UndoStack().undo();
    EXPECT_TRUE(sector.Modified());
    EXPECT_EQ(sector.HexAt(rolled.hex)->name, DefaultSystemName(rolled.hex));
    sector.UndoStack().redo();
    EXPECT_FALSE(sector.Modified());
    rolled.system.UndoStack().undo();
    EXPECT_TRUE(sector.Modified());
    rolled.system.UndoStack().redo();
    EXPECT_FALSE(sector.Modified());
}

TEST(SectorDocument, RollsAnEmptyHexAsTheSectorWouldHaveRolledIt) {
    // Density 0: the sector's seed, but no system in it yet.
    SectorDocument sector(RollSector("Leer", 8, 10, 0, SectorSeed));
    ASSERT_TRUE(sector.Hexes().empty());
    const HexCoord hex{3, 4};
    EXPECT_EQ(sector.RollHex(hex), SystemSeedOfHex(SectorSeed, hex));
    const SectorSystem expected = RollSectorSystem(hex, SystemSeedOfHex(SectorSeed, hex));
    const SectorDocument::Hex* entry = sector.HexAt(hex);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, expected.name);
    EXPECT_EQ(entry->Seed(), expected.seed);
    EXPECT_EQ(entry->document->Seed(), expected.seed);
    EXPECT_EQ(Bytes(entry->document->Sheet()), Bytes(expected.sheet));
    EXPECT_EQ(entry->summary.planets, SummarizeSystem(expected.sheet).planets);
    // The same hex of the whole sector at full density holds the same system.
    const Sector full = RollSector("Voll", 8, 10, 100, SectorSeed);
    EXPECT_EQ(Bytes(full.SystemAt(hex)->sheet), Bytes(expected.sheet));

    // A seed of the user's, and a hex outside the sector.
    EXPECT_EQ(sector.RollHex({5, 5}, 42u), 42u);
    EXPECT_EQ(Bytes(sector.SystemOf({5, 5})->Sheet()), Bytes(RollSectorSystem({5, 5}, 42).sheet));
    EXPECT_FALSE(sector.RollHex({9, 1}));
    EXPECT_FALSE(sector.RollHex({1, 11}));
    EXPECT_EQ(sector.UndoStack().count(), 2);
}

TEST(SectorDocument, ARerollKeepsTheNameAndUndoBringsBackTheSameDocument) {
    Rolled rolled;
    SectorDocument& sector = rolled.sector;
    ASSERT_TRUE(sector.RenameHex(rolled.hex, "Kernwelt"));
    const std::string before = Bytes(rolled.system.Sheet());
    const auto leaving = Leaving(sector);

    ASSERT_EQ(sector.RollHex(rolled.hex, 7u), 7u);
    EXPECT_EQ(*leaving, (std::vector<SystemDocument*>{&rolled.system}));
    EXPECT_NE(sector.SystemOf(rolled.hex), &rolled.system);
    EXPECT_EQ(sector.HexAt(rolled.hex)->name, "Kernwelt");
    EXPECT_EQ(sector.HexAt(rolled.hex)->Seed(), 7u);
    EXPECT_EQ(Bytes(sector.SystemOf(rolled.hex)->Sheet()),
              Bytes(RollSectorSystem(rolled.hex, 7).sheet));

    sector.UndoStack().undo();
    EXPECT_EQ(sector.SystemOf(rolled.hex), &rolled.system);
    EXPECT_EQ(Bytes(rolled.system.Sheet()), before);
    EXPECT_EQ(sector.HexOf(rolled.system), rolled.hex);
}

// Every hex's system is what the roller writes for the seed filed with it:
// a roll in the hex's own window files its seed, its undo the old one, and
// typing keeps the seed the roll left.
TEST(SectorDocument, AHexsSeedFollowsRollsOfItsSystemAndTheirUndo) {
    Rolled rolled;
    SectorDocument& sector = rolled.sector;
    const std::uint64_t rolledWith = SystemSeedOfHex(SectorSeed, rolled.hex);
    const auto filed = [&] {
        const Sector snapshot = sector.Snapshot();
        const SectorSystem* system = snapshot.SystemAt(rolled.hex);
        EXPECT_TRUE(system);
        return system ? std::pair(system->seed, Bytes(system->sheet))
                      : std::pair(std::optional<std::uint64_t>(), std::string());
    };
    ASSERT_EQ(filed().first, rolledWith);

    ASSERT_EQ(GenerateSystem(rolled.system, 99), 99u);
    EXPECT_EQ(sector.HexAt(rolled.hex)->Seed(), 99u);
    EXPECT_EQ(filed(), std::pair(std::optional<std::uint64_t>(99),
                                 Bytes(RollSectorSystem(rolled.hex, 99).sheet)));
    ASSERT_TRUE(rolled.system.TypeCell(colName, 1, "Heimat", QStringLiteral("Eingabe")));
    EXPECT_EQ(filed().first, 99u) << "an edit keeps the seed";

    rolled.system.UndoStack().undo();
    rolled.system.UndoStack().undo();
    EXPECT_EQ(filed(), std::pair(std::optional<std::uint64_t>(rolledWith),
                                 Bytes(RollSectorSystem(rolled.hex, rolledWith).sheet)));
    rolled.system.UndoStack().redo();
    EXPECT_EQ(filed().first, 99u);

    // Taken out and put back by the sector's own history, it keeps its seed.
    ASSERT_TRUE(sector.RemoveSystem(rolled.hex));
    sector.UndoStack().undo();
    EXPECT_EQ(filed().first, 99u);
}

TEST(SectorDocument, RemoveAndUndoBringBackTheSystemWithItsEditsAndRoutes) {
    Rolled rolled;
    SectorDocument& sector = rolled.sector;
    const HexCoord other = std::next(sector.Hexes().begin())->first;
    ASSERT_TRUE(sector.AddRoute({rolled.hex, other, 1}));
    ASSERT_TRUE(rolled.system.TypeCell(colName, 1, "Heimat", QStringLiteral("Eingabe")));
    QSignalSpy changed(&sector, &SectorDocument::HexChanged);

    ASSERT_TRUE(sector.RemoveSystem(rolled.hex));
    EXPECT_FALSE(sector.HexAt(rolled.hex));
    EXPECT_FALSE(sector.HexOf(rolled.system));
    EXPECT_TRUE(sector.Routes().empty()) << "a route to an empty hex";
    EXPECT_FALSE(sector.RemoveSystem(rolled.hex));
    // The removed system's edits no longer count; the removal does.
    EXPECT_TRUE(sector.Modified());
    EXPECT_EQ(sector.Snapshot().SystemAt(rolled.hex), nullptr);

    sector.UndoStack().undo();
    ASSERT_EQ(sector.SystemOf(rolled.hex), &rolled.system);
    EXPECT_EQ(rolled.system.Sheet().CellText(colName, 1), "Heimat");
    ASSERT_EQ(sector.Routes().size(), 1u);
    EXPECT_EQ(sector.Routes()[0].to, other);
    // Its own history came with it: its edit can still be undone.
    ASSERT_TRUE(rolled.system.UndoStack().canUndo());
    rolled.system.UndoStack().undo();
    EXPECT_NE(rolled.system.Sheet().CellText(colName, 1), "Heimat");
    EXPECT_GE(changed.count(), 3);
    for (const QList<QVariant>& signal : changed)
        EXPECT_EQ(signal[0].value<HexCoord>(), rolled.hex);
}

TEST(SectorDocument, KeepsEachSummaryUpToDateWithItsSystem) {
    SectorDocument sector;
    const HexCoord hex{2, 3};
    ASSERT_TRUE(sector.InsertSystem(hex, SheetOf({
                                             "Z;;;Sonne-1;Sonne;Ha F",
                                             "1;L;;Planet-1;Planet;3;keine;0%",
                                             "2;L;;Planet-2;Planet;6;standard;40%;5;6;Hom",
                                         })));
    EXPECT_EQ(sector.HexAt(hex)->name, "System 0203");
    EXPECT_FALSE(sector.HexAt(hex)->Seed());
    SystemDocument& system = *sector.SystemOf(hex);
    EXPECT_EQ(sector.HexAt(hex)->summary.planets, 2);
    EXPECT_EQ(sector.HexAt(hex)->summary.highestPopulation, 6);

    ASSERT_TRUE(system.TypeCell(colPopulation, 3, "9", QStringLiteral("Eingabe")));
    EXPECT_EQ(sector.HexAt(hex)->summary.highestPopulation, 9);
    ASSERT_TRUE(system.RemoveRow(2, QStringLiteral("Zeile löschen")));
    EXPECT_EQ(sector.HexAt(hex)->summary.planets, 1);
    system.UndoStack().undo();
    EXPECT_EQ(sector.HexAt(hex)->summary.planets, 2);
    // A document taken out is no longer followed.
    ASSERT_TRUE(sector.RemoveSystem(hex));
    ASSERT_TRUE(system.TypeCell(colPopulation, 3, "2", QStringLiteral("Eingabe")));
    sector.UndoStack().undo();
    // Back, it is summarised as it is now, with the edit made while it was out.
    EXPECT_EQ(sector.HexAt(hex)->summary.highestPopulation, 2);
}

TEST(SectorDocument, SnapshotAndLoadCarryEverything) {
    Rolled rolled;
    SectorDocument& sector = rolled.sector;
    const HexCoord other = std::next(sector.Hexes().begin())->first;
    ASSERT_TRUE(sector.AddRoute({rolled.hex, other, 2}));
    ASSERT_TRUE(sector.RenameRouteKind(0, "Hauptlinie"));
    ASSERT_TRUE(rolled.system.TypeCell(colName, 1, "Heimat", QStringLiteral("Eingabe")));
    const Sector snapshot = sector.Snapshot();
    EXPECT_EQ(snapshot.name, "Randzone");
    EXPECT_EQ(snapshot.seed, SectorSeed);
    EXPECT_EQ(snapshot.systems.size(), sector.Hexes().size());
    EXPECT_EQ(snapshot.SystemAt(rolled.hex)->sheet.CellText(colName, 1), "Heimat");
    EXPECT_EQ(snapshot.routeKinds[0].name, "Hauptlinie");

    SectorDocument copy;
    copy.Load(snapshot, QStringLiteral("/tmp/kopie.KVS"));
    EXPECT_FALSE(copy.Modified());
    EXPECT_FALSE(copy.UndoStack().canUndo());
    const Sector again = copy.Snapshot();
    ASSERT_EQ(again.systems.size(), snapshot.systems.size());
    for (std::size_t i = 0; i < again.systems.size(); ++i) {
        EXPECT_EQ(again.systems[i].hex, snapshot.systems[i].hex);
        EXPECT_EQ(again.systems[i].name, snapshot.systems[i].name);
        EXPECT_EQ(again.systems[i].seed, snapshot.systems[i].seed);
        EXPECT_EQ(Bytes(again.systems[i].sheet), Bytes(snapshot.systems[i].sheet));
    }
    ASSERT_EQ(again.routes.size(), 1u);
    EXPECT_EQ(again.routes[0].kind, 2);

    // Loading over a sector lets go of every system it held.
    const auto leaving = Leaving(sector);
    const auto held = sector.Hexes().size();
    sector.Load(Sector(), QString());
    EXPECT_EQ(leaving->size(), held);
    EXPECT_TRUE(sector.Hexes().empty());
    EXPECT_FALSE(sector.Modified());
}

TEST(SectorDocument, RoutesJoinTwoOccupiedHexesOncePerKind) {
    Rolled rolled;
    SectorDocument& sector = rolled.sector;
    const HexCoord a = rolled.hex;
    const HexCoord b = std::next(sector.Hexes().begin())->first;
    HexCoord empty{1, 1};
    while (sector.HexAt(empty))
        ++empty.row;
    ASSERT_TRUE(sector.AddRoute({a, b, 0}));
    struct Case {
        const char* why;
        Route route;
    };
    const std::vector<Case> refused = {
        {"the same route", {a, b, 0}},
        {"the same, the other way", {b, a, 0}},
        {"to itself", {a, a, 1}},
        {"to an empty hex", {a, empty, 1}},
        {"an unknown kind", {a, b, 3}},
        {"a negative kind", {a, b, -1}},
        {"outside the sector", {a, {9, 1}, 1}},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(sector.AddRoute(c.route)) << c.why;
    EXPECT_TRUE(sector.AddRoute({b, a, 1})) << "another kind between the same hexes";
    EXPECT_EQ(sector.RoutesOf(a), (std::vector<int>{0, 1}));
    EXPECT_EQ(sector.UndoStack().count(), 2);

    ASSERT_TRUE(sector.RemoveRoute(0));
    EXPECT_EQ(sector.Routes()[0].kind, 1);
    EXPECT_FALSE(sector.RemoveRoute(1));
    sector.UndoStack().undo();
    EXPECT_EQ(sector.Routes().size(), 2u);

    ASSERT_TRUE(sector.SetRouteKindShown(1, false));
    EXPECT_FALSE(sector.SetRouteKindShown(1, false));
    EXPECT_FALSE(sector.RouteKinds()[1].shown);
    EXPECT_FALSE(sector.RenameRouteKind(0, ""));
    // A kind is chosen by its name: two kinds never have the same.
    EXPECT_FALSE(sector.RenameRouteKind(2, "Handelsroute"));
    EXPECT_EQ(sector.RouteKinds()[2].name, "Gefahr");
    EXPECT_TRUE(sector.HasRouteKind("Sprungroute"));
    EXPECT_FALSE(sector.HasRouteKind("Schmuggel"));
    sector.UndoStack().undo();
    EXPECT_TRUE(sector.RouteKinds()[1].shown);
}

TEST(SectorDocument, SystemCaptionNamesSectorHexAndSystem) {
    Rolled rolled;
    ASSERT_TRUE(rolled.sector.RenameHex(rolled.hex, "Kernwelt"));
    EXPECT_EQ(SectorSystemCaption(rolled.sector, rolled.hex),
              QStringLiteral("Randzone \u2013 ") + QString::fromStdString(HexNumber(rolled.hex)) +
                  QStringLiteral(" Kernwelt"));
}

} // namespace
} // namespace kelvoran
