// The JSON of a system opens in a window of its own, like a system file; JSON
// that is not ours is refused like a rejected system file.
#include "ui_fixture.h"

#include "storage/system_file.h"
#include "storage/system_json.h"
#include "storage/windows1252.h"
#include "tests/support/golden.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace kelvoran {
namespace {

using JsonOpen = HostTest;

TEST_F(JsonOpen, OpensAsASystemWithoutTakingTheJsonsName) {
    const QByteArray system = golden::SystemsOf(golden::Read("seeds-0-to-255.KVX"))[42];
    QBuffer buffer;
    buffer.setData(system);
    buffer.open(QIODevice::ReadOnly);
    const QString path =
        WriteFile(QStringLiteral("ALPHA.json"), SystemJson(ReadSystemText(buffer)));

    dialogs.openPaths = {path};
    host->Open->trigger();
    TTable* table = host->ActiveTable();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(table->Caption(), QStringLiteral("ALPHA.json"));
    EXPECT_FALSE(table->Modified());
    // Save must not write a system file over the JSON: it asks for a name.
    EXPECT_TRUE(table->FileName().isEmpty());
    const QString saved = PathOf(QStringLiteral("ALPHA.KVX"));
    dialogs.savePaths = {saved};
    host->Save->trigger();
    EXPECT_EQ(dialogs.saveDialogs, 1);
    EXPECT_EQ(ReadFile(saved).toStdString(), system.toStdString());
}

TEST_F(JsonOpen, JsonNotOursIsRefusedAndTheWindowGoes) {
    dialogs.openPaths = {WriteFile(QStringLiteral("FREMD.json"), QByteArrayLiteral("{\"a\": 1}"))};
    dialogs.answers = {Answer::Ok};
    host->Open->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(
        dialogs.messages[0].text.contains(QStringLiteral("keine gültige Kelvoran-JSON-Datei")))
        << ToStd(dialogs.messages[0].text);
    FlushDeferredDeletes();
    EXPECT_EQ(host->TableCount(), 0);
}

} // namespace
} // namespace kelvoran

namespace kelvoran {
namespace {

struct ExportCase {
    const char* file;
    const char* begins; // the first bytes of what is written
};

std::ostream& operator<<(std::ostream& out, const ExportCase& c) {
    return out << c.file;
}

class Export : public HostTest, public ::testing::WithParamInterface<ExportCase> {};

// Exportieren writes the form the chosen file's extension names, offered
// under the window's name.
TEST_P(Export, WritesTheFormOfTheExtension) {
    TTable* table = NewWindow();
    host->ButtonAuto->click();
    const QString path = PathOf(QString::fromUtf8(GetParam().file));
    dialogs.exportPaths = {path};
    host->Exportieren->trigger();
    EXPECT_TRUE(dialogs.messages.empty()) << ToStd(dialogs.Texts().join(u'\n'));
    EXPECT_EQ(dialogs.exportNames, QStringList{table->Caption()});
    EXPECT_TRUE(ReadFile(path).startsWith(GetParam().begins))
        << ReadFile(path).left(40).toStdString();
    if (path.endsWith(u".svg")) {
        QXmlStreamReader xml(ReadFile(path));
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << ToStd(xml.errorString());
    }
    EXPECT_TRUE(table->Modified()) << "an export is no save";
}

INSTANTIATE_TEST_SUITE_P(Forms, Export,
                         ::testing::Values(ExportCase{"a.pdf", "%PDF"}, ExportCase{"a.json", "{"},
                                           ExportCase{"a.csv", "\xEF\xBB\xBF"
                                                               "Bahn;Lebenszone;"},
                                           ExportCase{"a.md", "# System 1\n\n| Bahn |"},
                                           ExportCase{"a.svg", "<?xml"},
                                           ExportCase{"a.png", "\x89PNG"}));

} // namespace
} // namespace kelvoran

namespace kelvoran {
namespace {

// The text of a PDF, by poppler's pdftotext, one page after the other.
QString PdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

class Pages : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed; scripts/install-deps.sh "
                            "installs it";
    }
};

// Every header, every name and the page count are in the PDF; no column is
// cut, so the widest texts appear whole.
TEST_F(Pages, PdfHoldsTheWholeSheet) {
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

TEST_F(Pages, ALargeSystemTakesPagesEachWithTheHeader) {
    QByteArray file = HeaderLine();
    for (int r = 0; r < 300; ++r)
        file += QByteArray::number(r % 20 + 1) + ";L;;Planet-" + QByteArray::number(r) +
                ";Planet;7;lebensfeindlich;40%;5;6;Hom;4;5;6;7;Ja\r\n";
    dialogs.openPaths = {WriteFile(QStringLiteral("GROSS.KVX"), file)};
    host->Open->trigger();
    const QString pdf = PathOf(QStringLiteral("GROSS.pdf"));
    dialogs.exportPaths = {pdf};
    host->Exportieren->trigger();
    const QString text = PdfText(pdf);
    const qsizetype pages = text.count(QStringLiteral("Seite "));
    EXPECT_GT(pages, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von %1").arg(pages)));
    EXPECT_EQ(text.count(QStringLiteral("Datenraster")), pages) << "the header on every page";
    EXPECT_TRUE(text.contains(QStringLiteral("Planet-299")));
}

TEST_F(Pages, PreviewAndPrintPaintThePages) {
    NewWindow();
    host->ButtonAuto->click();
    dialogs.printedTo = PathOf(QStringLiteral("gedruckt.pdf"));
    host->Drucken->trigger();
    EXPECT_EQ(dialogs.printDialogs, 1);
    EXPECT_TRUE(PdfText(dialogs.printedTo).contains(QStringLiteral("Seite 1 von ")));
    host->Seitenansicht->trigger();
    EXPECT_EQ(dialogs.previews, 1);
}

} // namespace
} // namespace kelvoran
