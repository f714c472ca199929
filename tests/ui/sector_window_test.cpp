// Sectors through the real windows: rolled through "Neuer Sektor...", its
// hexes found by clicking, opened in system windows whose edits belong to
// the sector, the hex menu's edits and their undo, the file saved, opened
// again, and refused when damaged.
#include "ui_fixture.h"

#include "document/sector_document.h"
#include "document/system_document.h"
#include "storage/sector_file.h"
#include "storage/system_file.h"
#include "ui/edit_menu.h"
#include "ui/recent_files.h"
#include "ui/sector_io.h"
#include "ui/sector_window.h"
#include "ui/window_menu.h"

#include <QDir>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <QUndoStack>
#include <QWheelEvent>

#include <string>

namespace kelvoran {
namespace {

constexpr std::uint64_t SectorSeed = 4711;

std::string Bytes(const SystemSheet& sheet) {
    std::string bytes;
    AppendSystemText(sheet, bytes);
    return bytes;
}

// What a label such as a tooltip's shows of its text: rich text where the
// text looks like it, as Qt's labels decide.
QString ShownText(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

class SectorWindows : public HostTest {
protected:
    SectorWindow* NewSector(int width = 8, int height = 10, int density = 50,
                            const QString& name = QStringLiteral("Randzone")) {
        dialogs.newSectors.push_back(NewSectorChoice{name, width, height, density, SectorSeed});
        host->NeuerSektor->trigger();
        SectorWindow* sector = host->ActiveSector();
        if (sector)
            QCoreApplication::processEvents();
        return sector;
    }

    static QPoint At(SectorWindow* sector, HexCoord hex, QPointF shift = {}) {
        return (sector->Map->ViewportCentre(hex) + shift).toPoint();
    }

    static void Click(SectorWindow* sector, QPoint point, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(sector->Map->viewport(), Qt::LeftButton, keys, point);
    }

    static void MoveMouse(SectorWindow* sector, QPoint point, Qt::MouseButtons buttons = {},
                          Qt::KeyboardModifiers keys = {}) {
        QWidget* viewport = sector->Map->viewport();
        QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton,
                         buttons, keys);
        QCoreApplication::sendEvent(viewport, &move);
    }

    // The entry of the hex menu with this text, after the menu was made for
    // the hex.
    static QAction* MenuEntry(SectorWindow* sector, HexCoord hex, const QString& text) {
        sector->BuildHexMenu(hex);
        for (QAction* action : sector->HexMenu->actions())
            if (action->text() == text)
                return action;
        ADD_FAILURE() << "no entry " << ToStd(text);
        return nullptr;
    }

    static HexCoord FirstEmpty(const SectorDocument& sector) {
        for (int column = 1; column <= sector.Width(); ++column)
            for (int row = 1; row <= sector.Height(); ++row)
                if (!sector.HexAt({column, row}))
                    return {column, row};
        ADD_FAILURE() << "no empty hex";
        return {};
    }

    EditMenu& Edit() const { return *host->Bearbeiten; }
};

TEST_F(SectorWindows, NewSectorRollsTheSectorOfTheChosenSeedAndShowsIt) {
    SectorWindow* sector = NewSector(16, 20, 30);
    ASSERT_TRUE(sector);
    EXPECT_EQ(dialogs.suggestedSectorNames, QStringList{u"Sektor 1"_qs});
    EXPECT_EQ(sector->Caption(), u"Randzone"_qs);
    EXPECT_FALSE(sector->isWindowModified());
    const Sector expected = RollSector("Randzone", 16, 20, 30, SectorSeed);
    const Sector shown = sector->Document().Snapshot();
    EXPECT_EQ(shown.width, 16);
    EXPECT_EQ(shown.height, 20);
    ASSERT_EQ(shown.systems.size(), expected.systems.size());
    for (std::size_t i = 0; i < shown.systems.size(); ++i) {
        EXPECT_EQ(shown.systems[i].hex, expected.systems[i].hex);
        EXPECT_EQ(Bytes(shown.systems[i].sheet), Bytes(expected.systems[i].sheet));
    }
    // The seed is shown, and the whole map is in sight.
    EXPECT_EQ(host->Status->text(), QStringLiteral("Startwert: 4711"));
    EXPECT_TRUE(host->GanzeKarte->isEnabled());
    EXPECT_EQ(sector->Map->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(sector->Map->verticalScrollBar()->maximum(), 0);
    // A window like the others: in the list, closed by the window commands.
    host->Fenster1->aboutToShow();
    EXPECT_TRUE(host->Fenster1->actions().constLast()->text().endsWith(u"Randzone"_qs));
    EXPECT_TRUE(host->FensterListe->Schliessen->isEnabled());

    // Cancelled, nothing is rolled.
    dialogs.newSectors.push_back(std::nullopt);
    host->NeuerSektor->trigger();
    EXPECT_EQ(host->SectorWindows().size(), 1);
    host->FensterListe->Schliessen->trigger();
    FlushDeferredDeletes();
    EXPECT_TRUE(host->SectorWindows().isEmpty());
}

TEST_F(SectorWindows, ClicksFindTheHexUnderTheMouseAtCornersAndInRaisedColumns) {
    SectorWindow* sector = NewSector();
    ASSERT_TRUE(sector);
    SectorMapView& map = *sector->Map;
    const double s = map.HexSize();
    // Even columns stand half a hex lower than odd ones.
    EXPECT_NEAR(map.ViewportCentre({2, 1}).y() - map.ViewportCentre({1, 1}).y(), s * 0.866, 0.01);
    EXPECT_NEAR(map.ViewportCentre({3, 1}).y(), map.ViewportCentre({1, 1}).y(), 0.01);
    struct Case {
        HexCoord aimed;
        QPointF shift; // from its centre, in hex sizes
        std::optional<HexCoord> found;
    };
    const std::vector<Case> cases = {
        {{1, 1}, {0, 0}, HexCoord{1, 1}},
        {{8, 1}, {0, 0}, HexCoord{8, 1}},
        {{1, 10}, {0, 0}, HexCoord{1, 10}},
        {{8, 10}, {0, 0}, HexCoord{8, 10}},
        // Near the right corner of 0101, then past its slanted edge, in 0201.
        {{1, 1}, {0.9, 0}, HexCoord{1, 1}},
        {{1, 1}, {0.9, 0.8}, HexCoord{2, 1}},
        // Below 0201 is 0202, beside it to the right 0301 above and 0302 below.
        {{2, 1}, {0, 0.95}, HexCoord{2, 2}},
        {{2, 1}, {0.9, -0.8}, HexCoord{3, 1}},
        {{2, 1}, {0.9, 0.8}, HexCoord{3, 2}},
        // Off the map: above a raised column's top, left of the first column.
        {{1, 1}, {0, -0.95}, std::nullopt},
        {{1, 5}, {-1.05, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const QPoint point = At(sector, c.aimed, c.shift * s);
        SCOPED_TRACE(HexNumber(c.aimed) + " + " + std::to_string(c.shift.x()) + ", " +
                     std::to_string(c.shift.y()));
        EXPECT_EQ(map.HexAtViewport(point), c.found);
        map.Select(std::nullopt);
        Click(sector, point);
        EXPECT_EQ(map.Selected(), c.found);
    }
}

TEST_F(SectorWindows, HoverShowsTheDistanceFromTheSelectedHexAndATooltipLine) {
    SectorWindow* sector = NewSector();
    ASSERT_TRUE(sector);
    Click(sector, At(sector, {1, 1}));
    MoveMouse(sector, At(sector, {3, 4}));
    EXPECT_EQ(host->Statusbar->currentMessage(), u"0304 \u2013 4 Felder von 0101"_qs);
    MoveMouse(sector, At(sector, {2, 1}));
    EXPECT_EQ(host->Statusbar->currentMessage(), u"0201 \u2013 1 Feld von 0101"_qs);
    // Selected, the hovered hex is where the distances are counted from.
    Click(sector, At(sector, {2, 1}));
    EXPECT_EQ(host->Statusbar->currentMessage(), u"0201"_qs);
    MoveMouse(sector, At(sector, {1, 1}, {0, -0.99 * sector->Map->HexSize()}));
    EXPECT_TRUE(host->Statusbar->currentMessage().isEmpty()) << "off the hexes";

    // The tooltip of an occupied hex: its number, name and summary, the
    // name as typed even where it looks like markup.
    const auto& [occupied, entry] = *sector->Document().Hexes().begin();
    const QPoint tip = At(sector, occupied);
    for (const char* name : {"", "<h1>GROSS</h1>", "A & B <i>kursiv", "Zwei  Leer&nbsp;"}) {
        SCOPED_TRACE(name);
        if (*name) {
            ASSERT_TRUE(sector->Document().RenameHex(occupied, name));
        }
        QHelpEvent help(QEvent::ToolTip, tip, sector->Map->viewport()->mapToGlobal(tip));
        QCoreApplication::sendEvent(sector->Map->viewport(), &help);
        EXPECT_EQ(ShownText(QToolTip::text()), QString::fromStdString(HexNumber(occupied)) + u' ' +
                                                   QString::fromStdString(entry.name) + u": "_qs +
                                                   SummaryLine(entry.summary));
        QToolTip::hideText();
    }

    EXPECT_EQ(HoverText({3, 4}, std::nullopt), u"0304"_qs);
    SystemSummary summary;
    summary.stars = 1;
    summary.planets = 5;
    summary.gasGiants = 2;
    summary.belts = 1;
    summary.stations = 3;
    summary.highestPopulation = 7;
    summary.settlement = "Kol";
    EXPECT_EQ(SummaryLine(summary),
              u"1 Stern, 5 Planeten, 2 Gasriesen, 1 Asteroidengürtel, 3 Raumstationen, "
              u"Bevölkerung 7 (Kol)"_qs);
    EXPECT_EQ(SummaryLine(SystemSummary()),
              u"0 Sterne, 0 Planeten, 0 Gasriesen, 0 Asteroidengürtel, 0 Raumstationen, "
              u"unbewohnt"_qs);
}

TEST_F(SectorWindows, AHexEditedInItsSystemWindowIsSavedWithTheSectorAndOpenedAgain) {
    SectorWindow* sector = NewSector();
    ASSERT_TRUE(sector);
    const HexCoord hex = sector->Document().Hexes().begin()->first;
    const QString number = QString::fromStdString(HexNumber(hex));
    QTest::mouseDClick(sector->Map->viewport(), Qt::LeftButton, {}, At(sector, hex));
    TTable* table = host->ActiveTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Caption(), u"Randzone \u2013 "_qs + number + u" System "_qs + number);
    EXPECT_EQ(&table->Document(), sector->Document().SystemOf(hex));
    // Enter on the selected hex opens it again: the same window comes forward.
    host->MdiArea->setActiveSubWindow(sector);
    QTest::keyClick(sector->Map, Qt::Key_Return);
    EXPECT_EQ(host->ActiveTable(), table);
    EXPECT_EQ(host->Tables().size(), 1);

    TypeIntoCell(*table->StringGrid1, 0, colName, QStringLiteral("Heimat"), true);
    ExpectCellSoon(table->Sheet(), colName, 1, "Heimat");
    EXPECT_TRUE(sector->isWindowModified());
    Edit().Rueckgaengig->trigger();
    EXPECT_FALSE(sector->isWindowModified());
    Edit().Wiederherstellen->trigger();
    EXPECT_TRUE(sector->isWindowModified());

    // Speichern in the system window saves the sector, under a new name.
    const QString path = PathOf(QStringLiteral("Randzone.KVS"));
    dialogs.sectorSavePaths.push_back(path);
    host->Save->trigger();
    EXPECT_EQ(dialogs.suggestedSectorSavePaths, QStringList{u"Randzone.KVS"_qs});
    EXPECT_FALSE(sector->isWindowModified());
    EXPECT_FALSE(table->isWindowModified());
    EXPECT_EQ(sector->FileName(), path);

    // Closing the sector closes its system window and asks nothing.
    host->MdiArea->setActiveSubWindow(sector);
    host->FensterListe->Schliessen->trigger();
    FlushDeferredDeletes();
    EXPECT_TRUE(host->Tables().isEmpty());
    EXPECT_TRUE(host->SectorWindows().isEmpty());

    host->OpenSystemFile(path);
    SectorWindow* again = host->ActiveSector();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Caption(), u"Randzone"_qs);
    EXPECT_FALSE(again->isWindowModified());
    ASSERT_TRUE(again->Document().SystemOf(hex));
    EXPECT_EQ(again->Document().SystemOf(hex)->Sheet().CellText(colName, 1), "Heimat");
    EXPECT_EQ(again->Document().Seed(), SectorSeed);
    EXPECT_TRUE(RecentFilesSetting().contains(path));
    // Opened once more, the open window comes forward.
    host->OpenSystemFile(path);
    EXPECT_EQ(host->SectorWindows().size(), 1);
}

// The file names for each system the seed its window last rolled it with,
// so that the roller gives the same system for it; the window shows it again
// after the file is opened.
TEST_F(SectorWindows, ARollInAHexsSystemWindowFilesItsSeed) {
    SectorWindow* sector = NewSector();
    ASSERT_TRUE(sector);
    const HexCoord hex = sector->Document().Hexes().begin()->first;
    TTable* table = host->OpenSectorSystem(*sector, hex);
    ASSERT_TRUE(table);
    dialogs.seeds = {99u};
    dialogs.answers = {Answer::Ok};
    Edit().ErstellenMitStartwert->trigger();
    EXPECT_EQ(host->Status->text(), u"Startwert: 99"_qs);
    const QString path = PathOf(QStringLiteral("Randzone.KVS"));
    dialogs.sectorSavePaths.push_back(path);
    host->Save->trigger();
    const Sector saved = ReadSectorFile(path);
    ASSERT_TRUE(saved.SystemAt(hex));
    EXPECT_EQ(saved.SystemAt(hex)->seed, 99u);
    EXPECT_EQ(Bytes(saved.SystemAt(hex)->sheet), Bytes(RollSectorSystem(hex, 99).sheet));

    host->MdiArea->setActiveSubWindow(sector);
    host->FensterListe->Schliessen->trigger();
    FlushDeferredDeletes();
    host->OpenSystemFile(path);
    SectorWindow* again = host->ActiveSector();
    ASSERT_TRUE(again);
    ASSERT_TRUE(host->OpenSectorSystem(*again, hex));
    EXPECT_EQ(host->Status->text(), u"Startwert: 99"_qs);

    // F5 with a seed from the clock, then its undo.
    dialogs.answers = {Answer::Ok};
    Edit().AutomatischeErstellung->trigger();
    const std::optional<std::uint64_t> clock = host->ActiveTable()->Document().Seed();
    ASSERT_TRUE(clock);
    ASSERT_NE(*clock, 99u);
    EXPECT_EQ(again->Snapshot().SystemAt(hex)->seed, clock);
    Edit().Rueckgaengig->trigger();
    EXPECT_EQ(again->Snapshot().SystemAt(hex)->seed, 99u);
    EXPECT_EQ(host->Status->text(), u"Startwert: 99"_qs);
}

// Names offered by the save and export dialogs are names a file can have:
// no folder made of a "/", none too long for the safe write.
TEST_F(SectorWindows, TheOfferedFileNamesAreOnesAFileCanHave) {
    SectorWindow* sector = NewSector(8, 10, 50, u"Rand/zone"_qs);
    ASSERT_TRUE(sector);
    const HexCoord hex = sector->Document().Hexes().begin()->first;
    const QString number = QString::fromStdString(HexNumber(hex));
    ASSERT_TRUE(sector->Document().RenameHex(hex, "Rand/zone"));
    dialogs.sectorSavePaths = {std::nullopt};
    EXPECT_FALSE(sector->SaveSectorAs());
    EXPECT_EQ(dialogs.suggestedSectorSavePaths, QStringList{u"Rand_zone.KVS"_qs});
    dialogs.savePaths = {std::nullopt};
    EXPECT_FALSE(sector->SaveHexAs(hex));
    EXPECT_EQ(dialogs.suggestedSavePaths, QStringList{number + u" Rand_zone.KVX"_qs});
    dialogs.typedSavePaths = {std::nullopt};
    host->Exportieren->trigger();
    ASSERT_EQ(dialogs.typedSaves.size(), 1u);
    EXPECT_EQ(dialogs.typedSaves[0].name, u"Rand_zone"_qs);

    // A long name is offered cut, and the file is written under it.
    const std::string longName(300, 'x');
    ASSERT_TRUE(sector->Document().RenameHex(hex, longName));
    const QString offered = SystemFileName(hex, longName);
    dialogs.savePaths = {PathOf(offered)};
    EXPECT_TRUE(sector->SaveHexAs(hex));
    EXPECT_EQ(dialogs.suggestedSavePaths.constLast(), offered);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(ReadFile(PathOf(offered)).toStdString(),
              Bytes(sector->Document().SystemOf(hex)->Sheet()));
}

// A hex's system window offers its caption, "Sektor – 0304 Name", as a name
// a file can have, for the export (whose longest extension is "json") and
// for the map (three letters); a lone system window its file's name as it is.
TEST_F(SectorWindows, AHexsSystemWindowOffersANameAFileCanHave) {
    SectorWindow* sector = NewSector(8, 10, 50, u"Rand/zone"_qs);
    ASSERT_TRUE(sector);
    const HexCoord hex = sector->Document().Hexes().begin()->first;
    const QString number = QString::fromStdString(HexNumber(hex));
    ASSERT_TRUE(sector->Document().RenameHex(hex, "Kern:Welt?"));
    TTable* table = host->OpenSectorSystem(*sector, hex);
    ASSERT_TRUE(table);
    dialogs.exportPaths = {std::nullopt};
    host->Exportieren->trigger();
    dialogs.mapPaths = {std::nullopt};
    host->KarteSpeichernUnter->trigger();
    const QString safe = u"Rand_zone \u2013 "_qs + number + u" Kern_Welt_"_qs;
    EXPECT_EQ(dialogs.exportNames, QStringList{safe});
    EXPECT_EQ(dialogs.mapNames, QStringList{safe});

    // A long name is cut to leave room for the extension and the safe
    // write's temporary name, and the export is written under it.
    ASSERT_TRUE(sector->Document().RenameHex(hex, std::string(300, 'x')));
    dialogs.exportPaths = {std::nullopt};
    host->Exportieren->trigger();
    dialogs.mapPaths = {std::nullopt};
    host->KarteSpeichernUnter->trigger();
    const QString start = u"Rand_zone \u2013 "_qs + number + u' ';
    const auto cutTo = [&](int bytes) {
        return start + QString(bytes - static_cast<int>(start.toUtf8().size()), u'x');
    };
    EXPECT_EQ(dialogs.exportNames.value(1), cutTo(SafeFileNameMax - 1 - 4));
    EXPECT_EQ(dialogs.mapNames.value(1), cutTo(SafeFileNameMax - 1 - 3));
    const QString path = PathOf(dialogs.exportNames.value(1) + u".json"_qs);
    dialogs.exportPaths = {path};
    host->Exportieren->trigger();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(dialogs.messages.empty()) << ToStd(dialogs.Texts().join(u'|'));

    // A lone system's window offers its file's name, whatever it holds.
    WriteFile(u"Alpha: Beta?.KVX"_qs, QByteArray::fromStdString(Bytes(table->Sheet())));
    host->OpenSystemFile(PathOf(u"Alpha: Beta?.KVX"_qs));
    ASSERT_EQ(host->ActiveTable()->Caption(), u"Alpha: Beta?.KVX"_qs);
    dialogs.exportPaths = {std::nullopt};
    host->Exportieren->trigger();
    dialogs.mapPaths = {std::nullopt};
    host->KarteSpeichernUnter->trigger();
    EXPECT_EQ(dialogs.exportNames.value(3), u"Alpha: Beta?"_qs);
    EXPECT_EQ(dialogs.mapNames.value(2), u"Alpha: Beta?"_qs);
}

TEST_F(SectorWindows, TheHexMenuRollsAndRemovesUndoably) {
    SectorWindow* sector = NewSector();
    ASSERT_TRUE(sector);
    SectorDocument& document = sector->Document();
    const HexCoord empty = FirstEmpty(document);

    const QString number = QString::fromStdString(HexNumber(empty));
    MenuEntry(sector, empty, u"System &würfeln"_qs)->trigger();
    ASSERT_TRUE(document.SystemOf(empty));
    EXPECT_EQ(Bytes(document.SystemOf(empty)->Sheet()),
              Bytes(RollSectorSystem(empty, SystemSeedOfHex(SectorSeed, empty)).sheet));
    EXPECT_EQ(host->Statusbar->currentMessage(),
              number + u" gewürfelt, Startwert: "_qs +
                  QString::number(SystemSeedOfHex(SectorSeed, empty)));
    EXPECT_TRUE(sector->isWindowModified());
    EXPECT_TRUE(dialogs.messages.empty()) << "an empty hex has nothing to lose";

    // A system that holds data is rolled again only when the user agrees.
    const std::string first = Bytes(document.SystemOf(empty)->Sheet());
    dialogs.answers = {Answer::Cancel};
    MenuEntry(sector, empty, u"System &würfeln"_qs)->trigger();
    EXPECT_EQ(Bytes(document.SystemOf(empty)->Sheet()), first);
    dialogs.answers = {Answer::Ok};
    dialogs.seeds = {12345u};
    MenuEntry(sector, empty, u"&Mit Startwert würfeln..."_qs)->trigger();
    EXPECT_EQ(Bytes(document.SystemOf(empty)->Sheet()),
              Bytes(RollSectorSystem(empty, 12345).sheet));
    EXPECT_EQ(host->Statusbar->currentMessage(), number + u" gewürfelt, Startwert: 12345"_qs);
    EXPECT_EQ(dialogs.Texts(), (QStringList{DiscardQuestion(), DiscardQuestion()}));

    // Removed while its system window is open: the window goes, undo brings
    // the system back.
    host->OpenSectorSystem(*sector, empty);
    ASSERT_EQ(host->Tables().size(), 1);
    host->MdiArea->setActiveSubWindow(sector);
    MenuEntry(sector, empty, u"System ent&fernen"_qs)->trigger();
    FlushDeferredDeletes();
    EXPECT_FALSE(document.HexAt(empty));
    EXPECT_TRUE(host->Tables().isEmpty());
    EXPECT_EQ(host->ActiveSector(), sector);
    EXPECT_EQ(Edit().Rueckgaengig->text(), u"&Rückgängig: System entfernen"_qs);
    Edit().Rueckgaengig->trigger();
    ASSERT_TRUE(document.SystemOf(empty));
    EXPECT_EQ(Bytes(document.SystemOf(empty)->Sheet()),
              Bytes(RollSectorSystem(empty, 12345).sheet));
    // Everything undone: as rolled, not modified.
    while (Edit().Rueckgaengig->isEnabled())
        Edit().Rueckgaengig->trigger();
    EXPECT_FALSE(document.HexAt(empty));
    EXPECT_FALSE(sector->isWindowModified());
}

TEST_F(SectorWindows, RoutesAreDrawnWithShiftAndRemovedFromTheMenuOfEitherEnd) {
    SectorWindow* sector = NewSector();
    ASSERT_TRUE(sector);
    SectorDocument& document = sector->Document();
    const HexCoord a = document.Hexes().begin()->first;
    const HexCoord b = std::next(document.Hexes().begin())->first;
    QWidget* viewport = sector->Map->viewport();
    dialogs.choices = {1};
    QTest::mousePress(viewport, Qt::LeftButton, Qt::ShiftModifier, At(sector, a));
    MoveMouse(sector, At(sector, b), Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ShiftModifier, At(sector, b));
    ASSERT_EQ(dialogs.offeredChoices.size(), 1u);
    EXPECT_EQ(dialogs.offeredChoices[0],
              (QStringList{u"Handelsroute"_qs, u"Sprungroute"_qs, u"Gefahr"_qs}));
    ASSERT_EQ(document.Routes().size(), 1u);
    EXPECT_EQ(document.Routes()[0].kind, 1);

    // A kind's "&" shows in the menus as typed, no access letter.
    ASSERT_TRUE(document.RenameRouteKind(1, "Sprung & Co"));
    sector->BuildHexMenu(b);
    QStringList shown;
    for (const QMenu* menu : sector->HexMenu->findChildren<QMenu*>())
        for (const QAction* action : menu->actions())
            shown.append(action->iconText()); // without the access letter's "&" and "..."
    for (const QAction* action : sector->HexMenu->actions())
        shown.append(action->iconText());
    for (const QString& name :
         {u"Sprung & Co"_qs, u"Sprung & Co umbenennen"_qs,
          u"Sprung & Co nach "_qs + QString::fromStdString(HexNumber(a)) + u" entfernen"_qs})
        EXPECT_TRUE(shown.contains(name)) << ToStd(name) << " in " << ToStd(shown.join(u'|'));
    document.UndoStack().undo();

    const QString entry =
        u"Sprungroute nach "_qs + QString::fromStdString(HexNumber(a)) + u" entfernen"_qs;
    MenuEntry(sector, b, entry)->trigger();
    EXPECT_TRUE(document.Routes().empty());
    Edit().Rueckgaengig->trigger();
    EXPECT_EQ(document.Routes().size(), 1u);

    // A kind's new name that another kind has is refused: the kinds are
    // chosen by their names.
    sector->BuildHexMenu(a);
    QAction* rename = nullptr;
    for (const QMenu* menu : sector->HexMenu->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->text() == u"Gefahr umbenennen..."_qs)
                rename = action;
    ASSERT_TRUE(rename);
    dialogs.texts = {u" Handelsroute "_qs};
    dialogs.answers = {Answer::Ok};
    rename->trigger();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{u"Eine Routenart \u201eHandelsroute\u201c gibt es schon."_qs});
    EXPECT_EQ(document.RouteKinds()[2].name, "Gefahr");

    // A sector file without kinds: no route, and a word why.
    Sector kindless = document.Snapshot();
    kindless.routeKinds.clear();
    kindless.routes.clear();
    document.Load(kindless, QString());
    const std::size_t offered = dialogs.offeredChoices.size();
    for (const bool fromMenu : {false, true}) {
        host->Statusbar->clearMessage();
        EXPECT_FALSE(fromMenu ? sector->AddRouteFrom(a) : sector->AddRoute(a, b));
        EXPECT_EQ(host->Statusbar->currentMessage(), u"Dieser Sektor hat keine Routenarten."_qs);
    }
    EXPECT_EQ(dialogs.offeredChoices.size(), offered) << "nothing to choose from";
    EXPECT_TRUE(document.Routes().empty());
}

TEST_F(SectorWindows, ClosingAModifiedSectorAsksAndCancelKeepsItsWindows) {
    SectorWindow* sector = NewSector();
    ASSERT_TRUE(sector);
    const HexCoord hex = sector->Document().Hexes().begin()->first;
    TTable* table = host->OpenSectorSystem(*sector, hex);
    ASSERT_TRUE(table);
    ASSERT_TRUE(sector->Document().RenameHex(hex, "Kernwelt"));
    EXPECT_EQ(table->Caption(),
              u"Randzone \u2013 "_qs + QString::fromStdString(HexNumber(hex)) + u" Kernwelt"_qs);
    // The system window closes without a question: its edits are the sector's.
    dialogs.answers = {Answer::Cancel};
    sector->close();
    EXPECT_EQ(dialogs.Texts(), QStringList{SaveChangesQuestion(u"Randzone"_qs)});
    EXPECT_EQ(host->Tables().size(), 1);
    EXPECT_EQ(host->SectorWindows().size(), 1);
    table->close();
    FlushDeferredDeletes();
    EXPECT_TRUE(host->Tables().isEmpty());
    EXPECT_EQ(dialogs.messages.size(), 1u);
    dialogs.answers = {Answer::No};
    sector->close();
    FlushDeferredDeletes();
    EXPECT_TRUE(host->SectorWindows().isEmpty());
}

// The sector's JSON export is the sector file itself: opened, it is a sector
// again, not a system's JSON refused as foreign.
TEST_F(SectorWindows, TheSectorsJsonOpensAsASector) {
    const Sector sector = RollSector("Randzone", 4, 5, 60, SectorSeed);
    const QString path = WriteFile(u"Randzone.json"_qs, SectorJson(sector));
    host->OpenSystemFile(path);
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(host->SectorWindows().size(), 1);
    EXPECT_EQ(SectorJson(host->SectorWindows().front()->Document().Snapshot()), SectorJson(sector));
}

TEST_F(SectorWindows, ADamagedOrForeignSectorFileIsRefusedWithNoWindow) {
    TTable* table = NewWindow();
    host->ButtonAuto->click();
    const std::string shown = Bytes(table->Sheet());
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"kein JSON", QByteArrayLiteral("{ nicht ganz")},
        {"fremdes JSON", QByteArrayLiteral("{\"format\": \"anderes\"}")},
        {"eine Systemdatei", HeaderLine()},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        dialogs.messages.clear();
        const QString path = WriteFile(QString::fromUtf8(name) + u".KVS"_qs, bytes);
        dialogs.openPaths.push_back(path);
        dialogs.answers.push_back(Answer::Ok);
        host->Open->trigger();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
        EXPECT_TRUE(dialogs.messages[0].text.contains(u"Sektordatei"_qs))
            << ToStd(dialogs.messages[0].text);
        EXPECT_TRUE(host->SectorWindows().isEmpty());
        EXPECT_EQ(host->ActiveTable(), table);
        EXPECT_EQ(Bytes(table->Sheet()), shown);
        EXPECT_FALSE(RecentFilesSetting().contains(path));
    }
}

TEST_F(SectorWindows, TheProjectCommandsOnASectorActOnTheActiveSectorWindow) {
    SectorWindow* sector = NewSector(4, 4, 50);
    ASSERT_TRUE(sector);
    const HexCoord hex = sector->Document().Hexes().begin()->first;
    const auto systems = static_cast<int>(sector->Document().Hexes().size());
    EXPECT_TRUE(host->SystemeAlsDateien->isEnabled());
    EXPECT_FALSE(host->KarteSpeichernUnter->isEnabled()) << "a system's map only";

    // Exported while a cell of one of its systems is still being typed:
    // the sector as the user sees it.
    TTable* table = host->OpenSectorSystem(*sector, hex);
    ASSERT_TRUE(table);
    EXPECT_FALSE(host->SystemeAlsDateien->isEnabled());
    EXPECT_TRUE(host->KarteSpeichernUnter->isEnabled());
    TypeIntoCell(*table->StringGrid1, 0, colName, QStringLiteral("Heimat"), false);
    host->MdiArea->setActiveSubWindow(sector);
    const QString exported = PathOf(QStringLiteral("Randzone.json"));
    dialogs.typedSavePaths = {exported};
    host->Exportieren->trigger();
    ASSERT_EQ(dialogs.typedSaves.size(), 1u);
    EXPECT_EQ(dialogs.typedSaves[0].name, u"Randzone"_qs);
    EXPECT_TRUE(ReadFile(exported).contains("Heimat"));

    dialogs.folders = {folder.path()};
    host->SystemeAlsDateien->trigger();
    const QStringList written =
        QDir(folder.path()).entryList({QStringLiteral("*.KVX")}, QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), systems);
    EXPECT_TRUE(written.contains(QString::fromStdString(HexNumber(hex)) + u" System "_qs +
                                 QString::fromStdString(HexNumber(hex)) + u".KVX"_qs));

    // Back as a sector of its own, in a window beside the first.
    dialogs.folders = {folder.path()};
    host->SektorAusOrdner->trigger();
    SectorWindow* again = host->ActiveSector();
    ASSERT_TRUE(again);
    EXPECT_NE(again, sector);
    EXPECT_EQ(static_cast<int>(again->Document().Hexes().size()), systems);
    EXPECT_EQ(host->SectorWindows().size(), 2);

    host->Seitenansicht->trigger();
    EXPECT_EQ(dialogs.previews, 1);
}

TEST_F(SectorWindows, ZoomKeepsThePointUnderTheMouseAndGanzeKarteShowsAll) {
    SectorWindow* sector = NewSector(32, 40);
    ASSERT_TRUE(sector);
    SectorMapView& map = *sector->Map;
    QScrollBar& across = *map.horizontalScrollBar();
    QScrollBar& down = *map.verticalScrollBar();
    EXPECT_EQ(across.maximum(), 0);
    EXPECT_EQ(down.maximum(), 0);
    const double whole = map.HexSize();

    // Ctrl + wheel over a hex: larger, and the hex stays under the mouse
    // (where the map is larger than the view, so that it can).
    map.SetHexSize(20);
    const HexCoord hex{20, 25};
    const QPoint at = At(sector, hex);
    for (int turn = 0; turn < 4; ++turn) {
        QWheelEvent wheel(at, map.viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(map.viewport(), &wheel);
    }
    EXPECT_NEAR(map.HexSize(), 20 * 1.25 * 1.25 * 1.25 * 1.25, 0.01);
    EXPECT_EQ(map.HexAtViewport(at), hex);
    EXPECT_GT(across.maximum(), 0);
    EXPECT_GT(down.maximum(), 0);

    // Ctrl + "-" and "+" step about the middle; the window's size no longer
    // changes the zoom.
    const double zoomed = map.HexSize();
    QTest::keyClick(&map, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(map.HexSize(), zoomed);
    QTest::keyClick(&map, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NEAR(map.HexSize(), zoomed, 0.01);
    sector->showNormal();
    sector->resize(400, 300);
    EXPECT_NEAR(map.HexSize(), zoomed, 0.01);

    // A drag pans without selecting.
    const int left = across.value();
    map.Select(std::nullopt);
    QWidget* viewport = map.viewport();
    const QPoint from = viewport->rect().center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    MoveMouse(sector, from - QPoint(60, 0), Qt::LeftButton);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(60, 0));
    EXPECT_EQ(across.value(), left + 60);
    EXPECT_FALSE(map.Selected());

    host->GanzeKarte->trigger();
    EXPECT_LT(map.HexSize(), whole);
    EXPECT_EQ(across.maximum(), 0);
    EXPECT_EQ(down.maximum(), 0);
    EXPECT_TRUE(map.HexAtViewport(At(sector, {32, 40})));
    EXPECT_TRUE(map.HexAtViewport(At(sector, {1, 1})));
}

} // namespace
} // namespace kelvoran
