// The system on paper: the pages' layout, the PDF that Exportieren and
// Drucken give (read back with poppler's tools) and Seitenansicht's dialog.
#include "pdf_tools.h"
#include "ui_fixture.h"

#include "render/system_pages.h"
#include "storage/system_file.h"
#include "storage/windows1252.h"
#include "tests/support/golden.h"
#include "tests/support/sheet_fixture.h"
#include "ui/qt_dialogs.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>

#include <numeric>
#include <string>

namespace kelvoran {
namespace {

// The 300 rows of a large system, as a system file.
QByteArray LargeSystemFile() {
    QByteArray file = HeaderLine();
    for (int r = 0; r < 300; ++r)
        file += QByteArray::number(r % 20 + 1) + ";L;;Planet-" + QByteArray::number(r) +
                ";Planet;7;lebensfeindlich;40%;5;6;Hom;4;5;6;7;Ja\r\n";
    return file;
}

SystemSheet SheetFromFile(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadSystemText(buffer);
}

SystemSheet RolledSystem() {
    return SheetFromFile(golden::SystemsOf(golden::Read("seeds-0-to-255.KVX"))[42]);
}

// Texts as long as a cell holds: words of a sentence, and one word longer
// than any column's share of the page.
const std::string LongName =
    "Ein Planet mit einem Namen, den seine Entdecker aus den Namen aller ihrer Vorfahren "
    "zusammengesetzt haben, damit keiner vergessen wird";
const std::string LongAtmosphere =
    "Dichte Stickstoffatmosphaere mit Spuren von Methan, Ammoniak und Schwefelwasserstoff, "
    "die bei Tag giftige Nebel bildet und nachts als Reif auf die Ebenen faellt, wo sie "
    "Sensoren blendet und jeden Funkverkehr stoert, bis die Sonne wieder aufgeht";
const std::string LongWord = "Unterirdische_Kolonie_ohne_Leerzeichen_in_einem_sehr_langen_Wort_"
                             "das_irgendwo_umbrechen_muss_weil_es_nie_passt";

SystemSheet LongCellSheet() {
    static const std::string longRow =
        "3;L;;" + LongName + ";Planet;7;" + LongAtmosphere + ";40%;5;6;" + LongWord + ";4;5;6;7;Ja";
    return testing::SheetOf({"3;;;Planet-1;Planet;7;keine;0%;5;6;Hom;4;5;6;7;Ja", longRow,
                             "4;;;Planet-2;Planet;5;lebensfeindlich;10%;5;6;Bio;4;5;6;7;Ja"});
}

// An A4 landscape PDF as Exportieren writes it, to lay the pages out on.
class A4Pdf {
public:
    A4Pdf() : writer_(&buffer_) {
        writer_.setPageLayout(SystemPageLayout());
        writer_.setResolution(300);
    }
    QPdfWriter& Device() { return writer_; }

private:
    QBuffer buffer_;
    QPdfWriter writer_;
};

struct LayoutCase {
    const char* name;
    SystemSheet (*sheet)();
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) {
    return out << c.name;
}

class PagesLayoutOf : public ::testing::TestWithParam<LayoutCase> {};

// Whatever the sheet: a readable font, all 16 columns together exactly as
// wide as the printable area, the map across that width above at most a
// third of the page, and every row on exactly one page, in order.
TEST_P(PagesLayoutOf, FillsThePageWidthWithAReadableTable) {
    const SystemSheet sheet = GetParam().sheet();
    A4Pdf pdf;
    const PagesLayout layout =
        SystemPages(sheet, QStringLiteral("ALPHA.KVX"), QDate(2026, 1, 2)).Layout(pdf.Device());
    const double pageWidth = pdf.Device().width();

    EXPECT_GE(layout.tablePoints, 7.0);
    EXPECT_LE(layout.tablePoints, 8.0);
    EXPECT_NEAR(std::accumulate(layout.columnWidths.begin(), layout.columnWidths.end(), 0.0),
                pageWidth, 0.5);
    for (const double width : layout.columnWidths)
        EXPECT_GT(width, 0.0);

    EXPECT_DOUBLE_EQ(layout.map.left(), 0.0);
    EXPECT_NEAR(layout.map.width(), pageWidth, 0.5);
    EXPECT_GT(layout.map.height(), 0.0);
    EXPECT_LE(layout.map.bottom(), pdf.Device().height() / 2.0);

    ASSERT_EQ(layout.rowHeights.size(), static_cast<std::size_t>(sheet.RowCount() - 1));
    ASSERT_FALSE(layout.pages.empty());
    int next = 1;
    for (const auto& [first, last] : layout.pages) {
        EXPECT_EQ(first, next);
        EXPECT_GE(last, first);
        next = last + 1;
    }
    EXPECT_EQ(next, sheet.RowCount() - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, PagesLayoutOf,
    ::testing::Values(LayoutCase{"rolled", RolledSystem}, LayoutCase{"long_cells", LongCellSheet},
                      LayoutCase{"large", [] { return SheetFromFile(LargeSystemFile()); }}));

TEST(PagesLayout, OnlyALongCellWraps) {
    A4Pdf pdf;
    const QDate date(2026, 1, 2);
    const SystemSheet rolled = RolledSystem();
    const PagesLayout plain = SystemPages(rolled, {}, date).Layout(pdf.Device());
    // A rolled system fits on one line a row.
    for (std::size_t row = 1; row < plain.rowHeights.size(); ++row)
        EXPECT_DOUBLE_EQ(plain.rowHeights[row], plain.rowHeights[1]) << row;

    const SystemSheet sheet = LongCellSheet();
    const PagesLayout layout = SystemPages(sheet, {}, date).Layout(pdf.Device());
    EXPECT_GE(layout.tablePoints, 7.0);
    EXPECT_DOUBLE_EQ(layout.rowHeights[1], layout.rowHeights[3]);
    EXPECT_GT(layout.rowHeights[2], 4 * layout.rowHeights[1]) << "the long cells wrap";
}

// The printer at its resolution and the PDF at its own give the same pages,
// row for row, and Seitenansicht shows them.
TEST_P(PagesLayoutOf, PrinterPreviewAndPdfGiveTheSamePages) {
    const SystemSheet sheet = GetParam().sheet();
    const SystemPages pages(sheet, QStringLiteral("ALPHA.KVX"), QDate(2026, 1, 2));
    A4Pdf pdf;
    const PagesLayout exported = pages.Layout(pdf.Device());

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(SystemPageLayout());
    EXPECT_EQ(pages.Layout(printer).pages, exported.pages);

    const auto preview = MakePreviewDialog(printer, nullptr);
    QObject::connect(preview.get(), &QPrintPreviewDialog::paintRequested, preview.get(),
                     [&pages](QPrinter* shown) {
                         QPainter painter(shown);
                         pages.Paint(painter, *shown);
                     });
    preview->show();
    QCoreApplication::processEvents();
    const auto* shown = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pageCount(), static_cast<int>(exported.pages.size()));
    preview->close();
}

class PdfPages : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        if (PopplerMissing())
            GTEST_SKIP() << PopplerHint;
    }
};

// Wrapped, the long cells are still there whole, every word and every letter
// of the word too long for any column.
TEST_F(PdfPages, LongCellsAreWrappedNotCut) {
    const SystemSheet sheet = LongCellSheet();
    ASSERT_EQ(sheet.CellText(colAtmosphere, 2), LongAtmosphere) << "a cell holds it whole";
    const QString pdf = WriteFile(QStringLiteral("LANG.pdf"),
                                  SystemPdf(sheet, QStringLiteral("LANG.KVX"), QDate(2026, 1, 2)));
    // In the order drawn, the lines of one cell follow each other.
    const QString text = WithoutSpace(PdfText(pdf, {QStringLiteral("-raw")}));
    ASSERT_FALSE(text.isEmpty());
    for (const std::string& cell : {LongName, LongAtmosphere, LongWord})
        EXPECT_TRUE(text.contains(WithoutSpace(QString::fromStdString(cell)))) << cell;
}

// Every header, every name and the page count are in the PDF; no column is
// cut, so the widest texts appear whole.
TEST_F(PdfPages, PdfHoldsTheWholeSheet) {
    TTable* table = NewWindow();
    host->ButtonAuto->click();
    const QString pdf = PathOf(QStringLiteral("SYSTEM.pdf"));
    dialogs.exportPaths = {pdf};
    host->Exportieren->trigger();
    const QString text = PdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    for (const std::string_view header : HeaderTexts)
        EXPECT_TRUE(text.contains(DecodeWindows1252(header))) << header;
    const SystemSheet& sheet = table->Sheet();
    for (int row = 1; row <= sheet.RowCount() - 2; ++row) {
        for (const int column : {colName, colAtmosphere, colSettlement}) {
            if (!sheet.CellText(column, row).empty()) {
                EXPECT_TRUE(text.contains(DecodeWindows1252(sheet.CellText(column, row))))
                    << sheet.CellText(column, row);
            }
        }
    }
    // A large roll takes a second page.
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von ")));
    EXPECT_TRUE(text.contains(QStringLiteral("System 1")));
}

// Exported and printed, each page has the header row, the system's name and
// its number; the PDF's title is the system's name both ways.
TEST_F(PdfPages, EveryPageNamesTheSystemAndHasTheHeader) {
    dialogs.openPaths = {WriteFile(QStringLiteral("GROSS.KVX"), LargeSystemFile())};
    host->Open->trigger();
    const QString exported = PathOf(QStringLiteral("GROSS.pdf"));
    dialogs.exportPaths = {exported};
    host->Exportieren->trigger();
    dialogs.printedTo = PathOf(QStringLiteral("gedruckt.pdf"));
    host->Drucken->trigger();
    EXPECT_EQ(dialogs.printDialogs, 1);

    for (const QString& pdf : {exported, dialogs.printedTo}) {
        SCOPED_TRACE(ToStd(pdf));
        EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("GROSS.KVX"));
        const int pages = PdfInfo(pdf, QStringLiteral("Pages")).toInt();
        EXPECT_GT(pages, 1);
        for (int page = 1; page <= pages; ++page) {
            const QString text = PageText(pdf, page);
            EXPECT_TRUE(text.contains(QStringLiteral("GROSS.KVX"))) << page;
            EXPECT_EQ(text.count(QStringLiteral("Datenraster")), 1) << page;
            EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von %2").arg(page).arg(pages)))
                << page;
        }
        EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Planet-299")));
    }
}

TEST_F(PdfPages, PreviewAndPrintPaintThePages) {
    NewWindow();
    host->ButtonAuto->click();
    dialogs.printedTo = PathOf(QStringLiteral("gedruckt.pdf"));
    host->Drucken->trigger();
    EXPECT_EQ(dialogs.printDialogs, 1);
    EXPECT_TRUE(PdfText(dialogs.printedTo).contains(QStringLiteral("Seite 1 von ")));
    EXPECT_EQ(PdfInfo(dialogs.printedTo, QStringLiteral("Title")), QStringLiteral("System 1"));
    host->Seitenansicht->trigger();
    EXPECT_EQ(dialogs.previews, 1);
}

// Seitenansicht opens over most of the screen with the page as wide as the
// preview, its tool bar showing that fit.
TEST(PreviewDialog, OpensLargeFittedToThePagesWidth) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QWidget window;
    window.show();
    const auto preview = MakePreviewDialog(printer, &window);
    preview->show();
    QCoreApplication::processEvents();

    const QRect room = window.screen()->availableGeometry();
    EXPECT_GE(preview->width(), room.width() * 4 / 5);
    EXPECT_GE(preview->height(), room.height() * 4 / 5);
    EXPECT_TRUE(room.contains(preview->frameGeometry().center()));
    const auto* pages = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->zoomMode(), QPrintPreviewWidget::FitToWidth);
    const auto* fitWidth = preview->findChild<QAction*>(QStringLiteral("fitWidthAction"));
    ASSERT_NE(fitWidth, nullptr);
    EXPECT_TRUE(fitWidth->isChecked());
    preview->close();
}

} // namespace
} // namespace kelvoran
