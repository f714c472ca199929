// "Für Spieler" in the window: the export dialog's choice and the pages'
// choice make every form from what the players may see. Each players' form
// of a system full of secrets is searched for every one of them.
#include "pdf_tools.h"
#include "storage/notes_file.h"
#include "storage/system_file.h"
#include "tests/support/secret_system.h"
#include "ui/qt_dialogs.h"
#include "ui_fixture.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {
namespace {

using testing::MakeSecretSystem;

class PlayersHandout : public HostTest {
protected:
    // The fixture opened from its system file and the notes beside it.
    TTable* OpenSecrets() {
        const auto [sheet, notes] = MakeSecretSystem();
        const QString path = PathOf(QStringLiteral("ALPHA.KVX"));
        WriteSystemFile(sheet, path);
        WriteSidecar(path, notes, sheet);
        dialogs.openPaths = {path};
        host->Open->trigger();
        return host->ActiveTable();
    }

    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What a reader sees of a file: a PDF's text, the other forms' bytes.
    static std::string Readable(const QString& path) {
        return path.endsWith(QStringLiteral(".pdf")) ? PdfText(path).toStdString()
                                                     : Bytes(path).toStdString();
    }

    static void ExpectNoSecret(const std::string& text, const std::string& what) {
        for (const std::string& secret : testing::Secrets())
            EXPECT_EQ(text.find(secret), std::string::npos) << what << ": " << secret;
        EXPECT_EQ(text.find(testing::SecretMark), std::string::npos) << what;
        for (const std::string& name : testing::PublicNames())
            EXPECT_NE(text.find(name), std::string::npos) << what << ": " << name;
    }
};

TEST_F(PlayersHandout, NoExportOrPrintoutHoldsASecret) {
    TTable* table = OpenSecrets();
    ASSERT_NE(table, nullptr);
    ASSERT_FALSE(table->Document().Notes().Empty());
    for (const char* extension : {"pdf", "md", "svg", "png", "csv", "json"}) {
        const QString path = PathOf(QStringLiteral("Spieler.") + QString::fromLatin1(extension));
        dialogs.exportPaths = {path};
        dialogs.exportForPlayers = {true};
        host->Exportieren->trigger();
        ASSERT_TRUE(QFile::exists(path)) << extension;
        if (std::string_view(extension) == "png")
            continue; // drawn as the SVG is, which is searched
        if (std::string_view(extension) == "pdf" && PopplerMissing())
            continue; // its text cannot be read back
        ExpectNoSecret(Readable(path), extension);
        const bool carriesNotes = std::string_view(extension) == "json";
        for (const std::string& note : testing::PublicNotes())
            EXPECT_EQ(Readable(path).find(note) != std::string::npos, carriesNotes)
                << extension << ": " << note;
    }
    EXPECT_TRUE(host->statusBar()->currentMessage().startsWith(QStringLiteral("F\u00fcr Spieler")));

    if (PopplerMissing())
        GTEST_SKIP() << PopplerHint;
    dialogs.pagesForPlayers = true;
    for (QAction* action : {host->Drucken, host->Seitenansicht}) {
        dialogs.printedTo = PathOf(action->objectName() + QStringLiteral(".pdf"));
        action->trigger();
        ExpectNoSecret(Readable(dialogs.printedTo), ToStd(action->text()));
    }
    EXPECT_EQ(dialogs.printDialogs, 1);
    EXPECT_EQ(dialogs.previews, 1);
}

// Unchecked, the export and the pages are the game master's, secrets and
// all: the choice decides, not the notes alone.
TEST_F(PlayersHandout, UncheckedItIsTheGameMastersForm) {
    OpenSecrets();
    const QString csv = PathOf(QStringLiteral("Spielleitung.csv"));
    dialogs.exportPaths = {csv};
    host->Exportieren->trigger();
    EXPECT_TRUE(Bytes(csv).contains("GEHEIM-PLANET-8"));
    EXPECT_TRUE(host->statusBar()->currentMessage().startsWith(QStringLiteral("Exportiert: ")));
    if (PopplerMissing())
        return;
    dialogs.printedTo = PathOf(QStringLiteral("gedruckt.pdf"));
    host->Drucken->trigger();
    EXPECT_NE(Readable(dialogs.printedTo).find("GEHEIM-MOND-10"), std::string::npos);
}

// "Nein" to replacing a file brings the export dialog back as the user left
// it, "Für Spieler" still checked: the file then written is the players'.
TEST_F(PlayersHandout, NoToReplacingKeepsTheChoiceForThePlayers) {
    ASSERT_TRUE(OpenSecrets());
    const QString taken = WriteFile(QStringLiteral("handout.csv"), "alt");
    dialogs.exportPaths = {taken, taken};
    dialogs.exportForPlayers = {true};
    dialogs.answers = {Answer::No, Answer::Yes};
    host->Exportieren->trigger();
    EXPECT_EQ(dialogs.exportNames, (QStringList{QStringLiteral("ALPHA"), taken}));
    EXPECT_EQ(dialogs.offeredForPlayers, (std::vector<bool>{false, true}));
    ExpectNoSecret(Readable(taken), "handout.csv");
    EXPECT_TRUE(host->statusBar()->currentMessage().startsWith(
        QStringLiteral("F\u00fcr Spieler exportiert: ")));
}

// The program's own dialogs offer the choice, off at first; the preview's
// toggle paints the pages again for the players.
TEST(ForPlayersChoice, TheExportDialogAndThePreviewOfferIt) {
    // A system's export dialog, and a sector's, which offers types of its own.
    const std::vector<SaveType> sectorTypes = {{QStringLiteral("PNG-Bild"), QStringLiteral("png")},
                                               {QStringLiteral("CSV"), QStringLiteral("csv")}};
    for (const auto& dialog :
         {MakeFormatSaveDialog(nullptr, ExportFormats(), QStringLiteral("ALPHA"),
                               QStringLiteral("Exportieren")),
          MakeTypedSaveDialog(nullptr, sectorTypes, QStringLiteral("Randzone"),
                              QStringLiteral("Exportieren"))}) {
        const QStringList filters = dialog->nameFilters();
        const QCheckBox* box = AddForPlayersBox(*dialog);
        EXPECT_EQ(dialog->findChild<QCheckBox*>(QStringLiteral("forPlayers")), box);
        // In the dialog's layout, so it shows with the fields.
        ASSERT_NE(dialog->layout(), nullptr);
        EXPECT_GE(dialog->layout()->indexOf(box), 0);
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(box->text(), ForPlayersText());
        // The types and the title stay as they were.
        EXPECT_EQ(dialog->nameFilters(), filters);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Exportieren"));
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/dev/null"));
    const auto preview = MakePreviewDialog(printer, nullptr);
    bool forPlayers = false;
    std::vector<bool> painted;
    QAction* action = AddForPlayersAction(*preview, forPlayers);
    QObject::connect(preview.get(), &QPrintPreviewDialog::paintRequested, preview.get(),
                     [&](QPrinter*) { painted.push_back(forPlayers); });
    EXPECT_EQ(preview->findChild<QAction*>(QStringLiteral("forPlayersAction")), action);
    EXPECT_FALSE(action->isChecked());
    preview->show();
    QCoreApplication::processEvents();
    action->trigger();
    QCoreApplication::processEvents();
    action->trigger();
    QCoreApplication::processEvents();
    preview->close();
    ASSERT_GE(painted.size(), 3U);
    EXPECT_FALSE(painted.front());
    EXPECT_NE(std::find(painted.begin(), painted.end(), true), painted.end());
    EXPECT_FALSE(painted.back());
}

} // namespace
} // namespace kelvoran
