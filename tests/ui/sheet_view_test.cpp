// The grid's cell delegate: what it paints, and that it paints from the
// texts it laid out before.
#include "ui_fixture.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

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

} // namespace
} // namespace kelvoran
