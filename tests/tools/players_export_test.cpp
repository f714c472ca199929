// kelvoran-export --spieler: every form of a system for the players, made
// from the notes beside its file or in its JSON, searched for every secret
// of a system full of them.
#include "storage/notes_file.h"
#include "storage/sector_file.h"
#include "storage/system_file.h"
#include "storage/system_json.h"
#include "tests/support/file_bytes.h"
#include "tests/support/secret_sector.h"
#include "tests/support/secret_system.h"
#include "tests/ui/pdf_tools.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using kelvoran::testing::MakeSecretSystem;
using kelvoran::testing::SecretMark;

struct Outcome {
    int exitCode = -1;
    QByteArray err;
};

// The built exporter without a display.
Outcome Export(const QStringList& args) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KELVORAN_EXPORT), args);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError()};
}

using kelvoran::testing::ReadBytes;
using kelvoran::testing::WriteBytes;

// What a reader of the file sees: a PDF's text, the other forms' bytes.
std::string Readable(const QString& path) {
    if (path.endsWith(QStringLiteral(".pdf")))
        return kelvoran::PdfText(path).toStdString();
    return ReadBytes(path).toStdString();
}

class PlayersExport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        const auto [sheet, notes] = MakeSecretSystem();
        system_ = folder_.filePath(QStringLiteral("ALPHA.KVX"));
        kelvoran::WriteSystemFile(sheet, system_);
        kelvoran::WriteSidecar(system_, notes, sheet);
        json_ = folder_.filePath(QStringLiteral("ALPHA.json"));
        WriteBytes(json_, kelvoran::SystemJson(sheet, notes));
    }
    QString Path(const QString& name) const { return folder_.filePath(name); }

    QTemporaryDir folder_;
    QString system_;
    QString json_;
};

// Text forms and pictures alike: not one secret in any, every public name
// in each that shows names, and the public notes in the one that carries
// notes. The PNG cannot be searched: it is the picture of the players'
// system file, which is.
TEST_F(PlayersExport, NoFormHoldsASecret) {
    struct Form {
        const char* extension;
        bool names;
        bool notes;
    };
    const std::vector<Form> forms = {{"pdf", true, false}, {"md", true, false},
                                     {"svg", true, false}, {"csv", true, false},
                                     {"json", true, true}, {"KVX", true, false}};
    for (const QString& input : {system_, json_}) {
        for (const Form& form : forms) {
            // Without poppler the PDF's text cannot be read back.
            if (std::string_view(form.extension) == "pdf" && kelvoran::PopplerMissing())
                continue;
            const QString out =
                Path(QStringLiteral("aus/Spieler.") + QString::fromLatin1(form.extension));
            ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("aus"))));
            const Outcome run = Export({QStringLiteral("--spieler"), input, out});
            const std::string what = input.toStdString() + " -> " + form.extension;
            ASSERT_EQ(run.exitCode, 0) << what << ": " << run.err.toStdString();
            const std::string text = Readable(out);
            for (const std::string& secret : kelvoran::testing::Secrets())
                EXPECT_EQ(text.find(secret), std::string::npos) << what << ": " << secret;
            EXPECT_EQ(text.find(SecretMark), std::string::npos) << what;
            if (form.names) {
                for (const std::string& name : kelvoran::testing::PublicNames())
                    EXPECT_NE(text.find(name), std::string::npos) << what << ": " << name;
            }
            for (const std::string& note : kelvoran::testing::PublicNotes())
                EXPECT_EQ(text.find(note) != std::string::npos, form.notes) << what << ": " << note;
        }
    }
    // The players' picture is the plain picture of the players' system file.
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("spieler"))));
    const QString playersSystem = Path(QStringLiteral("spieler/ALPHA.KVX"));
    ASSERT_EQ(Export({QStringLiteral("--spieler"), system_, playersSystem}).exitCode, 0);
    for (const char* picture : {"png", "svg"}) {
        const QString handout = Path(QStringLiteral("handout.") + QString::fromLatin1(picture));
        const QString plain = Path(QStringLiteral("plain.") + QString::fromLatin1(picture));
        ASSERT_EQ(Export({QStringLiteral("--spieler"), system_, handout}).exitCode, 0);
        ASSERT_EQ(Export({playersSystem, plain}).exitCode, 0);
        const QByteArray bytes = ReadBytes(handout);
        EXPECT_FALSE(bytes.isEmpty()) << picture;
        EXPECT_EQ(bytes, ReadBytes(plain)) << picture;
        // And the game master's picture does show the secrets.
        ASSERT_EQ(Export({system_, plain}).exitCode, 0);
        EXPECT_NE(bytes, ReadBytes(plain)) << picture;
    }
}

// Where nothing is marked, the players' form is the plain one, byte for
// byte: a system file without notes beside it, or from standard input.
TEST_F(PlayersExport, WithoutNotesItIsThePlainForm) {
    const QString lone = Path(QStringLiteral("ALLEIN.KVX"));
    ASSERT_TRUE(QFile::copy(system_, lone));
    for (const char* extension : {"csv", "json", "md", "svg", "KVX"}) {
        const QString handout = Path(QStringLiteral("handout.") + QString::fromLatin1(extension));
        const QString plain = Path(QStringLiteral("plain.") + QString::fromLatin1(extension));
        ASSERT_EQ(Export({QStringLiteral("--spieler"), lone, handout}).exitCode, 0) << extension;
        ASSERT_EQ(Export({lone, plain}).exitCode, 0) << extension;
        EXPECT_EQ(ReadBytes(handout), ReadBytes(plain)) << extension;
        EXPECT_NE(ReadBytes(handout).indexOf(QByteArray(SecretMark.data())), -1) << extension;
    }
}

// A notes' file whose notes did not all find their rows no longer says
// what those rows hid: nothing is written rather than a secret.
TEST_F(PlayersExport, NotesThatLostTheirRowsWriteNothing) {
    struct Case {
        const char* what;
        QByteArray notes; // the notes' file; empty: the system file changed
    };
    const std::vector<Case> cases = {{"a damaged notes' file", "{\"format\": \"kelvoran-notes\","},
                                     {"the system file changed elsewhere", {}}};
    for (const Case& c : cases) {
        SetUp();
        if (c.notes.isEmpty()) {
            // Another system in the file: no note finds its row.
            kelvoran::WriteSystemFile(kelvoran::testing::SheetOf({"Z;;;Neu;Sonne;Ha G"}), system_);
        } else {
            WriteBytes(kelvoran::SidecarPath(system_), c.notes);
        }
        const QString out = Path(QStringLiteral("Spieler.csv"));
        const Outcome run = Export({QStringLiteral("--spieler"), system_, out});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.err.contains("Spieler")) << c.what << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.what;
    }
}

TEST_F(PlayersExport, IsNamedInTheHelpForSystemsAndSectors) {
    QProcess help;
    help.start(QStringLiteral(KELVORAN_EXPORT), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(60000));
    const QByteArray text = help.readAllStandardOutput();
    EXPECT_TRUE(text.contains("[--spieler] [--] EINGABE AUSGABE")) << text.toStdString();
    EXPECT_TRUE(
        text.contains("[--system FELD] [--spieler] [--]\n                        SEKTOR.KVS"))
        << text.toStdString();
}

// A sector file full of secrets beside public texts, with its notes.
class PlayersSectorExport : public PlayersExport {
protected:
    void SetUp() override {
        PlayersExport::SetUp();
        const auto [sector, notes] = kelvoran::testing::MakeSecretSector();
        sector_ = Path(QStringLiteral("GRENZMARK.KVS"));
        kelvoran::WriteSectorFile(sector, notes, sector_);
    }

    // Writes the form for the players; what a reader of it sees.
    std::string Handout(const QStringList& options, const QString& name) {
        const QString out = Path(name);
        const Outcome run =
            Export(QStringList{QStringLiteral("--spieler")} + options + QStringList{sector_, out});
        EXPECT_EQ(run.exitCode, 0) << name.toStdString() << ": " << run.err.toStdString();
        return Readable(out);
    }

    QString sector_;
};

void ExpectNoSecret(const std::string& text, const std::vector<std::string>& secrets,
                    const std::vector<std::string>& shown, const std::string& what) {
    EXPECT_FALSE(text.empty()) << what;
    for (const std::string& secret : secrets)
        EXPECT_EQ(text.find(secret), std::string::npos) << what << ": " << secret;
    EXPECT_EQ(text.find(SecretMark), std::string::npos) << what;
    for (const std::string& public_ : shown)
        EXPECT_NE(text.find(public_), std::string::npos) << what << ": " << public_;
}

// Every form of the sector for the players: no hidden system, row, column,
// note or seed, and the public texts each form shows. The picture cannot be
// searched; it is the map of the players' sector file, which is.
TEST_F(PlayersSectorExport, NoSectorFormHoldsASecret) {
    const std::vector<std::string> names = {"Alpha", "Beta"};
    std::vector<std::string> rows = names;
    for (const std::string& name : kelvoran::testing::SectorPublicNames())
        rows.push_back(name);
    std::vector<std::string> withNotes = rows;
    for (const std::string& note : kelvoran::testing::SectorPublicNotes())
        withNotes.push_back(note);
    const struct {
        const char* extension;
        std::vector<std::string> shown;
    } forms[] = {
        {"json", withNotes}, {"KVS", withNotes}, {"csv", names}, {"svg", names}, {"pdf", rows}};
    for (const auto& form : forms) {
        if (std::string_view(form.extension) == "pdf" && kelvoran::PopplerMissing())
            continue;
        ExpectNoSecret(
            Handout({}, QStringLiteral("Spieler.") + QString::fromLatin1(form.extension)),
            kelvoran::testing::SectorSecrets(), form.shown, form.extension);
    }
    const QString players = Path(QStringLiteral("Spieler.KVS"));
    ASSERT_EQ(Export({QStringLiteral("--spieler"), sector_, players}).exitCode, 0);
    const QString handout = Path(QStringLiteral("Spieler.png"));
    const QString plain = Path(QStringLiteral("Spielerdatei.png"));
    const QString master = Path(QStringLiteral("Spielleitung.png"));
    ASSERT_EQ(Export({QStringLiteral("--spieler"), sector_, handout}).exitCode, 0);
    ASSERT_EQ(Export({players, plain}).exitCode, 0);
    ASSERT_EQ(Export({sector_, master}).exitCode, 0);
    EXPECT_FALSE(ReadBytes(handout).isEmpty());
    EXPECT_EQ(ReadBytes(handout), ReadBytes(plain));
    EXPECT_NE(ReadBytes(handout), ReadBytes(master));
    // The game master's sector file is the file itself, notes and all.
    const QString own = Path(QStringLiteral("Spielleitung.KVS"));
    ASSERT_EQ(Export({sector_, own}).exitCode, 0);
    EXPECT_EQ(ReadBytes(own), ReadBytes(sector_));
}

// One system of the sector for the players, in every form of a system: its
// players' sheet and public notes. A hidden system's hex is refused as an
// empty hex is, word for word, so that the message tells nothing; for the
// game master it is there, with its notes.
TEST_F(PlayersSectorExport, OneSystemOfTheSector) {
    for (const char* extension : {"pdf", "md", "svg", "csv", "json", "KVX"}) {
        if (std::string_view(extension) == "pdf" && kelvoran::PopplerMissing())
            continue;
        std::vector<std::string> shown = kelvoran::testing::PublicNames();
        if (std::string_view(extension) == "json")
            for (const std::string& note : kelvoran::testing::PublicNotes())
                shown.push_back(note);
        ExpectNoSecret(Handout({QStringLiteral("--system"), QStringLiteral("0101")},
                               QStringLiteral("Alpha.") + QString::fromLatin1(extension)),
                       kelvoran::testing::SectorSecrets(), shown, extension);
    }

    const auto refusal = [&](const char* hex) {
        const QString out = Path(QStringLiteral("Feld.csv"));
        const Outcome run = Export({QStringLiteral("--spieler"), QStringLiteral("--system"),
                                    QString::fromLatin1(hex), sector_, out});
        EXPECT_EQ(run.exitCode, 1) << hex;
        EXPECT_FALSE(QFile::exists(out)) << hex;
        return QString::fromUtf8(run.err).replace(QString::fromLatin1(hex), QStringLiteral("#"));
    };
    const QString hidden = refusal("0302");
    EXPECT_EQ(hidden, refusal("0404"));
    EXPECT_TRUE(hidden.contains(QStringLiteral("kein System"))) << hidden.toStdString();
    EXPECT_FALSE(hidden.contains(QStringLiteral("GEHEIM"))) << hidden.toStdString();

    const QString master = Path(QStringLiteral("Verborgen.json"));
    ASSERT_EQ(
        Export({QStringLiteral("--system"), QStringLiteral("0302"), sector_, master}).exitCode, 0);
    const QByteArray json = ReadBytes(master);
    EXPECT_TRUE(json.contains("GEHEIM-VERSTECKT-WELT"));
    EXPECT_TRUE(json.contains("GEHEIM-ZEILENNOTIZ-VERSTECKT"));
}

} // namespace
