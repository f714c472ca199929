// The table model over a system sheet, and typing into the grid.
#include "ui_fixture.h"

#include "ui/cell_text.h"

#include <QHeaderView>
#include <QSignalSpy>

namespace kelvoran {
namespace {

using Grid = HostTest;

std::string Repeat(char c, int count) {
    return std::string(static_cast<std::size_t>(count), c);
}

TEST(SheetTableModel, ShowsRowZeroAsTheHeaderAndTheRestAsRows) {
    SystemSheet sheet;
    SheetTableModel model(sheet);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), ColumnCount);
    EXPECT_EQ(model.headerData(colAtmosphere, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Atmosphäre"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid()) << "no row numbers";

    int cursor = 1;
    sheet.SetCellText("Planet-\x80", colName, cursor);
    sheet.NextRow(cursor);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, colName), Qt::DisplayRole).toString(),
              QStringLiteral("Planet-€"));
    EXPECT_EQ(model.data(model.index(1, colName), Qt::DisplayRole).toString(), QString());
    EXPECT_TRUE(model.flags(model.index(0, colOrbit)) & Qt::ItemIsEditable);

    sheet.DiscardSystem();
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(SheetTableModel, RefusesWhatTheFileCannotHold) {
    struct Case {
        const char* name;
        QString text;
    };
    SystemSheet sheet;
    SheetTableModel model(sheet);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy refused(&model, &SheetTableModel::TextRefused);
    sheet.SetCellText(Repeat('x', 230), colDataGrid, 1);
    for (const Case& c :
         {Case{"separator", QStringLiteral("a;b")}, Case{"line feed", QStringLiteral("a\nb")},
          Case{"carriage return", QStringLiteral("a\rb")},
          Case{"Ctrl-Z, the file's end", QStringLiteral("a\x1A"
                                                        "b")},
          Case{"outside Windows-1252", QStringLiteral("Ω")},
          Case{"row over 254", QString(10, u'y')}}) {
        const int before = static_cast<int>(refused.count());
        EXPECT_FALSE(model.setData(model.index(0, colName), c.text, Qt::EditRole)) << c.name;
        EXPECT_EQ(refused.count(), before + 1) << c.name;
        EXPECT_EQ(sheet.CellText(colName, 1), "") << c.name;
        EXPECT_FALSE(sheet.Modified) << c.name;
        EXPECT_EQ(sheet.RowCount(), 2) << c.name;
    }
    // 230 + 15 separators + 9 is exactly 254.
    EXPECT_TRUE(model.setData(model.index(0, colName), QString(9, u'y'), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(0, colType), QStringLiteral("€ß"), Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(0, colName), QString(8, u'y'), Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(0, colType), QStringLiteral("€"), Qt::EditRole));
    EXPECT_EQ(sheet.CellText(colType, 1), "\x80");
}

// Mends: typing is a change worth saving, and what is typed into the trailing
// empty row is kept as a data row.
TEST(SheetTableModel, TypingSetsModifiedAndTurnsTheTrailingRowIntoData) {
    SystemSheet sheet;
    SheetTableModel model(sheet);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(model.setData(model.index(0, colName), QStringLiteral("Heimat"), Qt::EditRole));
    EXPECT_TRUE(sheet.Modified);
    EXPECT_EQ(sheet.RowCount(), 3);
    EXPECT_EQ(sheet.CellText(colName, 1), "Heimat");
    EXPECT_EQ(sheet.CellText(colName, 2), "");

    // An edit of a data row adds no row; writing the same text changes nothing.
    sheet.Modified = false;
    EXPECT_TRUE(model.setData(model.index(0, colType), QStringLiteral("Planet"), Qt::EditRole));
    EXPECT_EQ(sheet.RowCount(), 3);
    EXPECT_TRUE(sheet.Modified);
    sheet.Modified = false;
    EXPECT_TRUE(model.setData(model.index(0, colType), QStringLiteral("Planet"), Qt::EditRole));
    EXPECT_FALSE(sheet.Modified);
    // Nothing typed into the trailing row leaves it trailing.
    EXPECT_TRUE(model.setData(model.index(1, colType), QString(), Qt::EditRole));
    EXPECT_EQ(sheet.RowCount(), 3);
}

TEST(SheetTableModel, ALineBreakFromAFileDoesNotBlockEditingItsCell) {
    SystemSheet sheet;
    SheetTableModel model(sheet);
    sheet.SetCellText("a\nb", colName, 1);
    EXPECT_TRUE(model.setData(model.index(0, colName), QStringLiteral("a\nbc"), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(0, colName), QStringLiteral("a\nb\nc"), Qt::EditRole));
}

TEST_F(Grid, LooksLikeTheStringGridItReplaces) {
    TTable* table = NewWindow();
    SheetView& grid = *table->StringGrid1;
    EXPECT_EQ(table->widget(), &grid);
    EXPECT_FALSE(grid.verticalHeader()->isVisible()) << "no row numbers";
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), 15);
    EXPECT_EQ(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_FALSE(grid.horizontalHeader()->sectionsMovable());
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_TRUE(grid.editTriggers() & QAbstractItemView::AnyKeyPressed);
    EXPECT_TRUE(grid.showGrid());
    EXPECT_TRUE(grid.font().bold());
    EXPECT_EQ(grid.model()->columnCount(), ColumnCount);
    EXPECT_FALSE(table->windowIcon().isNull());
    EXPECT_NE(table->windowIcon().cacheKey(), host->windowIcon().cacheKey());
}

TEST_F(Grid, ModelFollowsGenerationAndDiscarding) {
    TTable* table = NewWindow();
    QAbstractItemModelTester tester(&table->Model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    host->ButtonAuto->click();
    EXPECT_EQ(table->Model().rowCount(), table->Sheet().RowCount() - 1);
    dialogs.answers = {Answer::Ok};
    host->ButtonAuto->click();
    EXPECT_EQ(table->Model().rowCount(), table->Sheet().RowCount() - 1);
    dialogs.answers = {Answer::Ok};
    EXPECT_TRUE(table->Sheet().DiscardSystem());
    EXPECT_EQ(table->Model().rowCount(), 1);
}

// A big file reaches the view as one reset, not as a signal for every cell.
TEST_F(Grid, ABigFileIsReadInOneReset) {
    constexpr int Rows = 100000;
    QByteArray bytes = HeaderLine();
    bytes.reserve(Rows * 40);
    for (int i = 1; i <= Rows; ++i)
        bytes += "3;L;;Planet-" + QByteArray::number(i) + ";Planet;5;standard;40%\r\n";
    dialogs.openPaths = {WriteFile(QStringLiteral("GROSS.KVX"), bytes)};

    std::unique_ptr<QAbstractItemModelTester> tester;
    QSignalSpy* resets = nullptr;
    QSignalSpy* inserts = nullptr;
    QSignalSpy* changes = nullptr;
    QObject::connect(
        host->MdiArea, &QMdiArea::subWindowActivated, host.get(), [&](QMdiSubWindow* window) {
            auto* table = qobject_cast<TTable*>(window);
            if (!table || resets)
                return;
            tester = std::make_unique<QAbstractItemModelTester>(
                &table->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            resets = new QSignalSpy(&table->Model(), &QAbstractItemModel::modelReset);
            inserts = new QSignalSpy(&table->Model(), &QAbstractItemModel::rowsInserted);
            changes = new QSignalSpy(&table->Model(), &QAbstractItemModel::dataChanged);
        });
    host->Open->trigger();
    TTable* table = host->ActiveTable();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(resets, nullptr);
    EXPECT_EQ(table->Model().rowCount(), Rows + 1);
    EXPECT_EQ(resets->count(), 1);
    EXPECT_EQ(inserts->count(), 0);
    EXPECT_EQ(changes->count(), 0);
    EXPECT_EQ(table->Model().data(table->Model().index(Rows - 1, colName), Qt::DisplayRole),
              QStringLiteral("Planet-100000"));
    // The grid can go to the last row.
    table->StringGrid1->scrollToBottom();
    table->StringGrid1->setCurrentIndex(table->Model().index(Rows, colOrbit));
    EXPECT_EQ(table->StringGrid1->currentIndex().row(), Rows);
    delete resets;
    delete inserts;
    delete changes;
}

TEST_F(Grid, TypedCellsCountAsChangesAndAreSaved) {
    TTable* table = NewWindow();
    TypeIntoCell(*table->StringGrid1, 0, colName, QStringLiteral("Heimatwelt"), true);
    ExpectCellSoon(table->Sheet(), colName, 1, "Heimatwelt");
    EXPECT_TRUE(table->Modified());
    EXPECT_EQ(table->Sheet().RowCount(), 3) << "the typed row became a data row";

    const QString path = PathOf(QStringLiteral("HAND.KVX"));
    dialogs.answers = {Answer::Yes};
    dialogs.savePaths = {path};
    EXPECT_TRUE(table->close());
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Änderungen in System 1 speichern?")});
    EXPECT_EQ(ReadFile(path), HeaderLine() + ";;;Heimatwelt;;;;;;;;;;;;\r\n");
}

struct OpenEditorCase {
    const char* name;
    // What runs while the editor is still open.
    enum { Close, Save, Auto, Quit } command;
};

void PrintTo(const OpenEditorCase& c, std::ostream* out) {
    *out << c.name;
}

class OpenEditor : public HostTest, public ::testing::WithParamInterface<OpenEditorCase> {};

// Mend: text still open in a cell editor counts as typed.
TEST_P(OpenEditor, IsCommittedFirst) {
    TTable* table = NewWindow();
    QLineEdit* editor =
        TypeIntoCell(*table->StringGrid1, 0, colName, QStringLiteral("Notiz"), false);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(table->Sheet().CellText(colName, 1), "");

    const QString path = PathOf(QStringLiteral("NOTIZ.KVX"));
    switch (GetParam().command) {
    case OpenEditorCase::Close:
        dialogs.answers = {Answer::Cancel};
        EXPECT_FALSE(table->close());
        EXPECT_EQ(dialogs.Texts(),
                  QStringList{QStringLiteral("Änderungen in System 1 speichern?")});
        break;
    case OpenEditorCase::Quit:
        dialogs.answers = {Answer::Cancel};
        host->Quit->trigger();
        EXPECT_TRUE(host->isVisible());
        EXPECT_EQ(dialogs.messages.size(), 1u);
        break;
    case OpenEditorCase::Save:
        dialogs.savePaths = {path};
        host->ButtonSave->click();
        EXPECT_EQ(ReadFile(path), HeaderLine() + ";;;Notiz;;;;;;;;;;;;\r\n");
        EXPECT_FALSE(table->Modified());
        break;
    case OpenEditorCase::Auto:
        // The typed row is data now, so Auto asks before discarding it.
        dialogs.answers = {Answer::Cancel};
        host->ButtonAuto->click();
        EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Aktuelle Daten verwerfen?")});
        break;
    }
    EXPECT_EQ(table->Sheet().CellText(colName, 1), "Notiz");
    EXPECT_EQ(table->StringGrid1->Delegate()->OpenEditor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Commands, OpenEditor,
                         ::testing::Values(OpenEditorCase{"Close", OpenEditorCase::Close},
                                           OpenEditorCase{"Quit", OpenEditorCase::Quit},
                                           OpenEditorCase{"Save", OpenEditorCase::Save},
                                           OpenEditorCase{"Auto", OpenEditorCase::Auto}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    QString typed;
    QString pasted; // inserted at once, as a paste does
    std::string cell;
    bool refused;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class CellEditor : public HostTest, public ::testing::WithParamInterface<RefusalCase> {};

// Mend: the editor refuses, with a beep, what saving would lose; nothing is
// cut silently.
TEST_P(CellEditor, RefusesWhatTheFileCannotHold) {
    const RefusalCase& c = GetParam();
    TTable* table = NewWindow();
    // 230 characters elsewhere in the row leave room for 254 - 245 = 9.
    table->Sheet().SetCellText(Repeat('x', 230), colDataGrid, 1);
    QLineEdit* editor = TypeIntoCell(*table->StringGrid1, 0, colName, QStringLiteral("a"), false);
    ASSERT_NE(editor, nullptr);
    QSignalSpy rejected(editor, &QLineEdit::inputRejected);
    TypeText(editor, c.typed);
    if (!c.pasted.isEmpty())
        editor->insert(c.pasted);
    EXPECT_EQ(!rejected.isEmpty(), c.refused);
    QTest::keyClick(editor, Qt::Key_Return);
    ExpectCellSoon(table->Sheet(), colName, 1, c.cell);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CellEditor,
    ::testing::Values(RefusalCase{"Plain", u"bc"_qs, {}, "abc", false},
                      RefusalCase{"Euro", u"€ß"_qs, {}, "a\x80\xDF", false},
                      RefusalCase{"Semicolon", u"b;c"_qs, {}, "abc", true},
                      RefusalCase{"PastedLineBreak", {}, u"x\ny"_qs, "a", true},
                      RefusalCase{"PastedCarriageReturn", {}, u"x\r\ny"_qs, "a", true},
                      RefusalCase{"PastedSemicolon", {}, u"x;y"_qs, "a", true},
                      RefusalCase{"PastedCtrlZ", {}, u"x\x1Ay"_qs, "a", true},
                      RefusalCase{"OutsideWindows1252", u"Ωb"_qs, {}, "ab", true},
                      RefusalCase{"RowUpTo254", u"bcdefghi"_qs, {}, "abcdefghi", false},
                      RefusalCase{"RowOver254", u"bcdefghijk"_qs, {}, "abcdefghi", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvoran
