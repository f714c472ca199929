// The system map in the windows: where it stands, how it is switched, how it
// follows the sheet and the grid, how it paints and how it is saved.
#include "ui_fixture.h"

#include "generator/generator.h"
#include "generator/system_reading.h"
#include "render/map_painter.h"
#include "tests/support/failing_calls.h"
#include "tests/support/sheet_fixture.h"
#include "ui/edit_menu.h"
#include "ui/qt_dialogs.h"
#include "ui/system_map.h"

#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QXmlStreamReader>

#include <cerrno>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {
namespace {

using testing::SheetOf;

// The sheet most tests here share. Each string is one row with its cells split by semicolons, and
// the number behind it is the sheet row, counted from 1. Tests name rows by that number (2 the
// planet, 7 the moon, 8 the belt), so a row put in between shifts what they expect.
SystemSheet KnownSystem() {
    return SheetOf({
        "Z;;;Sonne-1;Sonne;Ha F",                                   // 1
        "1;L;;Planet-1;Planet;3;keine;0%",                          // 2
        "2;L",                                                      // 3
        "3;L;;Gasriese-1;Gasriese;gG",                              // 4
        ";;;Raumstation-1;RS;;;;;2;Mil;1;1;1;1;Ja",                 // 5
        ";;180;Begleiter-1;Ring",                                   // 6
        ";;400;Begleiter-2;Mond;6;standard;40%;5;6;Hom;4;5;6;7;Ja", // 7
        "4;;;Asteroiden-1;Asteroiden",                              // 8
    });
}

// Counts a widget's paints.
class PaintCounter final : public QObject {
public:
    // Returning false passes the event on, so the widget still paints while it is being counted.
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison counts as 1 for a paint and 0 for any other event.
        paints += event->type() == QEvent::Paint;
        return false;
    }
    int paints = 0;
};

// The pixel in the middle of the body that stands for a sheet row, for clicks and tooltips. The
// cast cuts off any fraction.
QPoint CentreOf(SystemMapView& map, int row) {
    const MapSymbol* symbol = map.Layout().SymbolOfRow(row);
    EXPECT_NE(symbol, nullptr) << "row " << row;
    // EXPECT_NE notes the failure but does not leave the function, and ASSERT_NE cannot be used
    // where a value is returned. The point (0, 0) lets the test go on without reading through
    // null.
    if (!symbol)
        return {};
    return QPoint(static_cast<int>(symbol->shape.CentreX()),
                  static_cast<int>(symbol->shape.CentreY()));
}

// The names written on the map, in the order of the layout's labels. Labels of another role, such
// as the note, are left out.
QStringList Names(SystemMapView& map) {
    QStringList names;
    for (const MapLabel& label : map.Layout().labels)
        if (label.role == LabelRole::Name)
            names.append(QString::fromLatin1(label.text));
    return names;
}

class SystemMap : public HostTest {
protected:
    // A new window showing the sheet.
    TTable* WindowWith(SystemSheet sheet) {
        // The sheet goes straight into the document instead of being typed. The events are then
        // processed so that what the change has posted is handled before a test looks at the
        // window.
        TTable* table = NewWindow();
        table->Model().Document().SetSheet(std::move(sheet));
        QCoreApplication::processEvents();
        return table;
    }
};

TEST_F(SystemMap, StandsBelowTheGridInAThirdOfTheHeight) {
    TTable* table = NewWindow();
    // The checks below read through the pointer, so a missing window has to end the test here.
    ASSERT_NE(table, nullptr);
    QCoreApplication::processEvents();
    // Beside both, the notes (hidden at first).
    EXPECT_EQ(table->widget(), table->NotesSplitter);
    EXPECT_EQ(table->NotesSplitter->widget(0), table->Splitter);
    EXPECT_EQ(table->Splitter->orientation(), Qt::Vertical);
    EXPECT_EQ(table->Splitter->widget(0), table->StringGrid1);
    EXPECT_EQ(table->Splitter->widget(1), table->Map);
    ASSERT_TRUE(table->Map->isVisible());
    // Only the two panes are added up, so the splitter's handle does not count. With 600 pixels in
    // all the map should have 200, give or take 30.
    const int total = table->StringGrid1->height() + table->Map->height();
    EXPECT_NEAR(table->Map->height(), total / 3.0, total * 0.05);
    EXPECT_EQ(table->Map->focusPolicy(), Qt::NoFocus) << "clicks leave the focus in the grid";
}

TEST_F(SystemMap, TheViewMenuSwitchesItInEveryWindowAndRemembers) {
    EXPECT_EQ(host->Ansicht->title(), QStringLiteral("&Ansicht"));
    // Comparing the whole list checks the order and that there is no further entry. The
    // parentheses around it keep the commas in the braces from splitting the macro's arguments.
    ASSERT_EQ(host->Ansicht->actions(), (QList<QAction*>{host->Systemkarte, host->GanzeKarte,
                                                         host->Notizen, host->Spieleransicht}));
    EXPECT_EQ(host->Systemkarte->text(), QStringLiteral("&Systemkarte"));
    EXPECT_TRUE(host->Systemkarte->isCheckable());
    EXPECT_TRUE(host->Systemkarte->isChecked());

    // One window is opened before the switch and one after it: the first has to follow the action,
    // the second has to start with its state.
    TTable* first = NewWindow();
    host->Systemkarte->trigger();
    EXPECT_FALSE(host->Systemkarte->isChecked());
    EXPECT_FALSE(first->Map->isVisible());
    EXPECT_TRUE(first->StringGrid1->isVisible());
    TTable* second = NewWindow();
    EXPECT_FALSE(second->Map->isVisible()) << "a new window follows the menu";
    {
        // The first host is still running, so the choice must be stored when the action is
        // triggered and not only when a host closes. The block ends this second host before the
        // map is switched on again.
        TMDIHost again(dialogs);
        EXPECT_FALSE(again.Systemkarte->isChecked()) << "the next start remembers";
    }
    host->Systemkarte->trigger();
    EXPECT_TRUE(first->Map->isVisible());
    EXPECT_TRUE(second->Map->isVisible());
    // Asked once more after switching back, so that a stored "off" that is never overwritten would
    // be noticed.
    TMDIHost again(dialogs);
    EXPECT_TRUE(again.Systemkarte->isChecked());
}

// "Karte speichern unter..." directly after "Speichern unter...", then
// "Exportieren...", before the separator; usable while a window is open. (That every menu's letters
// are its own is checked for all menus together.)
TEST_F(SystemMap, SaveMapStandsAfterSaveAsAndNeedsAWindow) {
    const QList<QAction*> project = host->Projekt->actions();
    const qsizetype saveAs = project.indexOf(host->Speichernunter1);
    // indexOf gives -1 for an action that is not in the menu. This check and the next keep every
    // index up to saveAs + 5 inside the list.
    ASSERT_GE(saveAs, 0);
    ASSERT_LT(saveAs + 5, project.size());
    EXPECT_EQ(project[saveAs + 1], host->KarteSpeichernUnter);
    EXPECT_EQ(host->KarteSpeichernUnter->text(), QStringLiteral("&Karte speichern unter..."));
    EXPECT_EQ(project[saveAs + 2], host->Exportieren);
    EXPECT_EQ(host->Exportieren->text(), QStringLiteral("&Exportieren..."));
    EXPECT_EQ(project[saveAs + 3], host->Seitenansicht);
    EXPECT_EQ(project[saveAs + 4], host->Drucken);
    EXPECT_TRUE(project[saveAs + 5]->isSeparator());

    EXPECT_FALSE(host->KarteSpeichernUnter->isEnabled()) << "without a window";
    NewWindow();
    EXPECT_TRUE(host->KarteSpeichernUnter->isEnabled());
}

TEST_F(SystemMap, ClickingABodySelectsItsRowAndTheGridsRowIsMarked) {
    TTable* table = WindowWith(KnownSystem());
    SheetView& grid = *table->StringGrid1;
    // Starting in row 0 and in the type column means the click has to change the row, while a
    // changed column would show as well.
    grid.setCurrentIndex(grid.model()->index(0, colType));

    QTest::mouseClick(table->Map, Qt::LeftButton, {}, CentreOf(*table->Map, 7));
    EXPECT_EQ(grid.currentIndex().row(), 6) << "sheet row 7 is model row 6";
    EXPECT_EQ(grid.currentIndex().column(), colType) << "in the column it was in";
    EXPECT_EQ(table->Map->HighlightedRow(), 7);

    // The other direction: the grid moves and the mark follows, model row 3 being sheet row 4.
    grid.setCurrentIndex(grid.model()->index(3, colName));
    EXPECT_EQ(table->Map->HighlightedRow(), 4);
    // A click beside every body changes nothing.
    QTest::mouseClick(table->Map, Qt::LeftButton, {},
                      QPoint(table->Map->width() - 2, table->Map->height() - 2));
    // Still the row set above, since the click two pixels from the lower right corner met no body.
    EXPECT_EQ(grid.currentIndex().row(), 3);
}

TEST_F(SystemMap, AnEditRedrawsItAtOnce) {
    TTable* table = WindowWith(KnownSystem());
    // The old name has to be there first, or its absence after the edit would prove nothing.
    EXPECT_TRUE(Names(*table->Map).contains(QStringLiteral("Planet-1")));
    // Installed only after the window has been set up, so that paints already handled are not
    // taken for the one the edit causes.
    PaintCounter counter;
    table->Map->installEventFilter(&counter);
    // Model row 1 is sheet row 2, the planet.
    TypeIntoCell(*table->StringGrid1, 1, colName, QStringLiteral("Heimat"), true);
    ExpectCellSoon(table->Sheet(), colName, 2, "Heimat");
    // A repaint may come only with a later pass of the event loop. qWaitFor keeps that loop
    // running and returns at the first paint, or gives up after 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 5000));
    const QStringList names = Names(*table->Map);
    EXPECT_TRUE(names.contains(QStringLiteral("Heimat"))) << ToStd(names.join(u' '));
    EXPECT_FALSE(names.contains(QStringLiteral("Planet-1")));
    table->Map->removeEventFilter(&counter);
}

// Every symbol and label of a layout, one line each, so that a failure shows
// where two differ.
std::string Drawn(const MapLayout& layout) {
    // Kinds, roles and star groups are written as the numbers of their enumerators. Comparing two
    // such strings compares hit areas, columns and life zone bands too, not just what is written
    // on the map.
    std::string out;
    const auto rect = [](const MapRect& r) {
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) +
               "x" + std::to_string(r.height);
    };
    for (const MapSymbol& symbol : layout.symbols)
        out += "symbol " + std::to_string(static_cast<int>(symbol.kind)) + "@" +
               std::to_string(symbol.row) + " " + rect(symbol.shape) + " hit " + rect(symbol.hit) +
               " star " + std::to_string(static_cast<int>(symbol.starGroup)) + "/" +
               std::to_string(symbol.starClass) + (symbol.populated ? " populated" : "") + "\n";
    for (const MapLabel& label : layout.labels)
        out += "label " + std::to_string(static_cast<int>(label.role)) + "@" +
               std::to_string(label.row) + " " + rect(label.bounds) + " " + label.text + "\n";
    for (const MapRect& column : layout.columns)
        out += "column " + rect(column) + "\n";
    for (const MapRect& band : layout.lifeZone)
        out += "life zone " + rect(band) + "\n";
    // The row counts are part of the text, so two layouts with the same bodies still differ if
    // they disagree on how many rows were left out.
    out += "shown " + std::to_string(layout.shownRows) + " of " + std::to_string(layout.totalRows) +
           "\n";
    return out;
}

// Whatever is typed, and undone, the map shows what a map that reads the
// whole sheet anew shows: edits that keep each row's sort read just the
// row, the others the whole sheet.
TEST_F(SystemMap, AfterEveryEditItShowsWhatAFreshReadingShows) {
    TTable* table = WindowWith(KnownSystem());
    SystemMapView& map = *table->Map;
    // Rows are given as sheet rows, counted from 1, and turned into model rows only when typing.
    struct Typed {
        int sheetRow;
        int column;
        const char* text;
    };
    // Each edit builds on the one before. Typing "Ring" over "Mond" in row 7 and "RS" over "Ring"
    // in row 6 changes what those rows are, while a new name or size in row 2 leaves it a planet,
    // so both ways of reading are used.
    for (const Typed& typed :
         {Typed{2, colName, "Heimat"}, Typed{2, colSize, "7"}, Typed{7, colType, "Ring"},
          Typed{4, colSize, "kG"}, Typed{6, colType, "RS"}, Typed{8, colOrbit, "9"},
          Typed{1, colSize, "WZ C"}, Typed{5, colPopulation, "4"}}) {
        SCOPED_TRACE(std::string(typed.text) + " into row " + std::to_string(typed.sheetRow));
        // Model row r is sheet row r + 1.
        TypeIntoCell(*table->StringGrid1, typed.sheetRow - 1, typed.column,
                     QString::fromLatin1(typed.text), true);
        ExpectCellSoon(table->Sheet(), typed.column, typed.sheetRow, typed.text);
        // This map has seen none of the edits and reads the sheet as it is now. It needs the same
        // size as the window's map, because the layout depends on the size.
        SystemMapView fresh(table->Sheet());
        fresh.resize(map.size());
        EXPECT_EQ(Drawn(map.Layout()), Drawn(fresh.Layout()));
    }
    // One undo for each of the eight edits, the latest first. The map is compared after each step,
    // so an undo that leaves it behind is reported with its number.
    for (int undo = 0; undo < 8; ++undo) {
        host->Bearbeiten->Rueckgaengig->trigger();
        SystemMapView fresh(table->Sheet());
        fresh.resize(map.size());
        EXPECT_EQ(Drawn(map.Layout()), Drawn(fresh.Layout())) << "undo " << undo;
    }
    // The name in row 2 was the first edit and so is the last to be undone. Finding it again shows
    // that all eight were taken back.
    EXPECT_TRUE(Names(map).contains(QStringLiteral("Planet-1")));
}

// Only filled cells get a line. Row 2 has an empty third cell, so "Begleiter" is missing from its
// seven lines; row 6 starts with two empty cells, so its text begins with "Begleiter: 180".
TEST_F(SystemMap, PointingAtABodyShowsItsRowHeaderByHeader) {
    TTable* table = WindowWith(KnownSystem());
    EXPECT_EQ(table->Map->ToolTipAt(CentreOf(*table->Map, 2)),
              QStringLiteral("Bahn: 1\nLebenszone: L\nName: Planet-1\nTyp: Planet\nGröße: 3\n"
                             "Atmosphäre: keine\nHydrografik: 0%"));
    EXPECT_EQ(table->Map->ToolTipAt(CentreOf(*table->Map, 6)),
              QStringLiteral("Begleiter: 180\nName: Begleiter-1\nTyp: Ring"));
    EXPECT_EQ(table->Map->ToolTipAt(QPoint(table->Map->width() - 2, table->Map->height() - 2)),
              QString());
}

// The known system laid out at 600 x 200 and painted into a picture, with
// the grid's row `highlighted` marked.
class MapPainting : public ::testing::Test {
protected:
    // A QImage made from a size starts with undefined pixels. Comparing two of these pictures
    // therefore relies on PaintSystemMap covering the whole area, background included.
    QImage paint(int highlighted) const {
        QImage image(600, 200, QImage::Format_ARGB32);
        QPainter painter(&image);
        PaintSystemMap(painter, layout, MapColors::Light(), highlighted);
        return image;
    }

    // Members are initialised in the order they are declared: the reading needs the sheet, and the
    // layout needs the reading and the metrics. Changing the order would use a member before it
    // exists.
    const SystemSheet sheet = KnownSystem();
    const SystemReading reading = ReadSystem(sheet);
    const FontTextMetrics metrics{MapFont()};
    const MapLayout layout = LayoutSystemMap(reading, metrics, 600, 200);
};

// One paint into a picture: the star in its class's colour, the life zone
// shaded, the rest the background, the grid's row marked.
TEST_F(MapPainting, PaintsTheLayoutIntoAnImage) {
    // Sheet rows count from 1, so 0 marks none.
    const QImage image = paint(0);
    const MapSymbol* star = layout.SymbolOfRow(1);
    ASSERT_NE(star, nullptr);
    const QColor centre = image.pixelColor(static_cast<int>(star->shape.CentreX()),
                                           static_cast<int>(star->shape.CentreY()));
    EXPECT_EQ(centre, QColor(0xff, 0x9a, 0x3c)) << "F, orange";

    ASSERT_FALSE(layout.lifeZone.empty());
    const MapRect& band = layout.lifeZone[0];
    const QColor shaded =
        image.pixelColor(static_cast<int>(band.x + 2), static_cast<int>(band.Bottom() - 3));
    // On the bare white background red and green would both be 255. The shading has to take more
    // from red than from green, and enough of it to be told from white.
    EXPECT_GT(shaded.green(), shaded.red());
    EXPECT_LT(shaded.red(), 250);
    EXPECT_EQ(image.pixelColor(597, 197), QColor(Qt::white));

    // The same layout painted with the belt's row marked. The pixel compared lies two pixels
    // inside the corner of the hit area, away from the middle of the body, and must differ from
    // the unmarked picture.
    const QImage marked = paint(8);
    const MapSymbol* belt = layout.SymbolOfRow(8);
    ASSERT_NE(belt, nullptr);
    const QPoint beside(static_cast<int>(belt->hit.x + 2), static_cast<int>(belt->hit.y + 2));
    EXPECT_NE(marked.pixelColor(beside), image.pixelColor(beside));
}

// Moving the grid's mark repaints only its bounds: everything the mark of a
// row changes lies inside them.
TEST_F(MapPainting, TheMarkOfARowStaysInsideItsBounds) {
    const QImage unmarked = paint(0);
    // The eight rows written in KnownSystem, each of which must have a body on the map at this
    // size.
    for (int row = 1; row <= 8; ++row) {
        ASSERT_NE(layout.SymbolOfRow(row), nullptr) << "row " << row;
        const QRect bounds = HighlightBounds(layout, row);
        const QImage marked = paint(row);
        // Starts empty and grows to the smallest rectangle around all differing pixels.
        // Differences at (10, 5) and (14, 9), for example, give x 10, y 5 and a size of 5x5.
        QRect changed;
        for (int y = 0; y < marked.height(); ++y)
            for (int x = 0; x < marked.width(); ++x)
                if (marked.pixel(x, y) != unmarked.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        // A mark that changed no pixel would be invisible, so each row must show at least one
        // difference.
        EXPECT_FALSE(changed.isEmpty()) << "row " << row;
        EXPECT_TRUE(bounds.contains(changed))
            << "row " << row << ": changed " << changed.x() << "," << changed.y() << " "
            << changed.width() << "x" << changed.height() << ", bounds " << bounds.x() << ","
            << bounds.y() << " " << bounds.width() << "x" << bounds.height();
    }
    // Without a marked row there is nothing to repaint, so the bounds are empty.
    EXPECT_TRUE(HighlightBounds(layout, 0).isEmpty());
    EXPECT_TRUE(HighlightBounds(layout, 9).isEmpty()) << "the trailing empty row";
}

// Records the regions a widget paints.
class PaintRegions final : public QObject {
public:
    // The regions of all paints are added up until the filter is removed. The event is passed on,
    // so the widget paints as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        // Only a paint event may be cast to QPaintEvent, so the type is checked first.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

// Paging through a sheet that is mostly not on the map repaints none of it;
// moving the mark between bodies repaints the two marks only.
TEST_F(SystemMap, TheGridsRowMovesTheMarkWithoutRepaintingTheMap) {
    // The star takes sheet row 1 and the planet of orbit n takes row n + 1, so orbit 150 ends up
    // in row 151, the last one sorted below.
    std::vector<std::string> lines = {"Z;;;Sonne-1;Sonne;Ha F"};
    for (int orbit = 1; orbit <= 150; ++orbit)
        lines.push_back(std::to_string(orbit) + ";;;Planet-" + std::to_string(orbit) +
                        ";Planet;3;keine;0%");
    // The views point into the strings of `lines`, which must stay unchanged while SheetOf reads
    // them.
    TTable* table = WindowWith(SheetOf(std::vector<std::string_view>(lines.begin(), lines.end())));
    SystemMapView& map = *table->Map;
    SheetView& grid = *table->StringGrid1;
    // Model row r is sheet row r + 1.
    std::vector<int> shown;
    // The rows without a symbol in the layout. Two of each kind are needed, so that the mark can
    // move from one to another of the same kind.
    std::vector<int> left;
    for (int row = 1; row <= 151; ++row)
        (map.Layout().SymbolOfRow(row) ? shown : left).push_back(row);
    ASSERT_GE(shown.size(), 2U);
    ASSERT_GE(left.size(), 2U) << "the map leaves rows out";
    // The mark is first taken to a row that is not on the map, and the paints this causes are
    // handled before recording starts. Otherwise wiping an earlier mark could be counted.
    grid.setCurrentIndex(grid.model()->index(left[0] - 1, colName));
    QCoreApplication::processEvents();

    PaintRegions regions;
    map.installEventFilter(&regions);
    grid.setCurrentIndex(grid.model()->index(left[1] - 1, colName));
    QCoreApplication::processEvents();
    EXPECT_TRUE(regions.painted.isEmpty()) << "neither row is on the map";
    // The map keeps the row even though it has no body to mark for it.
    EXPECT_EQ(map.HighlightedRow(), left[1]);

    // The first move puts a mark on the map, the second wipes it and draws another. Events are
    // processed after each, so the repaints of both moves are recorded.
    grid.setCurrentIndex(grid.model()->index(shown[0] - 1, colName));
    QCoreApplication::processEvents();
    grid.setCurrentIndex(grid.model()->index(shown[1] - 1, colName));
    QCoreApplication::processEvents();
    // The bounds of both marks together. Taking them away from what was painted must leave
    // nothing, which also rules out a repaint of the whole map.
    const QRegion marks =
        QRegion(HighlightBounds(map.Layout(), shown[0])) + HighlightBounds(map.Layout(), shown[1]);
    EXPECT_FALSE(regions.painted.isEmpty());
    EXPECT_TRUE((regions.painted - marks).isEmpty()) << "only the marks are repainted";
    map.removeEventFilter(&regions);
}

TEST_F(MapPainting, ColoursReadOnLightAndDarkPalettes) {
    for (const auto& [base, text] :
         {std::pair{QColor(Qt::white), QColor(Qt::black)},
          std::pair{QColor(0x2b, 0x2b, 0x2b), QColor(0xe6, 0xe6, 0xe6)}}) {
        QPalette palette;
        // Only the Active group is set, since QPalette keeps separate colours for inactive and
        // disabled widgets.
        palette.setColor(QPalette::Active, QPalette::Base, base);
        palette.setColor(QPalette::Active, QPalette::Text, text);
        const MapColors colors = MapColors::ForPalette(palette);
        EXPECT_EQ(colors.background, base);
        for (const QColor& ink : {colors.text, colors.lifeZoneText, colors.populated}) {
            // Lightness runs from 0 to 1. On white the ink must stay below 0.7; on the dark base,
            // 0x2b or about 0.17, it must lie above about 0.47.
            EXPECT_GT(std::abs(ink.lightnessF() - base.lightnessF()), 0.3)
                << ToStd(ink.name()) << " on " << ToStd(base.name());
        }
        // Alpha runs to 255, so less than 80 leaves the band under a third opaque.
        EXPECT_LT(colors.lifeZone.alpha(), 80) << "the band lets the orbits show through";
    }
}

// Counts how often each text stands in the SVG, trimmed and with its entities resolved, and hands
// out the title if the caller asks for it. Every use also checks that the file is well-formed XML.
std::map<QString, int> SvgTexts(const QByteArray& svg, QString* title = nullptr) {
    std::map<QString, int> texts;
    QXmlStreamReader xml(svg);
    // atEnd is also true after a parse error, so a broken file ends the loop and is then reported
    // by the hasError check.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (xml.name() == u"text")
                ++texts[xml.readElementText().trimmed()];
            else if (xml.name() == u"title" && title)
                *title = xml.readElementText();
        }
    EXPECT_FALSE(xml.hasError());
    return texts;
}

TEST_F(SystemMap, SavesItsMapAsAPictureFromTheMenu) {
    TTable* table = WindowWith(KnownSystem());
    const QString svg = PathOf(QStringLiteral("karte.svg"));
    // One answer for each time the dialog is asked: the SVG, a cancel, then the PNG. The three
    // triggers below use them up in this order.
    dialogs.mapPaths = {svg, std::nullopt, PathOf(QStringLiteral("karte.png"))};
    host->KarteSpeichernUnter->trigger();
    EXPECT_EQ(dialogs.mapNames, QStringList{QStringLiteral("System 1")});
    QString title;
    const std::map<QString, int> texts = SvgTexts(ReadFile(svg), &title);
    EXPECT_EQ(title, QStringLiteral("System 1"));
    EXPECT_EQ(texts.count(QStringLiteral("Gasriese-1")), 1U);

    host->KarteSpeichernUnter->trigger(); // cancelled
    host->KarteSpeichernUnter->trigger();
    // The first four bytes of the PNG signature. P is no hexadecimal digit, so the escape ends
    // after 89.
    EXPECT_TRUE(ReadFile(PathOf(QStringLiteral("karte.png"))).startsWith("\x89PNG"));
    // Exactly these two files: the cancelled save left none, and neither save left another one
    // beside its picture.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("karte.png"), QStringLiteral("karte.svg")}));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(table->Modified()) << "a picture is no save of the system";
}

// Markup and control characters in the file name, and so in the window's
// title, and in the cells: the saved SVG parses and shows each text as it
// is written, less the control characters, which the map does not draw nor
// measure.
TEST_F(SystemMap, SavesAnSvgThatParsesWhateverItsTexts) {
    // The texts hold what XML would read as markup, among them "]]>", both kinds of quotes and two
    // control characters. The file name carries markup as well, because it becomes the picture's
    // title.
    dialogs.openPaths = {
        WriteFile(QStringLiteral("A & B <c>.KVX"),
                  HeaderLine() + QByteArrayLiteral("Z;;;]]> & <b>;Sonne;Ha G\r\n"
                                                   "1;L;;\"q\" 's';Planet;3\r\n"
                                                   "2;;;Pla\x02net\x1b-2;Planet;3\r\n"))};
    host->Open->trigger();
    ASSERT_NE(host->ActiveTable(), nullptr);
    const QString svg = PathOf(QStringLiteral("karte.svg"));
    dialogs.mapPaths = {svg};
    host->KarteSpeichernUnter->trigger();
    QString title;
    const QByteArray bytes = ReadFile(svg);
    const std::map<QString, int> texts = SvgTexts(bytes, &title);
    // Only the start is compared, so the title may go on after the file name.
    EXPECT_TRUE(title.startsWith(u"A & B <c>.KVX")) << ToStd(title);
    for (const QString& text :
         {QStringLiteral("]]> & <b>"), QStringLiteral("\"q\" 's'"), QStringLiteral("Planet-2")})
        EXPECT_EQ(texts.count(text), 1U) << ToStd(text);
    // Looked for in the raw bytes, since XML 1.0 allows neither character, not even as a
    // reference.
    EXPECT_FALSE(bytes.contains('\x02') || bytes.contains('\x1b'));
    const FontTextMetrics metrics(MapFont());
    // A text measured with characters that are not drawn would get more room than it needs, so
    // both widths must be equal.
    EXPECT_EQ(metrics.Width("Pla\x02net\x1b-2"), metrics.Width("Planet-2"));
}

// As Save as: a picture that is there is replaced only after a Yes; No goes
// back to the dialog.
TEST_F(SystemMap, AsksBeforeItReplacesAPicture) {
    WindowWith(KnownSystem());
    const QString old = WriteFile(QStringLiteral("karte.svg"), QByteArrayLiteral("alt"));
    const QString other = PathOf(QStringLiteral("andere.svg"));
    // The first path exists and leads to the question. After the No the dialog is asked again and
    // takes the second path, which is new and needs no question.
    dialogs.mapPaths = {old, other};
    dialogs.answers = {Answer::No};
    host->KarteSpeichernUnter->trigger();
    EXPECT_EQ(ReadFile(old), QByteArrayLiteral("alt"));
    EXPECT_TRUE(QFile::exists(other));
    // The dialog came back with the path chosen, not the window's name.
    ASSERT_EQ(dialogs.mapNames.size(), 2);
    EXPECT_EQ(dialogs.mapNames[1], old);
    dialogs.mapPaths = {old};
    dialogs.answers = {Answer::Yes};
    host->KarteSpeichernUnter->trigger();
    EXPECT_TRUE(ReadFile(old).startsWith("<?xml"));
    // One question from each of the two saves that met the old file. The path that was free added
    // none.
    ASSERT_EQ(dialogs.messages.size(), 2U);
    EXPECT_EQ(dialogs.messages[0].text, ReplaceFileQuestion(QStringLiteral("karte.svg")));
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
}

TEST_F(SystemMap, AFailedPictureIsReported) {
    WindowWith(KnownSystem());
    // The folder "fehlt" was never made, so the file cannot be created.
    const QString path = PathOf(QStringLiteral("fehlt/karte.svg"));
    dialogs.mapPaths = {path};
    dialogs.answers = {Answer::Ok};
    host->KarteSpeichernUnter->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1U);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    // Only the fixed part of the message and the path are compared; the reason that follows is
    // left open.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: ").arg(path)))
        << ToStd(dialogs.messages[0].text);
}

// A picture the disk did not take (its sync fails) is reported, and the old
// picture stays as it was.
TEST_F(SystemMap, APictureThatFailsToSyncKeepsTheOldOne) {
    WindowWith(KnownSystem());
    const QString path = PathOf(QStringLiteral("karte.svg"));
    {
        // The block closes the file, so the old picture is completely written before the save
        // under test begins.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alte Karte");
    }
    // Set up only once the old picture is in place, so that the failure meets the new one.
    testing::ScopedFailingCalls failing;
    testing::injected.step = testing::Step::Sync;
    testing::injected.error = EIO;
    dialogs.mapPaths = {path};
    dialogs.answers = {Answer::Yes, Answer::Ok}; // replace it; the report
    host->KarteSpeichernUnter->trigger();
    // The first message is the question whether to replace the file, the second the report. EIO
    // appears in it with its German text.
    ASSERT_EQ(dialogs.messages.size(), 2U);
    EXPECT_EQ(dialogs.messages[1].text,
              QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: Ein-/Ausgabefehler")
                  .arg(path));
    // Read back from the disk: the Yes alone must not have cost the old content, since the new one
    // never arrived whole.
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("alte Karte"));
}

TEST_F(SystemMap, OffersTheSystemFilesNameForThePicture) {
    TTable* table = NewWindow();
    table->setWindowTitle(QStringLiteral("ALPHA.KVX"));
    // A cancelled dialog is enough, because the proposed name is recorded when the dialog is
    // asked. The ending .KVX is dropped from it.
    dialogs.mapPaths = {std::nullopt};
    host->KarteSpeichernUnter->trigger();
    EXPECT_EQ(dialogs.mapNames, QStringList{QStringLiteral("ALPHA")});
}

// What was entered in the dialog, the type chosen there, and the path that must come out.
struct ExtensionCase {
    const char* path;
    const char* filter;
    const char* expected;
};

class MapPathExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(MapPathExtension, FollowsTheChosenType) {
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(
        PathWithExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.filter), MapFormats()),
        QString::fromUtf8(c.expected));
}

// An ending that belongs to one of the map's formats stays, even against the chosen type:
// "karte.SVG" with the PNG filter is kept as written. ".v2" belongs to none, so ".svg" is added
// behind it and does not replace it.
INSTANTIATE_TEST_SUITE_P(
    Names, MapPathExtension,
    ::testing::Values(ExtensionCase{"/k/karte", "PNG-Bild (*.png)", "/k/karte.png"},
                      ExtensionCase{"/k/karte", "SVG-Grafik (*.svg)", "/k/karte.svg"},
                      ExtensionCase{"/k/karte.SVG", "PNG-Bild (*.png)", "/k/karte.SVG"},
                      ExtensionCase{"/k/karte.v2", "SVG-Grafik (*.svg)", "/k/karte.v2.svg"}));

TEST(MapDialog, OffersPicturesOnly) {
    const auto dialog = MakeFormatSaveDialog(nullptr, MapFormats(), QStringLiteral("ALPHA"),
                                             QStringLiteral("Karte speichern unter"));
    EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("PNG-Bild (*.png)"),
                                                  QStringLiteral("SVG-Grafik (*.svg)")}));
    // The suffix starts with the first type, PNG, before anything is chosen.
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("png"));
    dialog->selectNameFilter(QStringLiteral("SVG-Grafik (*.svg)"));
    // The signal reports a user's choice, so the test sends it itself to run what adjusts the
    // suffix.
    emit dialog->filterSelected(QStringLiteral("SVG-Grafik (*.svg)"));
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("svg"));
}

// A generated system for tests without a window. Tests that name a seed count on it giving the
// same system at every run.
SystemSheet Rolled(std::uint64_t seed) {
    SystemSheet sheet;
    SeededSource source;
    Generator(sheet, source).GenerateSystem(seed);
    return sheet;
}

// A map as low as a tiled window's has no room for its note: the note goes
// into the tooltip of the map's empty places and into the main window's
// status bar, and leaves them when the map has room again.
TEST(MapNote, WithoutRoomItIsShownInTheTooltipAndTheStatusBar) {
    const SystemSheet sheet = Rolled(42);
    QMainWindow main;
    main.statusBar(); // made when first asked for
    // The main window owns the map as its child and deletes it. The sheet is declared before the
    // window and so outlives both.
    auto* map = new SystemMapView(sheet, &main);
    // The spy has to listen before the first resize, because that is what sends the signal.
    QSignalSpy changes(map, &SystemMapView::NoteOutsideChanged);
    map->setGeometry(0, 0, 1016, 52);
    const MapLayout& low = map->Layout();
    ASSERT_FALSE(low.NoteInMap());
    const QString note = QStringLiteral("Nicht in der Karte: %1 von %2 Zeilen")
                             .arg(low.LeftOutRows())
                             .arg(low.totalRows);
    EXPECT_EQ(map->NoteOutside(), note);
    EXPECT_EQ(map->ToolTipAt(QPoint(1010, 1)), note);
    // takeFirst below empties the spy again, so the count after the second resize starts from
    // zero.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.takeFirst().at(0).toString(), note);
    // Enter and Leave are sent by hand, so the test does not depend on where the real pointer is.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(map, &enter);
    EXPECT_EQ(main.statusBar()->currentMessage(), note);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(map, &leave);
    EXPECT_TRUE(main.statusBar()->currentMessage().isEmpty());

    map->setGeometry(0, 0, 1016, 220);
    // Either everything fits and there is no note, or the note is drawn in the map. In both cases
    // nothing may remain outside it.
    EXPECT_TRUE(map->Layout().note.empty() || map->Layout().NoteInMap());
    EXPECT_TRUE(map->NoteOutside().isEmpty());
    EXPECT_TRUE(map->ToolTipAt(QPoint(1010, 1)).isEmpty());
    ASSERT_EQ(changes.count(), 1);
    // The second signal carries an empty text, which tells a listener to take the note away.
    EXPECT_TRUE(changes.takeFirst().at(0).toString().isEmpty());
}

// The window and a saved picture lay the map out alike: at the picture's
// size the window writes the same texts, and at a window's size a name with
// room beside its column is whole.
TEST(MapLabels, TheWindowWritesWhatThePictureWrites) {
    for (const std::uint64_t seed : {42, 12, 23, 7}) {
        const SystemSheet sheet = Rolled(seed);
        const SystemReading reading = ReadSystem(sheet);
        const FontTextMetrics metrics(MapFont());
        const MapSize natural = NaturalMapSize(reading, metrics);
        SystemMapView map(sheet);
        // A widget has whole pixels, so it can be a fraction of a pixel smaller than the picture.
        // That is why the texts are compared and not their positions.
        map.resize(static_cast<int>(natural.width), static_cast<int>(natural.height));
        const MapLayout picture = LayoutSystemMap(reading, metrics, natural.width, natural.height);
        std::vector<std::string> window;
        std::vector<std::string> saved;
        for (const MapLabel& label : map.Layout().labels)
            window.push_back(label.text);
        for (const MapLabel& label : picture.labels) {
            saved.push_back(label.text);
            // The natural size is meant to hold every name in full, so a shortened label here is a
            // failure of its own.
            EXPECT_FALSE(label.shortened) << "seed " << seed << ": " << label.text;
        }
        EXPECT_EQ(window, saved) << "seed " << seed;
    }
    SystemSheet sheet = Rolled(42);
    SystemMapView map(sheet);
    // A window's size instead of the natural one: the name must still be there unshortened, as
    // Names compares the text that is written.
    map.resize(1016, 220);
    EXPECT_TRUE(Names(map).contains(QStringLiteral("Raumstation-1")))
        << Names(map).join(u' ').toStdString();
}

// A window of 100,000 rows: the map shows what fits and says how much not.
TEST_F(SystemMap, AHugeSystemShowsWhatFitsAndSaysHowMuchNot) {
    QByteArray bytes = HeaderLine();
    // Even r give planets and odd r stations without an orbit: r = 0 writes
    // "1;;;Planet-0;Planet;4", r = 1 writes ";;;Raumstation-1;RS". The orbits run through 1, 3, 5
    // up to 19 and begin again at r = 20.
    for (int r = 0; r < 100000; ++r) {
        const QByteArray n = QByteArray::number(r);
        bytes += r % 2 == 0 ? QByteArray::number(r % 20 + 1) + ";;;Planet-" + n + ";Planet;4\r\n"
                            : ";;;Raumstation-" + n + ";RS\r\n";
    }
    dialogs.openPaths = {WriteFile(QStringLiteral("GROSS.KVX"), bytes)};
    host->Open->trigger();
    TTable* table = host->ActiveTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Sheet().RowCount(), 100002);
    const MapLayout& layout = table->Map->Layout();
    // The layout must stay bounded by the room on the map and must not make a symbol for each row.
    EXPECT_LT(layout.symbols.size(), 500U);
    ASSERT_FALSE(layout.labels.empty());
    // The note comes after all other labels, so it is found at the end of the list.
    EXPECT_EQ(layout.labels.back().role, LabelRole::Note);
    // The total names the 100,000 rows written, not the 100,002 of RowCount. Both numbers have a
    // dot between the thousands.
    EXPECT_EQ(QString::fromLatin1(layout.labels.back().text),
              QStringLiteral("Nicht in der Karte: %1 von 100.000 Zeilen")
                  .arg(QString::fromStdString(GermanCount(layout.LeftOutRows()))));
}

} // namespace
} // namespace kelvoran
