// The menus as a whole, the "Fenster" menu's list of windows, minimised
// windows after tiling and cascading, and columns that fit their texts.
#include "ui_fixture.h"

#include "ui/edit_menu.h"
#include "ui/recent_files.h"
#include "ui/window_menu.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QWindow>

#include <ostream>
#include <set>
#include <string>

namespace kelvoran {
namespace {

using Menus = HostTest;

// A separator becomes "-", so comparing one list checks the order and the grouping together.
// Hidden actions are included, and ListedWindows depends on that to find its starting point.
QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The letter after "&", lower case; none for "&&" or no "&".
QChar AccessLetter(const QString& text) {
    // The bound leaves a lone "&" at the end of the text unread, as no letter follows it; an empty
    // text skips the loop.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        // "&&" is a literal ampersand, so both characters are stepped over. "A&&B.KVX" has no
        // letter, whereas "&2 A&&B.KVX" returns '2' before the pair is reached.
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        // Lower case, because "&S" and "&s" answer to the same key and have to count as one
        // letter.
        return text[i + 1].toLower();
    }
    return {};
}

TEST_F(Menus, BearbeitenFollowsProjektAndFensterStaysLast) {
    QStringList titles;
    for (const QAction* menu : host->MainMenu->actions())
        titles.append(menu->text());
    // Stops the test here on a shorter menu bar, since titles[1] below needs the entry to exist.
    ASSERT_GE(titles.size(), 3);
    EXPECT_EQ(titles.first(), QStringLiteral("&Projekt"));
    EXPECT_EQ(titles[1], QStringLiteral("&Bearbeiten"));
    EXPECT_EQ(titles.last(), QStringLiteral("Fenster"));

    EXPECT_EQ(Texts(*host->Bearbeiten),
              (QStringList{u"&Rückgängig"_qs, u"&Wiederherstellen"_qs, u"-"_qs, u"&Ausschneiden"_qs,
                           u"&Kopieren"_qs, u"&Einfügen"_qs, u"&Löschen"_qs, u"-"_qs,
                           u"&System kopieren"_qs, u"S&tartwert kopieren"_qs, u"-"_qs,
                           u"&Zeile einfügen"_qs, u"Zeile l&öschen"_qs, u"-"_qs,
                           u"A&utomatische Erstellung"_qs, u"Erstellen &mit Startwert..."_qs}));
}

// New entries leave the old ones as they were, in their order, with their
// letters; they only come in between.
TEST_F(Menus, OldEntriesKeepTheirPlaces) {
    const QStringList projekt = Texts(*host->Projekt);
    const QStringList old{
        u"&Neu..."_qs, u"&Öffnen..."_qs, u"&Speichern"_qs, u"Speichern &unter..."_qs,
        u"-"_qs,       u"&Über..."_qs,   u"-"_qs,          u"&Beenden"_qs};
    // `at` is the next old entry to be found. Additional entries are passed over, but a missing or
    // moved one holds it back: without "&Öffnen..." it would stay at 1 and the comparison with 8
    // would fail.
    qsizetype at = 0;
    for (const QString& text : projekt)
        if (at < old.size() && text == old[at])
            ++at;
    EXPECT_EQ(at, old.size()) << ToStd(projekt.join(u'/'));
    // A missing entry fails here too: indexOf then gives -1, while the right side is at least 0.
    EXPECT_EQ(projekt.indexOf(u"&Zuletzt geöffnet"_qs), projekt.indexOf(u"&Öffnen..."_qs) + 1);
    EXPECT_EQ(host->Projekt->actions().at(projekt.indexOf(u"&Öffnen..."_qs) + 1)->menu(),
              host->ZuletztGeoeffnet);
    EXPECT_EQ(projekt.indexOf(u"Neuer Sek&tor..."_qs), projekt.indexOf(u"&Neu..."_qs) + 1);

    // The first seven are the fixed entries up to the separator; the list of windows follows them
    // and is tested on its own.
    EXPECT_EQ(Texts(*host->Fenster1).mid(0, 7),
              (QStringList{u"Übereinander"_qs, u"Überlappend"_qs, u"Symbole anordnen"_qs, u"-"_qs,
                           u"&Schließen"_qs, u"&Nächstes Fenster"_qs, u"-"_qs}));
    EXPECT_TRUE(host->Fenster1->actions().at(0)->shortcuts().isEmpty());
}

// In every menu, and in the menu bar, each letter selects one entry.
TEST_F(Menus, AccessLettersAreUniqueWithinEachMenu) {
    // With two windows open, the window list adds "&1" and "&2", whose digits have to be unique
    // like the letters.
    NewWindow();
    NewWindow();
    std::vector<QMenu*> menus;
    std::set<QChar> titles;
    for (QAction* entry : host->MainMenu->actions()) {
        if (const QChar letter = AccessLetter(entry->text()); !letter.isNull()) {
            EXPECT_TRUE(titles.insert(letter).second) << ToStd(entry->text());
        }
        if (entry->menu())
            menus.push_back(entry->menu());
    }
    // Submenus are appended to the vector while it is walked, so menus at any depth are reached.
    // The loop goes by index because push_back may move the elements and would invalidate
    // iterators.
    for (std::size_t i = 0; i < menus.size(); ++i) {
        QMenu* menu = menus[i];
        emit menu->aboutToShow(); // the window list is made when the menu opens
        std::set<QChar> letters;
        for (QAction* entry : menu->actions()) {
            if (entry->menu())
                menus.push_back(entry->menu());
            const QChar letter = AccessLetter(entry->text());
            if (!letter.isNull()) {
                EXPECT_TRUE(letters.insert(letter).second)
                    << ToStd(menu->title()) << ": " << ToStd(entry->text());
            }
        }
    }
}

// The open windows, each with its number, the active one checked.
QStringList ListedWindows(QMenu& menu, QString* checked = nullptr) {
    // popup() returns at once, unlike exec(), and emits aboutToShow, which brings the list up to
    // date before it is read.
    menu.popup(QPoint(0, 0));
    QStringList listed;
    const QList<QAction*> entries = menu.actions();
    // The windows come after the last separator. With none open that separator is the last action,
    // so start equals the size and the result is empty.
    const qsizetype start = Texts(menu).lastIndexOf(u"-"_qs) + 1;
    for (qsizetype i = start; i < entries.size(); ++i) {
        listed.append(entries[i]->text());
        // The texts are appended, not assigned, so two checked entries would run together and fail
        // the caller's comparison. A caller that uses the string again has to clear it first.
        if (checked && entries[i]->isChecked())
            *checked += entries[i]->text();
    }
    menu.hide();
    return listed;
}

TEST_F(Menus, FensterListsTheOpenWindowsWithTheActiveOneChecked) {
    EXPECT_TRUE(ListedWindows(*host->Fenster1).isEmpty());
    EXPECT_FALSE(host->Fenster1->actions().constLast()->isVisible())
        << "no separator before the first window";
    TTable* first = NewWindow();
    NewWindow();
    // The "&" in this file name has to appear doubled in the menu; single, it would make B a
    // second access letter.
    dialogs.savePaths = {PathOf(QStringLiteral("A&B.KVX"))};
    host->Speichernunter1->trigger();
    TTable* third = NewWindow();
    // The first window is activated so that the check mark can't be right merely by standing on
    // the newest window.
    host->MdiArea->setActiveSubWindow(first);

    QString checked;
    EXPECT_EQ(ListedWindows(*host->Fenster1, &checked),
              (QStringList{u"&1 System 1"_qs, u"&2 A&&B.KVX"_qs, u"&3 System 3"_qs}));
    EXPECT_EQ(checked, u"&1 System 1"_qs);

    // Choosing an entry activates its window, restored if it was minimised.
    Minimise(third);
    // Minimising made the third window the active one; another has to be active for the entry to
    // have something to change.
    host->MdiArea->setActiveSubWindow(first);
    host->Fenster1->popup(QPoint(0, 0));
    host->Fenster1->actions().constLast()->trigger();
    host->Fenster1->hide();
    EXPECT_EQ(host->ActiveTable(), third);
    EXPECT_FALSE(third->isMinimized());

    EXPECT_TRUE(first->close());
    FlushDeferredDeletes();
    checked.clear();
    // The numbers close up after the first window is gone, while the captions stay: "System 3"
    // moves from 3 to 2.
    EXPECT_EQ(ListedWindows(*host->Fenster1, &checked),
              (QStringList{u"&1 A&&B.KVX"_qs, u"&2 System 3"_qs}));
    EXPECT_EQ(checked, u"&2 System 3"_qs);

    // Past nine, the numbers are no access letters.
    for (int i = 0; i < 8; ++i)
        NewWindow();
    // Two windows were left and eight are added, numbered on from System 4. From the second entry
    // on, entry n is therefore System n+1, which makes the ninth System 10 and the tenth System
    // 11.
    const QStringList many = ListedWindows(*host->Fenster1);
    ASSERT_EQ(many.size(), 10);
    EXPECT_EQ(many[8], u"&9 System 10"_qs);
    EXPECT_EQ(many[9], u"10 System 11"_qs);
}

// Unsaved work shows as Qt marks it, a "*" in the title; the window list
// and the questions name the window by its plain caption.
TEST_F(Menus, TheCaptionMarksUnsavedWorkTheQtWay) {
    TTable* table = NewWindow();
    EXPECT_FALSE(table->isWindowModified());
    host->ButtonAuto->click();
    EXPECT_TRUE(table->isWindowModified());
    // windowTitle() returns the text with Qt's placeholder "[*]", which Qt shows as "*" while the
    // window is modified and as nothing otherwise.
    EXPECT_EQ(table->windowTitle(), u"System 1[*]"_qs);
    EXPECT_EQ(table->Caption(), u"System 1"_qs);
    EXPECT_EQ(ListedWindows(*host->Fenster1), QStringList{u"&1 System 1"_qs});
    // The main window's title names its maximised window; the mark is not shown as text.
    ASSERT_NE(host->windowHandle(), nullptr);
    // The window handle holds the title as passed to the window system, after Qt has replaced the
    // placeholder.
    EXPECT_FALSE(host->windowHandle()->title().contains(u"[*]"_qs))
        << ToStd(host->windowHandle()->title());
    dialogs.answers = {Answer::Cancel};
    EXPECT_FALSE(table->close());
    EXPECT_EQ(dialogs.Texts(), QStringList{u"Änderungen in System 1 speichern?"_qs});

    // Undone, the roll leaves the window as it was: not modified.
    host->Bearbeiten->Rueckgaengig->trigger();
    EXPECT_FALSE(table->isWindowModified());
    // Redoing the roll makes the window modified again, so that the save below has a mark to
    // clear.
    host->Bearbeiten->Wiederherstellen->trigger();
    EXPECT_TRUE(table->isWindowModified());
    dialogs.savePaths = {PathOf(u"ALPHA.KVX"_qs)};
    host->Save->trigger();
    EXPECT_FALSE(table->isWindowModified());
    EXPECT_EQ(table->windowTitle(), u"ALPHA.KVX[*]"_qs);
    EXPECT_EQ(ListedWindows(*host->Fenster1), QStringList{u"&1 ALPHA.KVX"_qs});

    // A name may hold the mark itself: it stays text.
    dialogs.savePaths = {PathOf(u"a[*]b.KVX"_qs)};
    host->Speichernunter1->trigger();
    // The caption can't be had by stripping "[*]" from the window title: that would turn this name
    // into "ab.KVX".
    EXPECT_EQ(table->Caption(), u"a[*]b.KVX"_qs);
    EXPECT_EQ(ListedWindows(*host->Fenster1), QStringList{u"&1 a[*]b.KVX"_qs});
}

TEST_F(Menus, CloseAndNextWindow) {
    TTable* first = NewWindow();
    TTable* second = NewWindow();
    // The second window is active and is the last, so the command has to wrap round to the first.
    host->FensterListe->NaechstesFenster->trigger();
    EXPECT_EQ(host->ActiveTable(), first);
    host->FensterListe->NaechstesFenster->trigger();
    EXPECT_EQ(host->ActiveTable(), second);
    // The key goes one window on, not two (the area has its own Ctrl+Tab).
    TTable* third = NewWindow();
    host->activateWindow();
    // Key shortcuts need an active window, so the test stops here if the host does not become one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    third->StringGrid1->setFocus();
    QTest::keyClick(third->StringGrid1, Qt::Key_Tab, Qt::ControlModifier);
    // From the third window one step wraps to the first; a key handled twice would end at the
    // second.
    EXPECT_EQ(host->ActiveTable(), first);
    EXPECT_TRUE(third->close());
    host->MdiArea->setActiveSubWindow(second);
    host->FensterListe->Schliessen->trigger();
    FlushDeferredDeletes();
    // The deferred deletes are flushed first, so the closed windows are really gone when the list
    // is compared.
    EXPECT_EQ(host->Tables(), QList<TTable*>{first});
    // Closing asks as the window's close box does.
    host->ButtonAuto->click();
    dialogs.answers = {Answer::Cancel};
    host->FensterListe->Schliessen->trigger();
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Änderungen in System 1 speichern?")});
    EXPECT_EQ(host->TableCount(), 1);
    dialogs.answers = {Answer::No};
    host->FensterListe->Schliessen->trigger();
    FlushDeferredDeletes();
    EXPECT_EQ(host->TableCount(), 0);
    EXPECT_FALSE(host->FensterListe->Schliessen->isEnabled());
    EXPECT_FALSE(host->FensterListe->NaechstesFenster->isEnabled());
}

struct ArrangeCase {
    const char* name;
    // A pointer to member, because the parameters are made before any host exists; the test binds
    // it to its own host.
    QAction* TMDIHost::*command;
};

void PrintTo(const ArrangeCase& c, std::ostream* out) {
    *out << c.name;
}

// HostTest is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class MinimisedWindow : public HostTest, public ::testing::WithParamInterface<ArrangeCase> {};

// The icon of a minimised window stays in sight: inside the area, and under
// no other window.
TEST_P(MinimisedWindow, StaysVisibleAfterArranging) {
    TTable* icon = NewWindow();
    NewWindow();
    NewWindow();
    // The windows to be minimised are the oldest and the newest, with two ordinary ones between
    // them to be arranged.
    TTable* secondIcon = NewWindow();
    Minimise(icon);
    Minimise(secondIcon);
    (host.get()->*GetParam().command)->trigger();
    QCoreApplication::processEvents();

    // Subwindows are children of the viewport, so their geometry and this rectangle share the same
    // coordinates.
    const QRect area = host->MdiArea->viewport()->rect();
    for (TTable* minimised : {icon, secondIcon}) {
        EXPECT_TRUE(minimised->isVisible());
        EXPECT_TRUE(minimised->isMinimized());
        const QRect bounds = minimised->geometry();
        EXPECT_TRUE(area.contains(bounds)) << bounds.x() << "," << bounds.y();
        for (TTable* table : host->Tables()) {
            // Minimised windows are left out, as an icon would intersect itself; the two icons are
            // compared with each other after the loop.
            if (table->isMinimized())
                continue;
            EXPECT_FALSE(table->geometry().intersects(bounds))
                << ToStd(table->Caption()) << " lies over an icon";
            // Making room for the icons must not squeeze an arranged window down to nothing, which
            // would also pass the overlap check.
            EXPECT_GT(table->height(), 0);
        }
    }
    EXPECT_NE(icon->geometry(), secondIcon->geometry());
}

INSTANTIATE_TEST_SUITE_P(Commands, MinimisedWindow,
                         ::testing::Values(ArrangeCase{"Tile", &TMDIHost::Nebeneinander1},
                                           ArrangeCase{"Cascade", &TMDIHost::berlappend1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FitCase {
    const char* name;
    enum { New, Rolled, Opened } command;
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

class ColumnWidths : public HostTest, public ::testing::WithParamInterface<FitCase> {};

// In a new window, after a roll or an open no text is cut at the column's
// edge, the header's included, and the user can still change a width.
TEST_P(ColumnWidths, FitTheTextsAndCanBeDragged) {
    TTable* table = nullptr;
    if (GetParam().command == FitCase::New) {
        table = NewWindow();
    } else if (GetParam().command == FitCase::Opened) {
        // The long texts stand in the name column and in the last one, where "Datenraster-Eintrag"
        // is longer than the header "Datenraster", so the header's width alone would not be
        // enough.
        dialogs.openPaths = {WriteFile(QStringLiteral("BREIT.KVX"),
                                       HeaderLine() + "1;L;;Asteroidenguertel-mit-langem-Namen;"
                                                      "Asteroidenguertel;;;;;;;;;;;"
                                                      "Datenraster-Eintrag\r\n")};
        host->Open->trigger();
        table = host->ActiveTable();
    } else {
        table = NewWindow();
        // Without a roll this case would only repeat the one for a new window, so a failure ends
        // the test.
        ASSERT_TRUE(table->GenerateSystem(10));
    }
    ASSERT_NE(table, nullptr);
    SheetView& grid = *table->StringGrid1;
    QHeaderView& header = *grid.horizontalHeader();
    const QFontMetrics metrics(grid.font());
    // The header can have a font of its own, so its titles are measured separately from the cells.
    const QFontMetrics headerMetrics(header.font());
    for (int column = 0; column < ColumnCount; ++column) {
        const int width = grid.columnWidth(column);
        EXPECT_GE(width, header.sectionSizeHint(column)) << column;
        const QString title =
            table->Model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // Strictly less, because a text exactly as wide as its column would leave no room for the
        // margins.
        EXPECT_LT(headerMetrics.horizontalAdvance(title), width) << ToStd(title);
        for (int row = 0; row < table->Model().rowCount(); ++row) {
            const QString text = table->Model().index(row, column).data().toString();
            EXPECT_LT(metrics.horizontalAdvance(text), width) << ToStd(text);
        }
        // Fitting it again changes nothing.
        grid.resizeColumnToContents(column);
        EXPECT_EQ(grid.columnWidth(column), width) << column;
    }
    if (GetParam().command == FitCase::Opened) {
        // Shows that opening did widen the column, and that the default width was not simply
        // enough.
        EXPECT_GT(grid.columnWidth(colName), header.defaultSectionSize());
    }
    EXPECT_EQ(header.sectionResizeMode(colName), QHeaderView::Interactive);
    // 30 pixels is narrower than the column's fitted width, so the column has to keep a size that
    // cuts its texts and not spring back.
    header.resizeSection(colName, 30);
    EXPECT_EQ(grid.columnWidth(colName), 30);
}

INSTANTIATE_TEST_SUITE_P(Commands, ColumnWidths,
                         ::testing::Values(FitCase{"New", FitCase::New},
                                           FitCase{"Rolled", FitCase::Rolled},
                                           FitCase{"Opened", FitCase::Opened}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvoran
