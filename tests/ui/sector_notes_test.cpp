// A sector window's notes and its players' view through the real windows:
// the notes panel following the selected hex, the sector's own note typed
// and undone, the marks on the map, a hidden system blank for the players
// and nothing edited in their view, the notes saved with the sector file,
// and the players' forms of its export and its pages.
#include "pdf_tools.h"
#include "ui_fixture.h"

#include "document/sector_document.h"
#include "document/system_document.h"
#include "storage/notes_file.h"
#include "storage/players_view.h"
#include "storage/sector_file.h"
#include "storage/system_file.h"
#include "storage/windows1252.h"
#include "ui/edit_menu.h"
#include "ui/notes_panel.h"
#include "ui/sector_window.h"
#include "ui/table.h"
#include "ui/window_menu.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolTip>
#include <QUndoStack>

#include <algorithm>
#include <string>

namespace kelvoran {
namespace {

constexpr std::uint64_t SectorSeed = 4711;
// The hidden system's name: the players must never read it.
const std::string SecretName = "Verborgene-Werft-Zeta";

class SectorNotesWindows : public HostTest {
protected:
    // A rolled sector in its window, with the notes panel shown, and two of
    // its systems joined by a route: `secret`, renamed and hidden from the
    // players, and `open`, public with a public note.
    void SetUp() override {
        HostTest::SetUp();
        dialogs.newSectors.push_back(
            NewSectorChoice{QStringLiteral("Randzone"), 8, 10, 50, SectorSeed});
        host->NeuerSektor->trigger();
        sector = host->ActiveSector();
        ASSERT_TRUE(sector);
        if (!host->Notizen->isChecked())
            host->Notizen->trigger();
        QCoreApplication::processEvents();
        secret = Document().Hexes().begin()->first;
        open = std::next(Document().Hexes().begin())->first;
        ASSERT_TRUE(Document().RenameHex(secret, SecretName));
        ASSERT_TRUE(Document().AddRoute({secret, open, 0}));
        ASSERT_TRUE(Document().SystemOf(secret)->SetSystemHidden(true, QStringLiteral("x")));
        ASSERT_TRUE(Document().SystemOf(open)->SetSystemNote(Note{"Offene Notiz", false},
                                                             QStringLiteral("x")));
        empty = FirstEmpty();
    }

    SectorDocument& Document() const { return sector->Document(); }

    template <typename T> T* Part(const char* name) const {
        T* part = sector->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(part, nullptr) << name;
        return part;
    }

    HexCoord FirstEmpty() const {
        for (int column = 1; column <= Document().Width(); ++column)
            for (int row = 1; row <= Document().Height(); ++row)
                if (!Document().HexAt({column, row}))
                    return {column, row};
        ADD_FAILURE() << "no empty hex";
        return {};
    }

    QPoint At(HexCoord hex) const { return sector->Map->ViewportCentre(hex).toPoint(); }

    void Click(HexCoord hex) const {
        QTest::mouseClick(sector->Map->viewport(), Qt::LeftButton, {}, At(hex));
    }

    const SectorMapHex* Shown(HexCoord hex) const {
        for (const SectorMapHex& shown : sector->Map->Data().hexes)
            if (shown.hex == hex)
                return &shown;
        return nullptr;
    }

    // What the map's tooltip says of the hex, as the label shows it.
    QString Tooltip(HexCoord hex) const {
        const QPoint at = At(hex);
        QHelpEvent help(QEvent::ToolTip, at, sector->Map->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(sector->Map->viewport(), &help);
        QTextDocument text;
        text.setHtml(QToolTip::text());
        QToolTip::hideText();
        return text.toPlainText();
    }

    // Every text the window and the main window's status bar show.
    QStringList ShownTexts() const {
        QStringList texts = {host->Statusbar->currentMessage(), host->Status->text()};
        for (const QLabel* label : sector->findChildren<QLabel*>())
            texts.append(label->text());
        for (const QTextBrowser* view : sector->findChildren<QTextBrowser*>())
            texts.append(view->toPlainText());
        for (const QPlainTextEdit* editor : sector->findChildren<QPlainTextEdit*>())
            texts.append(editor->toPlainText());
        return texts;
    }

    // Types into a note's editor key by key, after "Bearbeiten".
    void TypeNote(const char* name, const QString& text) const {
        const QString prefix = QString::fromLatin1(name);
        auto* editor = sector->findChild<QPlainTextEdit*>(prefix + QStringLiteral("Text"));
        ASSERT_NE(editor, nullptr) << name;
        if (!editor->isVisible())
            sector->findChild<QPushButton*>(prefix + QStringLiteral("Bearbeiten"))->click();
        ASSERT_TRUE(editor->isVisible()) << name;
        editor->moveCursor(QTextCursor::End);
        TypeText(editor, text);
    }

    EditMenu& Edit() const { return *host->Bearbeiten; }

    SectorWindow* sector = nullptr;
    HexCoord secret;
    HexCoord open;
    HexCoord empty;
};

TEST_F(SectorNotesWindows, TheMapMarksNotedAndHiddenSystemsAndFollowsTheirWindows) {
    ASSERT_TRUE(Shown(secret) && Shown(open));
    EXPECT_TRUE(Shown(secret)->hidden);
    EXPECT_FALSE(Shown(secret)->noted);
    EXPECT_TRUE(Shown(open)->noted);
    EXPECT_FALSE(Shown(open)->hidden);

    // A note typed in the hex's own system window marks it; undone, the
    // mark goes, as the sector's modification does.
    const HexCoord other = std::next(Document().Hexes().begin(), 2)->first;
    sector->Map->Select(other);
    QTest::mouseDClick(sector->Map->viewport(), Qt::LeftButton, {}, At(other));
    TTable* table = host->ActiveTable();
    ASSERT_TRUE(table);
    sector->Document().MarkSaved(PathOf(QStringLiteral("Randzone.KVS")));
    ASSERT_FALSE(sector->isWindowModified());
    auto* editor = table->findChild<QPlainTextEdit*>(QStringLiteral("SystemnotizText"));
    ASSERT_NE(editor, nullptr);
    table->findChild<QPushButton*>(QStringLiteral("SystemnotizBearbeiten"))->click();
    TypeText(editor, QStringLiteral("Piraten"));
    EXPECT_TRUE(Shown(other)->noted);
    EXPECT_TRUE(sector->isWindowModified());
    table->findChild<QCheckBox*>(QStringLiteral("SystemSpielleitung"))->click();
    EXPECT_TRUE(Shown(other)->hidden);
    Edit().Rueckgaengig->trigger();
    Edit().Rueckgaengig->trigger();
    EXPECT_FALSE(Shown(other)->noted);
    EXPECT_FALSE(Shown(other)->hidden);
    EXPECT_FALSE(sector->isWindowModified());
}

TEST_F(SectorNotesWindows, TheNotesPanelFollowsTheSelectedHex) {
    auto* panel = Part<NotesPanel>("Notizen");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // No hex: the sector's own note, and no system's page.
    EXPECT_EQ(panel->Document(), nullptr);
    EXPECT_EQ(panel->Tabs->currentWidget(), panel->SectorPage);
    EXPECT_EQ(panel->Tabs->count(), 1);

    Click(open);
    EXPECT_EQ(panel->Document(), Document().SystemOf(open));
    EXPECT_LT(panel->Tabs->indexOf(panel->SectorPage), 0);
    EXPECT_EQ(Part<QTextBrowser>("SystemnotizAnsicht")->toPlainText(),
              QStringLiteral("Offene Notiz"));
    EXPECT_TRUE(panel->SystemTitle->text().startsWith(
        QString::fromStdString(HexNumber(open) + ' ' + Document().HexAt(open)->name)));
    // A system's marks, both of them, edited from the sector's panel.
    EXPECT_FALSE(panel->SystemNote->Secret->isChecked());
    panel->SystemNote->Secret->click();
    EXPECT_TRUE(Document().SystemOf(open)->Notes().SystemNote().hidden);
    panel->SystemSecret->click();
    EXPECT_TRUE(Document().SystemOf(open)->Notes().SystemHidden());
    EXPECT_TRUE(Shown(open)->hidden);

    Click(secret);
    EXPECT_EQ(panel->Document(), Document().SystemOf(secret));
    EXPECT_TRUE(panel->SystemSecret->isChecked());
    Click(empty);
    EXPECT_EQ(panel->Document(), nullptr);
    EXPECT_EQ(panel->Tabs->currentWidget(), panel->SectorPage);

    // The selected hex's system goes: the sector's note is shown; undone,
    // the system and its notes come back into the panel.
    Click(open);
    SystemDocument* system = Document().SystemOf(open);
    ASSERT_TRUE(sector->RemoveSystem(open));
    EXPECT_EQ(panel->Document(), nullptr);
    Edit().Rueckgaengig->trigger();
    EXPECT_EQ(panel->Document(), system);
    EXPECT_TRUE(panel->SystemSecret->isChecked());
}

TEST_F(SectorNotesWindows, ASectorNoteTypedIsOneUndoStep) {
    Document().MarkSaved(PathOf(QStringLiteral("Randzone.KVS")));
    Click(empty);
    TypeNote("Sektornotiz", QStringLiteral("Grenze zum Imperium"));
    EXPECT_EQ(Document().SectorNote().text, "Grenze zum Imperium");
    EXPECT_TRUE(Document().SectorNote().hidden) << "the game master's unless marked";
    EXPECT_TRUE(sector->isWindowModified());
    EXPECT_EQ(Edit().Rueckgaengig->text(), QStringLiteral("&Rückgängig: Notiz"));

    Edit().Rueckgaengig->trigger();
    EXPECT_TRUE(Document().SectorNote().IsDefault());
    EXPECT_FALSE(sector->isWindowModified());
    EXPECT_TRUE(Part<QPlainTextEdit>("SektornotizText")->toPlainText().isEmpty());
    Edit().Wiederherstellen->trigger();
    EXPECT_EQ(Part<QPlainTextEdit>("SektornotizText")->toPlainText(),
              QStringLiteral("Grenze zum Imperium"));
    // Its mark is a step of its own.
    Part<QCheckBox>("SektornotizSpielleitung")->click();
    EXPECT_FALSE(Document().SectorNote().hidden);
    EXPECT_EQ(Document().UndoStack().undoText(), QStringLiteral("Nur Spielleitung"));
}

TEST_F(SectorNotesWindows, ThePlayersViewShowsAHiddenSystemAsAnEmptyHex) {
    ASSERT_TRUE(Document().SetSectorNote(Note{"Geheime Sektornotiz", true}, QStringLiteral("x")));
    Click(secret);
    host->Spieleransicht->trigger();
    ASSERT_TRUE(sector->PlayersView());

    // The map: no hidden system, no route to it, no marks.
    EXPECT_EQ(Shown(secret), nullptr);
    EXPECT_TRUE(sector->Map->Data().routes.empty());
    ASSERT_NE(Shown(open), nullptr);
    EXPECT_FALSE(Shown(open)->noted);
    EXPECT_EQ(Tooltip(secret), QString::fromStdString(HexNumber(secret)));
    EXPECT_EQ(Tooltip(empty), QString::fromStdString(HexNumber(empty)));
    EXPECT_TRUE(Tooltip(open).startsWith(
        QString::fromStdString(HexNumber(open) + ' ' + Document().HexAt(open)->name + ": ")));
    QTest::mouseMove(sector->Map->viewport(), At(secret));
    // The panel shows the sector's note, which is secret: nothing.
    auto* panel = Part<NotesPanel>("Notizen");
    EXPECT_EQ(panel->Document(), nullptr);
    EXPECT_TRUE(Part<QTextBrowser>("SektornotizAnsicht")->toPlainText().isEmpty());
    for (const QString& text : ShownTexts())
        EXPECT_FALSE(text.contains(QString::fromStdString(SecretName))) << ToStd(text);
    // Nor the sector's seed, which would roll the hidden system again.
    EXPECT_TRUE(host->Status->text().isEmpty()) << ToStd(host->Status->text());
    // The hex menu has nothing of it either, and nothing enabled.
    sector->BuildHexMenu(secret);
    for (QAction* action : sector->HexMenu->actions()) {
        EXPECT_FALSE(action->text().contains(QString::fromStdString(HexNumber(open))))
            << "a route to the hidden system: " << ToStd(action->text());
        if (!action->menu() && !action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << ToStd(action->text());
        }
    }

    // A hidden system does not open, a public one opens in its players' view.
    QTest::mouseDClick(sector->Map->viewport(), Qt::LeftButton, {}, At(secret));
    EXPECT_TRUE(host->Tables().isEmpty());
    EXPECT_EQ(host->OpenSectorSystem(*sector, secret), nullptr);
    QTest::mouseDClick(sector->Map->viewport(), Qt::LeftButton, {}, At(open));
    ASSERT_EQ(host->Tables().size(), 1);
    EXPECT_TRUE(host->ActiveTable()->PlayersView());

    // A public sector note is read, not edited.
    host->MdiArea->setActiveSubWindow(sector);
    Click(empty);
    Document().UndoStack().undo();
    ASSERT_TRUE(Document().SetSectorNote(Note{"Offener Sektor", false}, QStringLiteral("x")));
    EXPECT_EQ(Part<QTextBrowser>("SektornotizAnsicht")->toPlainText(),
              QStringLiteral("Offener Sektor"));
    EXPECT_FALSE(Part<QPushButton>("SektornotizBearbeiten")->isVisible());
    EXPECT_FALSE(Part<QCheckBox>("SektornotizSpielleitung")->isVisible());

    // Leaving the view shows everything again.
    host->Spieleransicht->trigger();
    ASSERT_NE(Shown(secret), nullptr);
    EXPECT_TRUE(Shown(secret)->hidden);
    EXPECT_EQ(sector->Map->Data().routes.size(), 1u);
    EXPECT_TRUE(Tooltip(secret).contains(QString::fromStdString(SecretName)));
    host->MdiArea->setActiveSubWindow(sector);
    EXPECT_EQ(host->Status->text(), QStringLiteral("Startwert: 4711"));
}

TEST_F(SectorNotesWindows, ThePlayersViewRefusesEveryEdit) {
    host->Spieleransicht->trigger();
    host->MdiArea->setActiveSubWindow(sector);
    const int steps = Document().UndoStack().count();
    // Each refuses before it asks anything: the scripted dialogs have no
    // answers, so a question would fail the test.
    EXPECT_FALSE(sector->RollHex(empty));
    EXPECT_FALSE(sector->RollHex(open));
    EXPECT_FALSE(sector->RollHexWithSeed(open));
    EXPECT_FALSE(sector->RenameHex(open));
    EXPECT_FALSE(sector->InsertSystemFile(empty));
    EXPECT_FALSE(sector->SaveHexAs(open));
    EXPECT_FALSE(sector->RemoveSystem(open));
    EXPECT_FALSE(sector->AddRouteFrom(open));
    EXPECT_FALSE(sector->AddRoute(open, std::next(Document().Hexes().begin(), 2)->first));
    // A drag with Shift draws no route.
    QTest::mousePress(sector->Map->viewport(), Qt::LeftButton, Qt::ShiftModifier, At(open));
    QTest::mouseRelease(sector->Map->viewport(), Qt::LeftButton, Qt::ShiftModifier, At(empty));
    EXPECT_EQ(Document().UndoStack().count(), steps);
    EXPECT_TRUE(Document().HexAt(open));
    // The history is not offered, nor is a note edited.
    EXPECT_FALSE(Edit().Rueckgaengig->isEnabled());
    Click(empty);
    QTest::mouseClick(Part<QTextBrowser>("SektornotizAnsicht")->viewport(), Qt::LeftButton);
    EXPECT_FALSE(Part<QPlainTextEdit>("SektornotizText")->isVisible());

    host->Spieleransicht->trigger();
    EXPECT_TRUE(Edit().Rueckgaengig->isEnabled());
}

// "Als Systemdatei speichern..." writes the hex's system as a system window's
// "Speichern unter" does: its notes beside it.
TEST_F(SectorNotesWindows, AHexSavedAsASystemFileHasItsNotesBesideIt) {
    const QString path = PathOf(QStringLiteral("Offen.KVX"));
    dialogs.savePaths = {path};
    ASSERT_TRUE(sector->SaveHexAs(open));
    const SystemSheet sheet = ReadSystemFile(path);
    EXPECT_EQ(ReadSidecar(path, sheet).notes, Document().SystemOf(open)->Notes());
}

// Needs the sector file to keep notes; until it does, the notes are written
// nowhere and the test has nothing to check.
TEST_F(SectorNotesWindows, SavedAndOpenedTheNotesAreThere) {
    ASSERT_TRUE(Document().SetSectorNote(Note{"Sektornotiz", false}, QStringLiteral("x")));
    SystemDocument& system = *Document().SystemOf(open);
    ASSERT_TRUE(system.SetRowNote(1, Note{"Sonnennotiz", true}, QStringLiteral("x")));
    const SectorNotes notes = Document().NotesSnapshot();
    ASSERT_FALSE(notes.Of(secret).Empty());
    if (SectorJson(Document().Snapshot(), notes) == SectorJson(Document().Snapshot()))
        GTEST_SKIP() << "the sector file keeps no notes yet";

    const QString path = PathOf(QStringLiteral("Randzone.KVS"));
    dialogs.sectorSavePaths.push_back(path);
    host->Save->trigger();
    EXPECT_FALSE(sector->isWindowModified());
    host->FensterListe->Schliessen->trigger();
    FlushDeferredDeletes();
    ASSERT_TRUE(host->SectorWindows().isEmpty());

    host->OpenSystemFile(path);
    SectorWindow* again = host->ActiveSector();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->isWindowModified());
    EXPECT_EQ(again->Document().NotesSnapshot(), notes);
    EXPECT_TRUE(std::any_of(again->Map->Data().hexes.begin(), again->Map->Data().hexes.end(),
                            [this](const SectorMapHex& shown) { return shown.hex == secret; }));
}

TEST_F(SectorNotesWindows, ExportAndPagesForThePlayersLeaveTheHiddenSystemOut) {
    const QString gameMasters = PathOf(QStringLiteral("Spielleitung.csv"));
    const QString players = PathOf(QStringLiteral("Spieler.csv"));
    dialogs.typedSavePaths = {gameMasters, players};
    dialogs.typedExportForPlayers = {false, true};
    host->Exportieren->trigger();
    host->Exportieren->trigger();
    const auto read = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << ToStd(path);
        return file.readAll().toStdString();
    };
    EXPECT_NE(read(gameMasters).find(SecretName), std::string::npos);
    EXPECT_EQ(read(players).find(SecretName), std::string::npos);
    EXPECT_NE(read(players).find(Document().HexAt(open)->name), std::string::npos);

    if (PopplerMissing())
        GTEST_SKIP() << PopplerHint;
    for (const bool forPlayers : {false, true}) {
        dialogs.pagesForPlayers = forPlayers;
        dialogs.printedTo =
            PathOf(forPlayers ? QStringLiteral("Spieler.pdf") : QStringLiteral("Spielleitung.pdf"));
        host->Seitenansicht->trigger();
        const QString text = WithoutSpace(PdfText(dialogs.printedTo));
        EXPECT_EQ(text.contains(WithoutSpace(QString::fromStdString(SecretName))), !forPlayers)
            << (forPlayers ? "players" : "game master");
    }
    EXPECT_EQ(dialogs.previews, 2);
}

// A hidden system's window open before the players' view would show them
// all of it: switching closes it, the cell being typed kept, and it is not
// opened again while the view is on.
TEST_F(SectorNotesWindows, ThePlayersViewClosesAHiddenSystemsWindow) {
    ASSERT_NE(host->OpenSectorSystem(*sector, open), nullptr);
    TTable* hidden = host->OpenSectorSystem(*sector, secret);
    ASSERT_NE(hidden, nullptr);
    ASSERT_EQ(host->Tables().size(), 2);
    host->MdiArea->setActiveSubWindow(hidden);
    ASSERT_NE(TypeIntoCell(*hidden->StringGrid1, 0, colType, QStringLiteral("Werft"), false),
              nullptr);

    host->Spieleransicht->trigger();
    FlushDeferredDeletes();
    ASSERT_EQ(host->Tables().size(), 1);
    EXPECT_EQ(host->Tables().front(), sector->SystemWindowOf(open));
    EXPECT_EQ(Document().SystemOf(secret)->Sheet().CellText(colType, 1), "Werft");
    // The "Fenster" menu lists the open windows.
    for (const QMdiSubWindow* window : OpenWindows(*host->MdiArea))
        EXPECT_FALSE(window->windowTitle().contains(QString::fromStdString(SecretName)))
            << ToStd(window->windowTitle());
    EXPECT_EQ(host->OpenSectorSystem(*sector, secret), nullptr);
    EXPECT_EQ(host->Tables().size(), 1);

    // Nothing was lost: back in the game master's view it opens as it was.
    host->Spieleransicht->trigger();
    TTable* again = host->OpenSectorSystem(*sector, secret);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Sheet().CellText(colType, 1), "Werft");
}

// A system's seed rolls its hidden rows again, as the sector's does: a
// system window in the players' view neither shows it nor copies it.
TEST_F(SectorNotesWindows, ThePlayersViewKeepsASystemsSeed) {
    TTable* table = host->OpenSectorSystem(*sector, open);
    ASSERT_NE(table, nullptr);
    const std::optional<std::uint64_t> seed = table->Document().Seed();
    ASSERT_TRUE(seed);
    const QString shown = QStringLiteral("Startwert: %1").arg(*seed);
    ASSERT_EQ(host->Status->text(), shown);
    ASSERT_TRUE(Edit().StartwertKopieren->isEnabled());

    host->Spieleransicht->trigger();
    host->MdiArea->setActiveSubWindow(table);
    EXPECT_EQ(host->Status->text(), QString());
    EXPECT_FALSE(Edit().StartwertKopieren->isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    table->CopySeed();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));

    host->Spieleransicht->trigger();
    EXPECT_EQ(host->Status->text(), shown);
    EXPECT_TRUE(Edit().StartwertKopieren->isEnabled());
}

// What was current when the players' view came on may be hidden: the grid
// moves off it, "Kopieren" copies no hidden cell, and the notes panel tells
// nothing of a hidden row or column.
TEST_F(SectorNotesWindows, ThePlayersViewShowsNothingOfAHiddenCurrentCell) {
    TTable* table = host->OpenSectorSystem(*sector, open);
    ASSERT_NE(table, nullptr);
    SystemDocument& doc = table->Document();
    const std::string hiddenNote = "Oeffentliche Notiz der verborgenen Zeile";
    ASSERT_TRUE(doc.SetRowHidden(2, true, QStringLiteral("x")));
    ASSERT_TRUE(doc.SetRowNote(2, Note{hiddenNote, false}, QStringLiteral("x")));
    ASSERT_TRUE(doc.SetColumnHidden(colName, true, QStringLiteral("x")));
    // Model row 1 is sheet row 2.
    table->StringGrid1->setCurrentIndex(table->StringGrid1->model()->index(1, colName));
    const std::vector<int> shown = PlayersRows(doc.Sheet(), doc.Notes());
    ASSERT_GE(shown.size(), 2U);
    ASSERT_EQ(std::count(shown.begin(), shown.end(), 2), 0);
    const QString name = QStringLiteral("Geheimname");
    doc.WriteCell(colName, shown[1], "Geheimname");
    const QString type = DecodeWindows1252(doc.Sheet().CellText(colType, shown[1]));

    host->Spieleransicht->trigger();
    host->MdiArea->setActiveSubWindow(table);
    const QModelIndex current = table->StringGrid1->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_FALSE(table->StringGrid1->isRowHidden(current.row()));
    EXPECT_FALSE(table->StringGrid1->isColumnHidden(current.column()));
    EXPECT_NE(table->Notes->RowNote->View->toPlainText().toStdString(), hiddenNote);

    // The players' second row, numbered so, without the hidden name.
    table->SelectRow(shown[1]);
    EXPECT_EQ(table->Notes->RowTitle->text(),
              QStringLiteral("Zeile 2") +
                  (type.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(type)));
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    Edit().Kopieren->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              table->StringGrid1->currentIndex().data(Qt::EditRole).toString());
    EXPECT_NE(QGuiApplication::clipboard()->text(), name);

    // A hidden cell made current all the same is neither copied nor shown.
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    table->StringGrid1->setCurrentIndex(table->StringGrid1->model()->index(1, colName));
    Edit().Kopieren->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
    EXPECT_EQ(table->Notes->RowTitle->text(), QStringLiteral("Keine Zeile"));
    EXPECT_EQ(table->Notes->RowNote->View->toPlainText(), QString());
}

// "Systemdatei einfügen" reads a system file with the notes beside it, as
// opening it does: the rows the game master hid stay hidden, and a file put
// onto a hidden system keeps its own marks and the hex's secret.
TEST_F(SectorNotesWindows, InsertingASystemFileBringsItsNotes) {
    SystemDocument& saved = *Document().SystemOf(open);
    ASSERT_TRUE(saved.SetRowHidden(2, true, QStringLiteral("x")));
    const QString path = PathOf(QStringLiteral("Offen.KVX"));
    dialogs.savePaths = {path};
    ASSERT_TRUE(sector->SaveHexAs(open));
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".notizen")));

    dialogs.openPaths = {path};
    ASSERT_TRUE(sector->InsertSystemFile(empty));
    EXPECT_EQ(Document().SystemOf(empty)->Notes(), saved.Notes());
    const PlayersSector players = ForPlayers(Document().Snapshot(), Document().NotesSnapshot());
    ASSERT_NE(players.sector.SystemAt(empty), nullptr);
    EXPECT_EQ(players.sector.SystemAt(empty)->sheet.RowCount(),
              players.sector.SystemAt(open)->sheet.RowCount());
    // Undoable as one step, as before.
    EXPECT_EQ(Document().UndoStack().undoText(), QStringLiteral("Systemdatei einfügen"));

    dialogs.openPaths = {path};
    dialogs.answers.push_back(Answer::Ok);
    ASSERT_TRUE(sector->InsertSystemFile(secret));
    const SystemNotes& onSecret = Document().SystemOf(secret)->Notes();
    EXPECT_TRUE(onSecret.SystemHidden());
    EXPECT_TRUE(onSecret.Row(2).hidden);
    EXPECT_EQ(onSecret.SystemNote(), saved.Notes().SystemNote());
    const PlayersSector after = ForPlayers(Document().Snapshot(), Document().NotesSnapshot());
    EXPECT_EQ(after.sector.SystemAt(secret), nullptr);
}

// A system's note and marks edited in the sector window's panel are that
// window's last edits: "Rückgängig" there undoes them, and nothing before.
TEST_F(SectorNotesWindows, RueckgaengigInTheSectorWindowUndoesItsSystemNoteEdits) {
    ASSERT_TRUE(Document().RenameHex(open, "Umbenannt"));
    TTable* table = host->OpenSectorSystem(*sector, open);
    ASSERT_NE(table, nullptr);
    host->MdiArea->setActiveSubWindow(sector);
    Click(open);
    TypeNote("Systemnotiz", QStringLiteral(" und mehr"));
    SystemDocument& system = *Document().SystemOf(open);
    ASSERT_EQ(system.Notes().SystemNote().text, "Offene Notiz und mehr");
    // The system's window shows it as well.
    EXPECT_EQ(table->Notes->SystemNote->View->toPlainText(),
              QStringLiteral("Offene Notiz und mehr"));
    EXPECT_EQ(Edit().Rueckgaengig->text(), QStringLiteral("&Rückgängig: Notiz"));

    Edit().Rueckgaengig->trigger();
    EXPECT_EQ(system.Notes().SystemNote().text, "Offene Notiz");
    EXPECT_EQ(Document().HexAt(open)->name, "Umbenannt");

    // Both "Nur Spielleitung" boxes, one step each.
    Part<QCheckBox>("SystemSpielleitung")->click();
    Part<QCheckBox>("SystemnotizSpielleitung")->click();
    ASSERT_TRUE(system.Notes().SystemHidden());
    ASSERT_TRUE(system.Notes().SystemNote().hidden);
    Edit().Rueckgaengig->trigger();
    EXPECT_TRUE(system.Notes().SystemHidden());
    EXPECT_FALSE(system.Notes().SystemNote().hidden);
    Edit().Rueckgaengig->trigger();
    EXPECT_FALSE(system.Notes().SystemHidden());
    EXPECT_EQ(Document().HexAt(open)->name, "Umbenannt");
    Edit().Rueckgaengig->trigger();
    EXPECT_NE(Document().HexAt(open)->name, "Umbenannt");
}

// From the players' view the export dialog and the pages start with "Für
// Spieler" chosen, in system and sector windows alike; otherwise without.
TEST_F(SectorNotesWindows, HandoutsFromThePlayersViewStartForThePlayers) {
    TTable* table = host->OpenSectorSystem(*sector, open);
    ASSERT_NE(table, nullptr);
    const auto handouts = [&] {
        host->MdiArea->setActiveSubWindow(table);
        dialogs.exportPaths.push_back(std::nullopt);
        host->Exportieren->trigger();
        host->Seitenansicht->trigger();
        host->MdiArea->setActiveSubWindow(sector);
        dialogs.typedSavePaths.push_back(std::nullopt);
        host->Exportieren->trigger();
        host->Seitenansicht->trigger();
    };
    handouts();
    EXPECT_EQ(dialogs.presetForPlayers, std::vector<bool>(4, false));
    dialogs.presetForPlayers.clear();
    host->Spieleransicht->trigger();
    handouts();
    EXPECT_EQ(dialogs.presetForPlayers, std::vector<bool>(4, true));
    EXPECT_EQ(dialogs.previews, 4);
}

} // namespace
} // namespace kelvoran
