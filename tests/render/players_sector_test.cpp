// Every players' form of a sector full of secrets, made by RenderSectorFor,
// searched for each secret text and seed: none may be there, while the
// public texts the form shows are, so that an empty file cannot pass.
#include "formats/sector_formats.h"
#include "storage/sector_file.h"
#include "tests/support/secret_sector.h"
#include "tests/ui/pdf_tools.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {
namespace {

using testing::MakeSecretSector;
using testing::SecretMark;

// What a reader of the form sees: a PDF's text, the other forms' bytes.
std::string Readable(const SectorFormat& format, const QByteArray& bytes, const QString& dir) {
    if (format.id != "pdf")
        return bytes.toStdString();
    const QString path = dir + QStringLiteral("/Sektorheft.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    return PdfText(path).toStdString();
}

// The public texts each form shows: every form the systems' names; the
// table of the book every public row's name; the sector file and the JSON
// the public notes as well.
std::vector<std::string> PublicTextsOf(const SectorFormat& format) {
    std::vector<std::string> texts = {"Alpha", "Beta"};
    if (format.id == "pdf" || format.id == "json" || format.id == "kvs")
        for (const std::string& name : testing::SectorPublicNames())
            texts.push_back(name);
    if (format.id == "json" || format.id == "kvs")
        for (const std::string& note : testing::SectorPublicNotes())
            texts.push_back(note);
    return texts;
}

TEST(PlayersSectorForms, NoFormHoldsASecretOrASeed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto [sector, notes] = MakeSecretSector();
    const SectorDrawing drawing{.date = QDate(2026, 12, 26)};
    for (const SectorFormat* format : WrittenSectorFormats()) {
        SCOPED_TRACE(std::string(format->id));
        if (format->id == "png")
            continue; // a picture: compared below
        if (format->id == "pdf" && PopplerMissing())
            continue;
        const QByteArray bytes =
            RenderSectorFor(Audience::Players, *format, sector, notes, drawing);
        const std::string text = Readable(*format, bytes, dir.path());
        ASSERT_FALSE(text.empty());
        for (const std::string& secret : testing::SectorSecrets())
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        EXPECT_EQ(text.find(SecretMark), std::string::npos);
        for (const std::string& shown : PublicTextsOf(*format))
            EXPECT_NE(text.find(shown), std::string::npos) << shown;
        // The game master's form of the same sector does hold them (the
        // map's names shortened to fit): the search looks where the secrets
        // would be.
        const std::string master = Readable(
            *format, RenderSectorFor(Audience::GameMaster, *format, sector, notes, drawing),
            dir.path());
        EXPECT_NE(master.find("GEHEIM-SY"), std::string::npos);
    }
}

// The players' sector file opens again with their notes, unmarked, and
// nothing hidden; the picture cannot be searched, but it is the map of
// that file, which was, and not the game master's.
TEST(PlayersSectorForms, ThePictureIsTheMapOfThePlayersFile) {
    const auto [sector, notes] = MakeSecretSector();
    const QByteArray file = RenderSectorFor(Audience::Players, SectorFileFormat(), sector, notes);
    SectorNotes readNotes;
    const Sector read = SectorFromJson(file, QStringLiteral("Spieler.KVS"), &readNotes);
    EXPECT_EQ(read.systems.size(), 2U);
    EXPECT_FALSE(read.seed.has_value());
    for (const auto& [hex, systemNotes] : readNotes.systems) {
        EXPECT_FALSE(systemNotes.SystemHidden()) << HexNumber(hex);
        EXPECT_EQ(systemNotes.Marks().hiddenColumns, 0) << HexNumber(hex);
        EXPECT_TRUE(systemNotes.Unplaced().empty()) << HexNumber(hex);
        for (const SystemNotes::Entry& entry : systemNotes.Rows()) {
            EXPECT_FALSE(entry.notes.hidden) << HexNumber(hex) << " " << entry.row;
            EXPECT_FALSE(entry.notes.note.hidden) << HexNumber(hex) << " " << entry.row;
        }
    }
    EXPECT_TRUE(readNotes.note.IsDefault());

    const SectorFormat& png = *SectorFormatNamed(u"png");
    const QByteArray players = RenderSectorFor(Audience::Players, png, sector, notes);
    ASSERT_FALSE(players.isEmpty());
    EXPECT_EQ(players, RenderSectorFor(Audience::GameMaster, png, read, readNotes));
    EXPECT_NE(players, RenderSectorFor(Audience::GameMaster, png, sector, notes));
}

// Without notes nothing is hidden: the players' forms are the plain ones
// but for the seeds, which no players' form has.
TEST(PlayersSectorForms, WithoutNotesOnlyTheSeedsGo) {
    Sector sector = RollSector("Offen", 4, 4, 60, 42);
    ASSERT_FALSE(sector.systems.empty());
    const SectorFormat& json = *SectorFormatNamed(u"json");
    const QByteArray players = RenderSectorFor(Audience::Players, json, sector, {});
    EXPECT_EQ(players.indexOf("\"seed\""), -1);
    sector.seed.reset();
    for (SectorSystem& system : sector.systems)
        system.seed.reset();
    EXPECT_EQ(players, SectorJson(sector));
    for (const SectorFormat* format : WrittenSectorFormats()) {
        if (format->text) {
            EXPECT_EQ(RenderSectorFor(Audience::Players, *format, sector, {}),
                      format->Bytes(sector, {}))
                << format->id;
        }
    }
}

} // namespace
} // namespace kelvoran
