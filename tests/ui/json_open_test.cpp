// The JSON of a system opens in a window of its own, like a system file; JSON
// that is not ours is refused like a rejected system file.
#include "ui_fixture.h"

#include "storage/system_file.h"
#include "storage/system_json.h"
#include "tests/support/golden.h"

#include <QBuffer>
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
