// The grid's cell delegate: what it paints, and that it paints from the
// texts it laid out before; and the grid's own painting of its cells.
#include "ui_fixture.h"

#include "tests/support/sheet_fixture.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvoran {
namespace {

// A sheet whose colName cells hold the given texts, one row each.
SystemSheet SheetOfNames(const QStringList& names) {
    SystemSheet sheet;
    int cursor = 1;
    for (const QString& name : names) {
        sheet.SetCellText(name.toStdString(), colName, cursor);
        sheet.NextRow(cursor);
    }
    return sheet;
}

// Where a painting differs from the white it started on.
QRect InkOf(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Paints single cells as the grid would, into an image of their own.
class CellPainting : public ::testing::Test {
protected:
    static constexpr QSize ImageSize{240, 40};

    void SetUp() override {
        view.setModel(&model);
        view.resize(400, 200);
    }

    void Show(const QStringList& names) { model.Document().SetSheet(SheetOfNames(names)); }

    QImage Paint(int row, const QRect& cell,
                 QStyle::State state = QStyle::State_Enabled | QStyle::State_Active) {
        QImage image(ImageSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.font = font;
        option.rect = cell;
        option.state = state;
        option.widget = &view;
        QPainter painter(&image);
        Delegate().paint(&painter, option, model.index(row, colName));
        return image;
    }

    CellDelegate& Delegate() { return *view.Delegate(); }

    SheetTableModel model;
    SheetView view{nullptr};
    QFont font = GridFont();
    const QRect cell{10, 10, 100, 15};
};

TEST_F(CellPainting, DrawsTheTextLeftAlignedAndCentredInsideItsCell) {
    Show({QStringLiteral("Sonne-1")});
    const QRect cell(10, 10, 200, 15);
    const QRect ink = InkOf(Paint(0, cell));
    ASSERT_FALSE(ink.isEmpty()) << "no text painted";
    EXPECT_TRUE(cell.contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    // A few pixels of margin, as the standard delegate leaves.
    EXPECT_GE(ink.left(), cell.left() + 1);
    EXPECT_LE(ink.left(), cell.left() + 8);
    EXPECT_LT(ink.right(), cell.left() + cell.width() / 2) << "a short text stays on the left";
    EXPECT_NEAR(ink.center().y(), cell.center().y(), 3);
}

// Nothing is elided: a narrow cell shows the start of the text exactly as a
// wide one does, and nothing of it outside the cell.
TEST_F(CellPainting, CutsALongTextAtTheCellsEdge) {
    const QString text = QStringLiteral("Asteroidenguertel-mit-einem-sehr-langen-Namen");
    Show({text});
    const QRect narrow(10, 10, 60, 15);
    const QImage cut = Paint(0, narrow);
    const QImage whole = Paint(0, QRect(10, 10, 220, 15));
    EXPECT_TRUE(narrow.contains(InkOf(cut)));
    EXPECT_EQ(cut.copy(narrow), whole.copy(narrow));
    EXPECT_GE(InkOf(cut).right(), narrow.right() - 3) << "the text runs up to the edge";
}

TEST_F(CellPainting, PaintsTheSameTextFromItsCache) {
    Show({QStringLiteral("Sonne-1"), QStringLiteral("Planet-2"), QString(),
          QStringLiteral("Sonne-1")});
    const QImage first = Paint(0, cell);
    EXPECT_EQ(Delegate().CachedTexts(), 1);
    // The same text, in the same cell or another row, is laid out once.
    EXPECT_EQ(Paint(0, cell), first);
    EXPECT_EQ(Paint(3, cell), first);
    EXPECT_EQ(Delegate().CachedTexts(), 1);
    EXPECT_NE(Paint(1, cell), first);
    EXPECT_EQ(Delegate().CachedTexts(), 2);
    // An empty cell needs no layout.
    EXPECT_TRUE(InkOf(Paint(2, cell)).isEmpty());
    EXPECT_EQ(Delegate().CachedTexts(), 2);

    // Another font lays the texts out anew, and they look different.
    font.setPixelSize(20);
    const QImage larger = Paint(0, QRect(10, 5, 200, 30));
    EXPECT_EQ(Delegate().CachedTexts(), 1);
    EXPECT_GT(InkOf(larger).height(), InkOf(first).height());
}

TEST_F(CellPainting, KeepsABoundedNumberOfTexts) {
    QStringList names;
    for (qsizetype i = 0; i < CellDelegate::MaxCachedTexts + 10; ++i)
        names.append(QStringLiteral("Mond-%1").arg(i));
    Show(names);
    for (int row = 0; row < static_cast<int>(names.size()); ++row)
        Paint(row, cell);
    EXPECT_LE(Delegate().CachedTexts(), CellDelegate::MaxCachedTexts);
    EXPECT_GE(Delegate().CachedTexts(), 10) << "the texts after the last clearing are kept";
}

TEST_F(CellPainting, SelectedCellIsHighlightedAndTheFocusShows) {
    Show({QStringLiteral("Sonne-1")});
    const QStyle::State normal = QStyle::State_Enabled | QStyle::State_Active;
    const QImage selected = Paint(0, cell, normal | QStyle::State_Selected);
    const QColor highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(QColor(selected.pixel(cell.right() - 1, cell.top() + 1)), highlight);
    EXPECT_EQ(QColor(selected.pixel(cell.left() - 1, cell.top())), QColor(Qt::white))
        << "nothing outside the cell";
    // The text in the highlighted text colour, as the standard delegate has it.
    const QColor highlightedText =
        view.palette().color(QPalette::Active, QPalette::HighlightedText);
    bool textSeen = false;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            textSeen |= QColor(selected.pixel(x, y)) == highlightedText;
    EXPECT_TRUE(textSeen);

    const QImage focused = Paint(0, cell, normal | QStyle::State_HasFocus);
    EXPECT_NE(focused, Paint(0, cell, normal)) << "the current cell shows its focus";
    EXPECT_TRUE(cell.contains(InkOf(focused)));
}

// The grid paints through the delegate: painting it twice lays out nothing
// new the second time.
TEST_F(CellPainting, TheGridPaintsItsCellsThroughIt) {
    Show({QStringLiteral("Sonne-1"), QStringLiteral("Planet-2"), QStringLiteral("Mond-3")});
    view.grab();
    EXPECT_EQ(Delegate().CachedTexts(), 3);
    view.grab();
    EXPECT_EQ(Delegate().CachedTexts(), 3);
}

// The grid paints its cells and lines itself. What it paints is what
// QTableView paints with the same delegate, settings and selection, pixel
// for pixel: a twin QTableView beside it is the reference.
struct GridPaintCase {
    const char* name;
    // Brings both views into the state painted; both have the same columns.
    std::function<void(QTableView& view)> setUp;
    bool focusInGrid = true;
    // The part of the viewport repainted; the whole viewport when empty.
    QRegion region;
};

void PrintTo(const GridPaintCase& paintCase, std::ostream* out) {
    *out << paintCase.name;
}

// Where two pictures of the same size differ first, for the failure message.
std::string FirstDifference(const QImage& ours, const QImage& reference) {
    if (ours.size() != reference.size())
        return "sizes differ";
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            if (ours.pixel(x, y) != reference.pixel(x, y))
                return "first at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       QColor(ours.pixel(x, y)).name().toStdString() + " instead of " +
                       QColor(reference.pixel(x, y)).name().toStdString();
    return "none";
}

class GridPainting : public ::testing::TestWithParam<GridPaintCase> {
protected:
    void SetUp() override {
        std::vector<std::string> lines;
        for (int i = 1; i <= 80; ++i)
            lines.push_back(std::to_string(i % 20) + ";L;" + (i % 3 ? "" : "40") + ";Planet-" +
                            std::to_string(i) + ";Planet;7;standard;40%;5;6;Hom;4;5;6;7;Ja");
        lines.push_back(";;;Asteroidenguertel-mit-einem-sehr-langen-Namen;Asteroiden");
        lines.push_back(";;;;Mond");
        std::vector<std::string_view> views(lines.begin(), lines.end());
        SystemSheet sheet = testing::SheetOf(views);
        // A line break in a cell, as a loaded file may have one.
        sheet.SetCellText("Zwei\nZeilen", colName, 82);
        model.Document().SetSheet(std::move(sheet));

        window.resize(1300, 420);
        view.setModel(&model);
        view.setGeometry(0, 0, 620, 300);
        view.resizeColumnsToContents();
        // The twin as SheetView sets itself up, and with the same selection.
        twin.setModel(&model);
        twin.setSelectionModel(view.selectionModel());
        twin.setItemDelegate(new CellDelegate(&twin));
        twin.setFont(view.font());
        twin.setShowGrid(view.showGrid());
        twin.setWordWrap(view.wordWrap());
        twin.verticalHeader()->hide();
        twin.verticalHeader()->setMinimumSectionSize(1);
        twin.verticalHeader()->setDefaultSectionSize(view.verticalHeader()->defaultSectionSize());
        twin.horizontalHeader()->setFont(view.horizontalHeader()->font());
        twin.horizontalHeader()->setFixedHeight(view.horizontalHeader()->height());
        for (int column = 0; column < model.columnCount(); ++column)
            twin.setColumnWidth(column, view.columnWidth(column));
        twin.setGeometry(640, 0, 620, 300);
        elsewhere.setGeometry(0, 320, 100, 20);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The viewport of one view as it paints the region, with or without the
    // focus.
    QImage Painted(QTableView& painted, const QRegion& region, bool focus) {
        (focus ? static_cast<QWidget&>(painted) : elsewhere).setFocus();
        EXPECT_EQ(painted.hasFocus(), focus);
        QImage image(painted.viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        painted.viewport()->render(&image, {},
                                   region.isEmpty() ? QRegion(painted.viewport()->rect()) : region);
        return image;
    }

    SheetTableModel model;
    QWidget window;
    SheetView view{&window};
    QTableView twin{&window};
    QLineEdit elsewhere{&window};
};

TEST_P(GridPainting, IsThatOfQTableView) {
    const GridPaintCase& paintCase = GetParam();
    view.setCurrentIndex(model.index(2, colName));
    for (QTableView* each : {static_cast<QTableView*>(&view), &twin})
        paintCase.setUp(*each);
    ASSERT_EQ(twin.currentIndex(), view.currentIndex()) << "one selection for both";
    const QImage ours = Painted(view, paintCase.region, paintCase.focusInGrid);
    const QImage reference = Painted(twin, paintCase.region, paintCase.focusInGrid);
    EXPECT_TRUE(ours == reference) << FirstDifference(ours, reference);
}

GridPaintCase Case(const char* name, std::function<void(QTableView& view)> setUp,
                   bool focusInGrid = true, QRegion region = {}) {
    return {name, std::move(setUp), focusInGrid, std::move(region)};
}

void Scroll(QTableView& view, int x, int y) {
    view.horizontalScrollBar()->setValue(x);
    view.verticalScrollBar()->setValue(y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridPainting,
    ::testing::Values(Case("CurrentCellWithFocus", [](QTableView&) {}),
                      Case(
                          "CurrentCellWithoutFocus", [](QTableView&) {}, false),
                      Case("ScrolledDownAndRight", [](QTableView& view) { Scroll(view, 3, 30); }),
                      // Rows and columns cut at the top and left.
                      Case("ScrolledByPixels",
                           [](QTableView& view) {
                               view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
                               view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
                               Scroll(view, 23, 37);
                           }),
                      Case("AtTheEndWithRoomBelow",
                           [](QTableView& view) {
                               view.setCurrentIndex(view.model()->index(81, colName));
                               Scroll(view, 0, view.verticalScrollBar()->maximum());
                           }),
                      Case("NarrowColumnsCutTextsWithRoomRight",
                           [](QTableView& view) {
                               for (int column = 0; column < view.model()->columnCount(); ++column)
                                   view.setColumnWidth(column, column == colName ? 40 : 18);
                               view.setCurrentIndex(view.model()->index(80, colName));
                           }),
                      Case(
                          "Disabled", [](QTableView& view) { view.setEnabled(false); }, false),
                      Case("NoCurrentCell",
                           [](QTableView& view) {
                               view.selectionModel()->clear();
                               view.setCurrentIndex({});
                           }),
                      // Cells reaching into several rectangles of the region, and
                      // rectangles one pixel wide or high.
                      Case(
                          "ARegionOfSeveralRectangles", [](QTableView&) {}, true,
                          QRegion(5, 5, 200, 20) + QRegion(100, 18, 1, 60) +
                              QRegion(300, 40, 150, 1) + QRegion(50, 100, 400, 31) +
                              QRegion(120, 14, 30, 15))),
    [](const ::testing::TestParamInfo<GridPaintCase>& info) { return info.param.name; });

} // namespace
} // namespace kelvoran
