// The table model over a system sheet, and typing into the grid.
#include "ui_fixture.h"

#include "generator/generator.h"
#include "ui/cell_text.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>

#include <cstdint>

namespace kelvoran {
namespace {

using Grid = HostTest;

// The cast is there because std::string counts in an unsigned type. A negative count would turn
// into a huge one and throw, so callers pass zero or more.
std::string Repeat(char c, int count) {
    return std::string(static_cast<std::size_t>(count), c);
}

// In this mode a breach of the item model contract ends the program at once. A tester attached to
// a model thus checks the signals the model sends without any EXPECT of its own.
constexpr auto Fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

// A sheet of `rows` data rows whose orbit and name cells say where they are
// and which sheet they belong to.
SystemSheet NumberedSheet(int rows, const std::string& prefix) {
    SystemSheet sheet;
    // Row 0 of a sheet is the header, so data starts at 1.
    int cursor = 1;
    for (int i = 1; i <= rows; ++i) {
        sheet.SetCellInt(i, colOrbit, cursor);
        sheet.SetCellText(prefix + "-" + std::to_string(i), colName, cursor);
        // Moves the cursor and leaves an empty row behind the one just written. NumberedSheet(4,
        // "Alt") therefore has a RowCount of 6: the header, Alt-1 to Alt-4 and the trailing empty
        // row.
        sheet.NextRow(cursor);
    }
    return sheet;
}

// The model's cells, row by row, each row's cells joined by "|".
QStringList ShownRows(const QAbstractItemModel& model) {
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells.append(model.index(r, c).data().toString());
        // A "|" inside a cell would shift the columns for whoever splits the row again, as the
        // rolled sheet test does with section(). The texts compared here must not contain one.
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// The same for a sheet, as a model shows it.
QStringList SheetRows(const SystemSheet& sheet) {
    // Expected rows go through a model too, so both sides of a comparison get the same conversion
    // to Unicode and differ only where the sheets differ.
    SheetTableModel model(sheet);
    return ShownRows(model);
}

TEST(SheetTableModel, ShowsRowZeroAsTheHeaderAndTheRestAsRows) {
    SheetTableModel model;
    QAbstractItemModelTester tester(&model, Fatal);
    // An empty sheet still has its trailing empty row, the place to type the first entry, so the
    // model never starts with zero rows here.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), ColumnCount);
    EXPECT_EQ(model.headerData(colAtmosphere, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Atmosphäre"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid()) << "no row numbers";

    SystemSheet sheet;
    int cursor = 1;
    // The sheet holds Windows-1252 bytes, in which 0x80 is the euro sign; the model has to decode
    // it for display.
    sheet.SetCellText("Planet-\x80", colName, cursor);
    sheet.NextRow(cursor);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.Document().SetSheet(sheet);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    // Model rows lie one below sheet rows: model row 0 is sheet row 1.
    EXPECT_EQ(model.data(model.index(0, colName), Qt::DisplayRole).toString(),
              QStringLiteral("Planet-€"));
    EXPECT_EQ(model.data(model.index(1, colName), Qt::DisplayRole).toString(), QString());
    EXPECT_TRUE(model.flags(model.index(0, colOrbit)) & Qt::ItemIsEditable);

    model.Document().SetSheet(SystemSheet());
    // The spy counts on from the first SetSheet, so 2 means one more reset.
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(SheetTableModel, RefusesWhatTheFileCannotHold) {
    struct Case {
        const char* name;
        QString text;
    };
    SystemSheet sheet;
    // 230 characters and the separators bring the row to 245. The ten y's make it 255, while the
    // other texts would fit: "a;b" gives 248. Those can only be refused for their characters.
    sheet.SetCellText(Repeat('x', 230), colDataGrid, 1);
    SheetTableModel model(sheet);
    QAbstractItemModelTester tester(&model, Fatal);
    QSignalSpy refused(&model, &SheetTableModel::TextRefused);
    QSignalSpy typed(&model, &SheetTableModel::TextTyped);
    // The Ctrl-Z text is written as two literals because a hex escape takes in every hex digit
    // that follows, and "b" is one.
    for (const Case& c :
         {Case{"separator", QStringLiteral("a;b")}, Case{"line feed", QStringLiteral("a\nb")},
          Case{"carriage return", QStringLiteral("a\rb")},
          Case{"Ctrl-Z, the file's end", QStringLiteral("a\x1A"
                                                        "b")},
          Case{"outside Windows-1252", QStringLiteral("Ω")},
          Case{"row over 254", QString(10, u'y')}}) {
        // The spy lives across all cases, so each case compares with the count it started from.
        const int before = static_cast<int>(refused.count());
        EXPECT_FALSE(model.setData(model.index(0, colName), c.text, Qt::EditRole)) << c.name;
        EXPECT_EQ(refused.count(), before + 1) << c.name;
        EXPECT_EQ(model.Sheet().CellText(colName, 1), "") << c.name;
        EXPECT_TRUE(typed.isEmpty()) << c.name;
        // Row 0 of the model is the trailing empty row here. A refused text must not turn it into
        // a data row, which would raise the count to 3.
        EXPECT_EQ(model.Sheet().RowCount(), 2) << c.name;
    }
    // 230 + 15 separators + 9 is exactly 254.
    EXPECT_TRUE(model.setData(model.index(0, colName), QString(9, u'y'), Qt::EditRole));
    // The nine y's have filled the row to 254, so no further character fits in any cell.
    EXPECT_FALSE(model.setData(model.index(0, colType), QStringLiteral("€ß"), Qt::EditRole));
    // Shortening the name to eight brings the row down to 253 and frees one character for the next
    // edit.
    EXPECT_TRUE(model.setData(model.index(0, colName), QString(8, u'y'), Qt::EditRole));
    // The euro sign counts as the one byte it takes in the file, not the three of UTF-8: 230 + 15
    // + 8 + 1 = 254.
    EXPECT_TRUE(model.setData(model.index(0, colType), QStringLiteral("€"), Qt::EditRole));
    EXPECT_EQ(model.Sheet().CellText(colType, 1), "\x80");
    // The accepted edits are the nine y's, the eight y's and the euro sign; the refused ones in
    // between must not report typing.
    EXPECT_EQ(typed.count(), 3);
}

// Mends: typing is a change worth saving (the window counts it as Modified),
// and what is typed into the trailing empty row is kept as a data row.
TEST(SheetTableModel, TypingIsReportedAndTurnsTheTrailingRowIntoData) {
    SheetTableModel model;
    QAbstractItemModelTester tester(&model, Fatal);
    QSignalSpy typed(&model, &SheetTableModel::TextTyped);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // The model of an empty sheet has just the trailing row, so row 0 is typed into as the user
    // would start a new system.
    EXPECT_TRUE(model.setData(model.index(0, colName), QStringLiteral("Heimat"), Qt::EditRole));
    EXPECT_EQ(typed.count(), 1);
    // The header, the typed row and the new empty row after it.
    EXPECT_EQ(model.Sheet().RowCount(), 3);
    EXPECT_EQ(model.Sheet().CellText(colName, 1), "Heimat");
    EXPECT_EQ(model.Sheet().CellText(colName, 2), "");
    // An ASSERT, because the next lines read the first recorded signal. Its arguments are parent,
    // first row and last row.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1) << "the new empty row follows the typed one";
    EXPECT_EQ(inserted[0][2].toInt(), 1);

    // An edit of a data row adds no row; writing the same text changes nothing.
    EXPECT_TRUE(model.setData(model.index(0, colType), QStringLiteral("Planet"), Qt::EditRole));
    EXPECT_EQ(model.Sheet().RowCount(), 3);
    EXPECT_EQ(typed.count(), 2);
    // Writing an equal text still succeeds, yet must not be reported; otherwise opening and
    // leaving a cell would mark the system as changed.
    EXPECT_TRUE(model.setData(model.index(0, colType), QStringLiteral("Planet"), Qt::EditRole));
    EXPECT_EQ(typed.count(), 2);
    // Nothing typed into the trailing row leaves it trailing.
    EXPECT_TRUE(model.setData(model.index(1, colType), QString(), Qt::EditRole));
    // Empty text equals what the trailing row already holds, so the row stays at the end and no
    // other is added after it.
    EXPECT_EQ(model.Sheet().RowCount(), 3);
    EXPECT_EQ(inserted.count(), 1);
}

TEST(SheetTableModel, ALineBreakFromAFileDoesNotBlockEditingItsCell) {
    SystemSheet sheet;
    // Written straight into the sheet, past the check in setData, since a break is a character
    // setData refuses when it is newly typed.
    sheet.SetCellText("a\nb", colName, 1);
    SheetTableModel model(sheet);
    QAbstractItemModelTester tester(&model, Fatal);
    // One break was there before and one is there after, so the edit passes. The next text would
    // bring a second break into the cell and is refused.
    EXPECT_TRUE(model.setData(model.index(0, colName), QStringLiteral("a\nbc"), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(0, colName), QStringLiteral("a\nb\nc"), Qt::EditRole));
}

struct RolledCase {
    const char* name;
    int oldRows; // data rows of the shown sheet
    int newRows; // and of the rolled one
};

// GoogleTest finds this overload through the namespace of the type, so it has to stay beside it.
// Without it a failing case is printed as raw bytes.
void PrintTo(const RolledCase& c, std::ostream* out) {
    *out << c.name;
}

class RolledSheet : public ::testing::TestWithParam<RolledCase> {};

// A rolled sheet reaches the views as the rows added or dropped at the end and
// one change over the rows both sheets have, never as a reset; rows that come
// in already show their new texts.
TEST_P(RolledSheet, ReplacesTheRowsWithoutAReset) {
    const RolledCase& c = GetParam();
    // The two sheets use different prefixes, so a row left over from the old one shows up in the
    // comparison even where the orbits agree.
    SheetTableModel model(NumberedSheet(c.oldRows, "Alt"));
    QAbstractItemModelTester tester(&model, Fatal);
    const SystemSheet rolled = NumberedSheet(c.newRows, "Neu");
    const QStringList expected = SheetRows(rolled);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QStringList arriving;
    // The slot runs inside the signal and reads the rows as a view would at that moment. Reading
    // them after the call could not tell whether the texts had arrived too late, and a spy records
    // only the arguments.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [&](const QModelIndex&, int first, int last) {
                         for (int r = first; r <= last; ++r)
                             arriving.append(model.index(r, colName).data().toString());
                     });
    model.Document().ShowRolledSheet(rolled);

    EXPECT_EQ(ShownRows(model), expected);
    EXPECT_EQ(model.Sheet().RowCount(), rolled.RowCount());
    EXPECT_EQ(resets.count(), 0);
    // Model rows: the data rows and the trailing empty row.
    const int oldCount = c.oldRows + 1;
    const int newCount = c.newRows + 1;
    // Rows both sheets have. "Fewer" goes from 13 model rows to 5: rows 5 to 12 are removed and 0
    // to 4 change. "More" goes from 5 to 13: rows 5 to 12 are inserted, and again 0 to 4 change.
    const int common = std::min(oldCount, newCount);
    // With equal sizes neither signal may come, and the change over the common rows does all the
    // work.
    ASSERT_EQ(removed.count(), oldCount > newCount ? 1 : 0);
    if (!removed.isEmpty()) {
        EXPECT_EQ(removed[0][1].toInt(), newCount);
        EXPECT_EQ(removed[0][2].toInt(), oldCount - 1);
    }
    ASSERT_EQ(inserted.count(), newCount > oldCount ? 1 : 0);
    if (!inserted.isEmpty()) {
        EXPECT_EQ(inserted[0][1].toInt(), oldCount);
        EXPECT_EQ(inserted[0][2].toInt(), newCount - 1);
        QStringList names;
        for (int r = oldCount; r < newCount; ++r)
            names.append(expected[r].section(u'|', colName, colName));
        EXPECT_EQ(arriving, names);
    }
    // With no data rows on one side, the common part is the single row 0. In "FromEmpty" the
    // former trailing row becomes the first data row through this change, and rows 1 to 5 are
    // inserted.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(common - 1, ColumnCount - 1));
}

// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, RolledSheet,
                         ::testing::Values(RolledCase{"Fewer", 12, 4}, RolledCase{"More", 4, 12},
                                           RolledCase{"Same", 6, 6}, RolledCase{"FromEmpty", 0, 5},
                                           RolledCase{"ToEmpty", 5, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Grid, LooksLikeTheStringGridItReplaces) {
    TTable* table = NewWindow();
    SheetView& grid = *table->StringGrid1;
    EXPECT_EQ(table->Splitter->widget(0), &grid) << "on top, the map below it";
    EXPECT_FALSE(grid.verticalHeader()->isVisible()) << "no row numbers";
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), 15);
    EXPECT_EQ(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_FALSE(grid.horizontalHeader()->sectionsMovable());
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectItems);
    // Tested as a flag, so other edit triggers may be set beside it.
    EXPECT_TRUE(grid.editTriggers() & QAbstractItemView::AnyKeyPressed);
    EXPECT_TRUE(grid.showGrid());
    EXPECT_TRUE(grid.font().bold());
    EXPECT_EQ(grid.model()->columnCount(), ColumnCount);
    EXPECT_FALSE(table->windowIcon().isNull());
    // Copies of one icon share a cache key; different keys show that the table does not just carry
    // the main window's icon.
    EXPECT_NE(table->windowIcon().cacheKey(), host->windowIcon().cacheKey());
}

TEST_F(Grid, ModelFollowsGenerationAndDiscarding) {
    TTable* table = NewWindow();
    QAbstractItemModelTester tester(&table->Model(), Fatal);
    host->ButtonAuto->click();
    // One less than the sheet, whose header row is not a model row.
    EXPECT_EQ(table->Model().rowCount(), table->Sheet().RowCount() - 1);
    // Seed 10 rolls 38 rows, seed 7 six: the second roll drops rows.
    dialogs.answers = {Answer::Ok, Answer::Ok};
    ASSERT_TRUE(table->GenerateSystem(10));
    EXPECT_EQ(table->Model().rowCount(), table->Sheet().RowCount() - 1);
    // Kept before the second roll, so that the shrinking can be checked without fixing the row
    // counts here.
    const int more = table->Model().rowCount();
    ASSERT_TRUE(table->GenerateSystem(7));
    EXPECT_EQ(table->Model().rowCount(), table->Sheet().RowCount() - 1);
    EXPECT_LT(table->Model().rowCount(), more);
    table->Model().Document().SetSheet(SystemSheet());
    EXPECT_EQ(table->Model().rowCount(), 1);
}

// The window's dice give the generator's rows for a seed.
SystemSheet RolledWith(std::uint64_t seed) {
    // Rolls into a sheet of its own from a fresh source, without any window. This can stand for
    // what a window shows after an earlier roll only because the result depends on the seed and
    // not on what was rolled before.
    SystemSheet sheet;
    SeededSource source;
    Generator(sheet, source).GenerateSystem(seed);
    return sheet;
}

struct ScrolledCase {
    const char* name;
    std::uint64_t first;
    std::uint64_t second;
};

void PrintTo(const ScrolledCase& c, std::ostream* out) {
    *out << c.name;
}

class AutoAfterScrolling : public HostTest, public ::testing::WithParamInterface<ScrolledCase> {};

// Auto shows the new system where the user was: the current cell and the
// scroll position stay, only the rows change.
TEST_P(AutoAfterScrolling, KeepsTheCurrentCellAndReplacesTheRows) {
    const ScrolledCase& c = GetParam();
    TTable* table = NewWindow();
    ASSERT_TRUE(table->GenerateSystem(c.first));
    table->showNormal();
    // With rows 15 pixels high, 160 pixels show ten at most, so either system is long enough to
    // scroll.
    table->resize(500, 160);
    SheetView& grid = *table->StringGrid1;
    SheetTableModel& model = table->Model();
    QAbstractItemModelTester tester(&model, Fatal);
    // Lets the pending layout run first, since the range of the scroll bar depends on the new
    // size.
    QCoreApplication::processEvents();

    // Row 12 exists in both systems. A current row that the second roll removes could not stay
    // current.
    const QModelIndex current = model.index(12, colName);
    grid.setCurrentIndex(current);
    // Set after the current cell, because making a cell current can itself scroll the grid.
    grid.verticalScrollBar()->setValue(6);
    // A scroll bar cuts a value down to its maximum, so a window that shows too much would end up
    // below 6.
    ASSERT_EQ(grid.verticalScrollBar()->value(), 6) << "the window is too high to scroll";
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);

    dialogs.answers = {Answer::Ok};
    ASSERT_TRUE(table->GenerateSystem(c.second));
    QCoreApplication::processEvents();

    const SystemSheet expected = RolledWith(c.second);
    // With equal sizes no rows would come or go, and the count of one insertion or removal below
    // could not be met.
    ASSERT_NE(expected.RowCount(), RolledWith(c.first).RowCount()) << "pick seeds of other sizes";
    EXPECT_EQ(ShownRows(model), SheetRows(expected));
    EXPECT_EQ(grid.currentIndex(), current);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 6);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changes.count(), 1);
    // The sum covers both directions: one removal when the system shrinks, one insertion when it
    // grows.
    EXPECT_EQ(inserts.count() + removes.count(), 1);
    EXPECT_TRUE(table->Modified());
}

// Seed 10 rolls 38 rows, seed 1 30.
INSTANTIATE_TEST_SUITE_P(Seeds, AutoAfterScrolling,
                         ::testing::Values(ScrolledCase{"ToFewerRows", 10, 1},
                                           ScrolledCase{"ToMoreRows", 1, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// A big file reaches the view as one reset, not as a signal for every cell:
// read into a window that shows a document already. (Open reads the file
// before its window and its view are made.)
TEST_F(Grid, ABigFileIsReadInOneReset) {
    constexpr int Rows = 100000;
    QByteArray bytes = HeaderLine();
    bytes.reserve(Rows * 40);
    for (int i = 1; i <= Rows; ++i)
        bytes += "3;L;;Planet-" + QByteArray::number(i) + ";Planet;5;standard;40%\r\n";
    const QString path = WriteFile(QStringLiteral("GROSS.KVX"), bytes);

    std::unique_ptr<QAbstractItemModelTester> tester;
    QSignalSpy* resets = nullptr;
    QSignalSpy* inserts = nullptr;
    QSignalSpy* changes = nullptr;
    // The model exists only once its window does, so the tester and the spies are attached when
    // the new window is activated, which is before the file is read into it.
    QObject::connect(
        host->MdiArea, &QMdiArea::subWindowActivated, host.get(), [&](QMdiSubWindow* window) {
            auto* table = qobject_cast<TTable*>(window);
            // Only the first table is watched; a later activation must not replace spies that are
            // already counting.
            if (!table || resets)
                return;
            tester = std::make_unique<QAbstractItemModelTester>(
                &table->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            resets = new QSignalSpy(&table->Model(), &QAbstractItemModel::modelReset);
            inserts = new QSignalSpy(&table->Model(), &QAbstractItemModel::rowsInserted);
            changes = new QSignalSpy(&table->Model(), &QAbstractItemModel::dataChanged);
        });
    TTable* table = host->OpenSystemWindow();
    ASSERT_NE(resets, nullptr);
    ASSERT_TRUE(table->ReadSystemFile(path));
    EXPECT_EQ(table->Model().rowCount(), Rows + 1);
    EXPECT_EQ(resets->count(), 1);
    EXPECT_EQ(inserts->count(), 0);
    EXPECT_EQ(changes->count(), 0);
    // Model row 99999 is sheet row 100000, the last one read from the file.
    EXPECT_EQ(table->Model().data(table->Model().index(Rows - 1, colName), Qt::DisplayRole),
              QStringLiteral("Planet-100000"));
    // The grid can go to the last row.
    table->StringGrid1->scrollToBottom();
    // Row index Rows is the trailing empty row, one past the last row of data.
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
    // The answers are laid out beforehand because close() asks its questions before it returns.
    dialogs.answers = {Answer::Yes};
    dialogs.savePaths = {path};
    EXPECT_TRUE(table->close());
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Änderungen in System 1 speichern?")});
    // Three separators before the name and twelve after it make the 15 of a full row. The trailing
    // empty row is not written.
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
    // The text is still only in the editor. When it is found in the sheet at the end, the command
    // must have put it there.
    ASSERT_EQ(table->Sheet().CellText(colName, 1), "");

    const QString path = PathOf(QStringLiteral("NOTIZ.KVX"));
    switch (GetParam().command) {
    case OpenEditorCase::Close:
        // Cancel keeps the window open, so its sheet can still be read afterwards. That the
        // question comes at all shows that the open text counted as a change.
        dialogs.answers = {Answer::Cancel};
        EXPECT_FALSE(table->close());
        EXPECT_EQ(dialogs.Texts(),
                  QStringList{QStringLiteral("Änderungen in System 1 speichern?")});
        break;
    case OpenEditorCase::Quit:
        dialogs.answers = {Answer::Cancel};
        host->Quit->trigger();
        EXPECT_TRUE(host->isVisible());
        // Only the open editor holds anything unsaved, so the one question proves that Quit has
        // committed it.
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
    // Committing also closes the editor, even where the command itself was cancelled.
    EXPECT_EQ(table->StringGrid1->Delegate()->OpenEditor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Commands, OpenEditor,
                         ::testing::Values(OpenEditorCase{"Close", OpenEditorCase::Close},
                                           OpenEditorCase{"Quit", OpenEditorCase::Quit},
                                           OpenEditorCase{"Save", OpenEditorCase::Save},
                                           OpenEditorCase{"Auto", OpenEditorCase::Auto}),
                         [](const auto& info) { return std::string(info.param.name); });

// `typed` arrives key by key, so only the offending characters are lost; `pasted` is taken or
// refused as a whole. Typing "b;c" after the "a" gives "abc", while pasting "x;y" leaves "a".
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
    SystemSheet sheet;
    sheet.SetCellText(Repeat('x', 230), colDataGrid, 1);
    table->Model().Document().SetSheet(sheet);
    QLineEdit* editor = TypeIntoCell(*table->StringGrid1, 0, colName, QStringLiteral("a"), false);
    ASSERT_NE(editor, nullptr);
    // Made after the first "a" is in, so it counts only rejections of the text under test.
    QSignalSpy rejected(editor, &QLineEdit::inputRejected);
    TypeText(editor, c.typed);
    if (!c.pasted.isEmpty())
        editor->insert(c.pasted);
    EXPECT_EQ(!rejected.isEmpty(), c.refused);
    QTest::keyClick(editor, Qt::Key_Return);
    ExpectCellSoon(table->Sheet(), colName, 1, c.cell);
}

// In "RowOver254" the "a" and ten more letters make eleven for nine places: "j" and "k" are
// refused and "abcdefghi" stays. "RowUpTo254" ends exactly at the limit and must not beep.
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

// The editor checks what is typed against the sheet shown now, not the one
// shown when it opened.
TEST_F(Grid, EditorChecksTheSheetShownNow) {
    TTable* table = NewWindow();
    // The editor opens over an empty row, where ten more letters would fit easily.
    QLineEdit* editor = TypeIntoCell(*table->StringGrid1, 0, colName, QStringLiteral("a"), false);
    ASSERT_NE(editor, nullptr);
    SystemSheet crowded;
    crowded.SetCellText(Repeat('x', 230), colDataGrid, 1);
    // Shown as a rolled sheet because that changes the rows without a reset; a reset of the model
    // would close the open editor.
    table->Model().Document().ShowRolledSheet(crowded);
    ASSERT_EQ(table->StringGrid1->Delegate()->OpenEditor(), editor);
    QSignalSpy rejected(editor, &QLineEdit::inputRejected);
    TypeText(editor, QStringLiteral("bcdefghijk"));
    // 230 characters elsewhere in the row leave room for 9.
    EXPECT_FALSE(rejected.isEmpty());
    // The "a" and the first eight of the ten letters; a check against the old sheet would have let
    // all eleven in.
    EXPECT_EQ(editor->text().size(), 9) << ToStd(editor->text());
}

} // namespace
} // namespace kelvoran
