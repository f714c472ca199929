// A sector's systems out into a folder and a folder back into a sector, the
// sector's exports and its pages, through scripted dialogs.
#include "pdf_tools.h"
#include "ui_fixture.h"

#include "formats/sector_formats.h"
#include "generator/sector.h"
#include "render/sector_export.h"
#include "render/system_pages.h"
#include "storage/notes_file.h"
#include "storage/system_file.h"
#include "tests/support/failing_calls.h"
#include "ui/sector_io.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <ostream>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

// The bytes of a sheet's system file, as a system window saves it.
std::string FileBytesOf(const SystemSheet& sheet) {
    // The sheet is turned into text in memory, with no notes and no file involved, so that a saved
    // file can be compared with it byte for byte.
    std::string bytes;
    AppendSystemText(sheet, bytes);
    return bytes;
}

// A file that does not open marks the test as failed and yields empty bytes. EXPECT is used
// because ASSERT returns without a value and does not compile in a function that returns one.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Opening with WriteOnly empties a file that is already there. The ASSERT leaves this helper
// alone, so after a failure the calling test still goes on to its next line.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The systems keep the order they have in the sector, so a comparison with this list checks the
// order as well as the hexes. NamesOf does the same for the names.
std::vector<std::string> HexesOf(const Sector& sector) {
    std::vector<std::string> hexes;
    for (const SectorSystem& system : sector.systems)
        hexes.push_back(HexNumber(system.hex));
    return hexes;
}

std::vector<std::string> NamesOf(const Sector& sector) {
    std::vector<std::string> names;
    for (const SectorSystem& system : sector.systems)
        names.push_back(system.name);
    return names;
}

// The hexes from 0101 on, column by column, of a sector `rows` high.
std::vector<std::string> PackedHexes(std::size_t count, int rows) {
    std::vector<std::string> hexes;
    for (std::size_t i = 0; i < count; ++i) {
        // With 10 rows, place 9 is column 9 / 10 + 1 = 1 and row 9 % 10 + 1 = 10, so "0110"; place
        // 10 starts the next column at "0201". `rows` must not be 0.
        const int place = static_cast<int>(i);
        hexes.push_back(HexNumber({place / rows + 1, place % rows + 1}));
    }
    return hexes;
}

// Just two columns and one row, enough to be read as a system. It is not the full form the program
// writes, so a file that still holds it was not saved over.
const QByteArray MinimalSystem = QByteArrayLiteral("Bahn;Lebenszone\r\n1;L\r\n");

// A system file of one planet named `name`, in the form the program writes.
QByteArray SystemNamed(const QByteArray& name) {
    // The name is put in as it is, as the fourth field, so it must hold no semicolon or line
    // break. Reading and writing such a file must give the same bytes again, which the test of the
    // natural order relies on.
    return HeaderLine() + "1;L;;" + name + ";;;;;;;;;;;;\r\n";
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder of its
// own, fresh dialogs and the same rolled sector. QTemporaryDir takes the folder and its files away
// again at the end.
class SectorIo : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test's body from running, so no test works on a folder
    // that was not made.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        folder = root.filePath(QStringLiteral("Randwelten"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // A path or answer that was scripted but never asked for fails the test. Tests therefore queue
    // just what they expect to be asked, and a cancelled dialog takes a queued std::nullopt.
    void TearDown() override { EXPECT_TRUE(dialogs.AllUsed()) << "dialog answers left over"; }

    QString InFolder(const QString& name) const { return QDir(folder).filePath(name); }
    // Folders are listed as well as files, but hidden entries are not, because QDir::Hidden is not
    // among the filters. The entries are sorted by name.
    QStringList FolderListing() const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    ScriptedDialogs dialogs;
    QTemporaryDir root;
    QString folder;
    // The seed is fixed, so every run works on the same systems. The tests that pack hexes rely on
    // the height of 10.
    const Sector rolled = RollSector("Grenzmark", 8, 10, 50, 20261226);
};

TEST_F(SectorIo, SystemsSavedToAFolderComeBackAsTheSameSectorInHexOrder) {
    // More than 20 systems fill the first two columns of ten and reach a third, so the packing is
    // checked across columns. It also keeps the loops below from passing on an empty sector.
    ASSERT_GT(rolled.systems.size(), 20u);
    dialogs.folders = {folder};
    EXPECT_EQ(SaveSystemsToFolder(rolled, dialogs, nullptr),
              static_cast<int>(rolled.systems.size()));
    // The folder was empty, so there was nothing to replace and no question to ask.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Texts().join(u'\n').toStdString();
    EXPECT_EQ(dialogs.folderTitles, QStringList{QStringLiteral("Systeme als Dateien speichern")});

    // Each system as "XXYY Name.KVX", the bytes a system window saves.
    QStringList expectedNames;
    for (const SectorSystem& system : rolled.systems) {
        // The name is put together by hand and not with SystemFileName, so the form of the file
        // names is checked on its own.
        const QString name =
            QString::fromStdString(HexNumber(system.hex) + ' ' + system.name + ".KVX");
        expectedNames.append(name);
        EXPECT_EQ(ReadBytes(InFolder(name)).toStdString(), FileBytesOf(system.sheet))
            << name.toStdString();
    }
    // Each name starts with its four-digit hex, so sorting by name gives the sector's own order.
    // An equal list also shows that no notes' files were written, as no notes were handed over.
    EXPECT_EQ(FolderListing(), expectedNames);

    // The first answer was used up by the saving, so the folder is queued again for the reading.
    dialogs.folders = {folder};
    const std::optional<Sector> back = SectorFromFolder(dialogs, nullptr);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Texts().join(u'\n').toStdString();
    // The folder holds system files only. The name of the sector is taken from the folder, the
    // size from the number of systems, which at 80 or fewer is 8 by 10, and the seed is gone.
    EXPECT_EQ(back->name, "Randwelten");
    EXPECT_EQ(back->width, 8);
    EXPECT_EQ(back->height, 10);
    EXPECT_FALSE(back->seed.has_value());
    EXPECT_EQ(NamesOf(*back), NamesOf(rolled));
    // The sizes must agree before the loop indexes both lists, or it would read past the end of
    // the shorter one.
    ASSERT_EQ(back->systems.size(), rolled.systems.size());
    for (std::size_t i = 0; i < rolled.systems.size(); ++i)
        EXPECT_EQ(FileBytesOf(back->systems[i].sheet), FileBytesOf(rolled.systems[i].sheet))
            << HexNumber(rolled.systems[i].hex);
    // Packed from 0101 on in the files' order, which is the hexes' order.
    EXPECT_EQ(HexesOf(*back), PackedHexes(rolled.systems.size(), 10));
}

// Each system's notes go beside its file and come back with it, as a lone
// system's do: empty notes take an old notes' file away, and notes that lost
// their rows are kept and said once.
TEST_F(SectorIo, TheSystemsNotesGoBesideTheirFilesAndComeBack) {
    // The first three systems stand for the three cases. Reading keeps the files in hex order, so
    // they are found again at places 0, 1 and 2 even where packing gave them other hexes.
    const SectorSystem& noted = rolled.systems[0];
    const SectorSystem& plain = rolled.systems[1];
    const SectorSystem& damaged = rolled.systems[2];
    SectorNotes notes;
    SystemNotes written;
    // The row is hidden while its note is not, so the two marks cannot be mixed up without the
    // comparison below noticing.
    written.SetRow(1, {Note{"Hinter der Sonne", false}, true});
    written.SetMarks({Note{"Ein Schmugglernest"}, true, 0});
    notes.Set(noted.hex, written);
    notes.Set(damaged.hex, written);
    // Left over from another system of the name.
    WriteBytes(SidecarPath(InFolder(SystemFileName(plain))), "{\"alt\": true}");

    dialogs.folders = {folder};
    // No answer is queued although a notes' file lies in the folder. Only system files are asked
    // about, and the single message counted further down shows that the saving asked nothing.
    EXPECT_EQ(SaveSystemsToFolder(rolled, dialogs, nullptr, notes),
              static_cast<int>(rolled.systems.size()));
    EXPECT_TRUE(QFile::exists(SidecarPath(InFolder(SystemFileName(noted)))));
    EXPECT_FALSE(QFile::exists(SidecarPath(InFolder(SystemFileName(plain)))));
    // The system files themselves are the sheets' bytes alone.
    EXPECT_EQ(ReadBytes(InFolder(SystemFileName(noted))).toStdString(), FileBytesOf(noted.sheet));

    // The notes' file is broken after the saving, and the system file beside it stays whole. The
    // system must still be read, with a message that informs and is not an error.
    WriteBytes(SidecarPath(InFolder(SystemFileName(damaged))), "{kaputt");
    dialogs.folders = {folder};
    dialogs.answers = {Answer::Ok};
    SectorNotes back;
    const std::optional<Sector> sector = SectorFromFolder(dialogs, nullptr, &back);
    ASSERT_TRUE(sector.has_value());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Information);
    EXPECT_TRUE(dialogs.messages[0].text.contains(SystemFileName(damaged)))
        << ToStd(dialogs.messages[0].text);
    // The hexes are the folder's, packed; the notes went with their systems.
    EXPECT_EQ(back.Of(sector->systems[0].hex), written);
    EXPECT_TRUE(back.Of(sector->systems[1].hex).Empty());
    // Notes that can no longer be matched to a row are held as unplaced ones, so the broken file's
    // text is still there for the user.
    EXPECT_FALSE(back.Of(sector->systems[2].hex).Unplaced().empty()) << "kept, not lost";
    // Only the systems read with notes have an entry, the whole and the damaged one. The others
    // have none, although all of them were read.
    EXPECT_EQ(back.systems.size(), 2u);
    // A folder of systems has no place for the sector's own note, so it stays at its default.
    EXPECT_TRUE(back.note.IsDefault());
}

TEST_F(SectorIo, ProgressCountsEveryFileAndACancelKeepsWhatWasWritten) {
    dialogs.folders = {folder};
    // The dialog cancels when step 3 is reported. Step 0 is reported before the first file and one
    // more after each, so exactly three files are written by then.
    dialogs.cancelAtStep = 3;
    dialogs.answers = {Answer::Ok};
    EXPECT_EQ(SaveSystemsToFolder(rolled, dialogs, nullptr), 3);
    ASSERT_EQ(dialogs.progresses.size(), 1u);
    EXPECT_EQ(dialogs.progresses[0].steps, static_cast<int>(rolled.systems.size()));
    EXPECT_EQ(dialogs.progresses[0].reported, (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(
        dialogs.messages[0].text,
        QStringLiteral("Abgebrochen: 3 Dateien von %1 gespeichert.").arg(rolled.systems.size()));
    // Cancelling removes nothing: the three finished files stay, each with its full content.
    EXPECT_EQ(FolderListing().size(), 3);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ReadBytes(InFolder(SystemFileName(rolled.systems[i]))).toStdString(),
                  FileBytesOf(rolled.systems[i].sheet));
}

// The question about one file has a %1 for its name, the question about several starts with their
// number. Both are compared as the user reads them.
struct ReplaceCase {
    const char* name;
    int existing; // of the sector's first files, already in the folder
    Answer answer;
    const char* question;
};

// GoogleTest finds this through the parameter's type, so it has to be in the same namespace.
// Without it a failure would print the bytes of the struct in place of the case's name.
void PrintTo(const ReplaceCase& c, std::ostream* out) {
    *out << c.name;
}

class SavingOverFiles : public SectorIo, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(SavingOverFiles, AsksOnceAndNoWritesNothing) {
    const ReplaceCase& c = GetParam();
    // No sheet is written as these bytes, so a file that was replaced cannot be taken for one left
    // alone.
    const QByteArray old = QByteArrayLiteral("Bahn;alt\r\n");
    for (int i = 0; i < c.existing; ++i)
        WriteBytes(InFolder(SystemFileName(rolled.systems[static_cast<std::size_t>(i)])), old);
    // A file of another name is never in question.
    WriteBytes(InFolder(QStringLiteral("Notizen.KVX")), old);
    dialogs.folders = {folder};
    dialogs.answers = {c.answer};

    const int written = SaveSystemsToFolder(rolled, dialogs, nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::YesNo);
    // The question about several files has no %1. QString::arg then leaves the text as it is,
    // apart from a warning in the log, so one comparison serves all cases.
    EXPECT_EQ(dialogs.messages[0].text,
              QString::fromUtf8(c.question).arg(SystemFileName(rolled.systems[0])));
    EXPECT_EQ(ReadBytes(InFolder(QStringLiteral("Notizen.KVX"))), old);
    if (c.answer == Answer::No) {
        EXPECT_EQ(written, 0);
        // The one more is Notizen.KVX: with three files already there, the folder still holds 3 +
        // 1 = 4.
        EXPECT_EQ(FolderListing().size(), c.existing + 1);
        // The question comes before the progress is opened, so after a No there is no trace of a
        // started save.
        EXPECT_TRUE(dialogs.progresses.empty());
        for (int i = 0; i < c.existing; ++i)
            EXPECT_EQ(
                ReadBytes(InFolder(SystemFileName(rolled.systems[static_cast<std::size_t>(i)]))),
                old);
    } else {
        // Yes writes the whole sector, the files that were missing as well as the ones replaced.
        EXPECT_EQ(written, static_cast<int>(rolled.systems.size()));
        for (const SectorSystem& system : rolled.systems)
            EXPECT_EQ(ReadBytes(InFolder(SystemFileName(system))).toStdString(),
                      FileBytesOf(system.sheet));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SavingOverFiles,
    ::testing::Values(ReplaceCase{"OneNo", 1, Answer::No,
                                  "Die Datei %1 existiert bereits. Ersetzen?"},
                      ReplaceCase{"ManyNo", 3, Answer::No, "3 Dateien gibt es schon. Ersetzen?"},
                      ReplaceCase{"ManyYes", 3, Answer::Yes, "3 Dateien gibt es schon. Ersetzen?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SectorIo, AFileThatCannotBeWrittenStopsWithItsMessage) {
    // A folder holds the name of the third system's file.
    const QString blocked = InFolder(SystemFileName(rolled.systems[2]));
    // A folder of that name does not count as a file to replace: no question comes, and the first
    // sign of it is the error when the third file is written.
    ASSERT_TRUE(QDir().mkpath(blocked));
    dialogs.folders = {folder};
    dialogs.answers = {Answer::Ok};

    // Systems 0 and 1 are written, system 2 fails and ends the run, so the count is 2.
    EXPECT_EQ(SaveSystemsToFolder(rolled, dialogs, nullptr), 2);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    // Only the start is compared, since the reason after the colon depends on the platform.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: ").arg(blocked)))
        << dialogs.messages[0].text.toStdString();
    // Nothing after it.
    EXPECT_EQ(FolderListing(),
              (QStringList{SystemFileName(rolled.systems[0]), SystemFileName(rolled.systems[1]),
                           SystemFileName(rolled.systems[2])}));
}

// A folder that takes no new file, whose files may be written: asked once
// for all of them, as a system window asks for its one file.
TEST_F(SectorIo, AFolderWithoutRoomAsksOnceBeforeWritingIntoTheFiles) {
    for (const SectorSystem& system : rolled.systems)
        WriteBytes(InFolder(SystemFileName(system)), MinimalSystem);
    testing::ScopedFailingCalls failing;
    // Making the temporary file fails with EACCES, as it would in a folder that takes no new file.
    // The save can then only write into the existing files, which needs the user's consent.
    testing::injected.step = testing::Step::MakeTemporary;
    testing::injected.error = EACCES;
    dialogs.folders = {folder};
    // The first Yes is for replacing the files, the second for writing into them directly. Two
    // answers are enough however many systems there are.
    dialogs.answers = {Answer::Yes, Answer::Yes};

    EXPECT_EQ(SaveSystemsToFolder(rolled, dialogs, nullptr),
              static_cast<int>(rolled.systems.size()));
    EXPECT_EQ(dialogs.Texts(),
              (QStringList{
                  QStringLiteral("%1 Dateien gibt es schon. Ersetzen?").arg(rolled.systems.size()),
                  OverwriteInPlaceQuestion()}));
    for (const SectorSystem& system : rolled.systems)
        EXPECT_EQ(ReadBytes(InFolder(SystemFileName(system))).toStdString(),
                  FileBytesOf(system.sheet));
}

TEST_F(SectorIo, AnEmptySectorOrACancelledFolderWritesNothing) {
    dialogs.answers = {Answer::Ok};
    EXPECT_EQ(SaveSystemsToFolder(Sector{}, dialogs, nullptr), 0);
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Der Sektor enth\u00e4lt kein System.")});
    // An empty sector is noticed before a folder is asked for, so the user does not choose one for
    // nothing.
    EXPECT_TRUE(dialogs.folderTitles.isEmpty());

    // A cancelled folder dialog ends the saving without a message, so no answer is queued for one.
    dialogs.folders = {std::nullopt};
    EXPECT_EQ(SaveSystemsToFolder(rolled, dialogs, nullptr), 0);
    EXPECT_TRUE(FolderListing().isEmpty());
}

struct NameCase {
    const char* name;
    const char* expected;
};

TEST(SystemFileNameTest, KeepsWhatFileSystemsTakeAndCutsLongNames) {
    // Each separator, reserved sign and control character becomes one underscore: in the fifth
    // case the five signs after z give five. An empty name also drops the space after the hex.
    // Dots are kept, so ".." and ".KVX" meet as "...KVX".
    const std::vector<NameCase> cases = {
        {"Alpha", "0304 Alpha.KVX"},
        {"", "0304.KVX"},
        {"Ärger über Ödland", "0304 Ärger über Ödland.KVX"},
        {"a/b\\c", "0304 a_b_c.KVX"},
        {"x:y*z?\"<>|", "0304 x_y_z_____.KVX"},
        {"Zeile\neins\ttab\x7f", "0304 Zeile_eins_tab_.KVX"},
        {"..", "0304 ...KVX"},
    };
    for (const NameCase& c : cases) {
        SectorSystem system;
        system.hex = {3, 4};
        system.name = c.name;
        EXPECT_EQ(SystemFileName(system).toStdString(), c.expected) << c.name;
    }
    // Short enough for the safe write's temporary file, ".NAME.XXXXXX", to
    // fit 255 bytes too, and a character is never cut in two.
    SectorSystem system;
    system.hex = {3, 4};
    for (int i = 0; i < 200; ++i)
        system.name += "\u00e4";
    const QByteArray cut = SystemFileName(system).toUtf8();
    // The temporary name adds a dot in front and seven characters behind, 8 bytes in all, which
    // leaves 247. "0304 " and ".KVX" take 9 of them, so 238 remain for the name, or 119 letters of
    // two bytes.
    EXPECT_LE(cut.size(), 255 - 8);
    // The name must not be cut much shorter than needed either. A character has up to 4 bytes in
    // UTF-8, so a cut at a whole character loses at most 3.
    EXPECT_GT(cut.size(), 255 - 8 - 5);
    EXPECT_TRUE(cut.endsWith("\xc3\xa4.KVX"));
    // Half a character would be decoded to a replacement character and would not give the same
    // bytes again.
    EXPECT_EQ(QString::fromUtf8(cut).toUtf8(), cut);
}

TEST(SystemFileNameTest, EveryNameGivenIsWrittenSafely) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const SystemSheet sheet = RollSectorSystem({3, 4}, 1).sheet;
    struct Long {
        const char* character;
        int count;
    };
    // The counts lie around the limit: with 9 bytes for hex and extension, 236, 237 and 238
    // letters give 245, 246 and 247 bytes, and 247 is the most that fits. The others go over it
    // with characters of one, two, three and four bytes, the last being two units in a QString.
    for (const Long& c : std::vector<Long>{{"x", 236},
                                           {"x", 237},
                                           {"x", 238},
                                           {"x", 300},
                                           {"\u00e4", 120},
                                           {"\u20ac", 90},
                                           {"\U0001F680", 70}}) {
        std::string name;
        for (int i = 0; i < c.count; ++i)
            name += c.character;
        SCOPED_TRACE(std::to_string(c.count) + " of " + c.character);
        const QString path = folder.filePath(SystemFileName({3, 4}, name));
        // A name that fits by itself but not with the temporary file's additions would fail here,
        // which a check of the length alone would not show.
        EXPECT_NO_THROW(WriteSystemFile(sheet, path));
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
    // A sector's own file and the exports are cut the same way.
    const QString sector = SafeFileName(QString(300, u'x'), QStringLiteral(".KVS"));
    // The extension is kept whole and the name gives way: 243 letters and the 4 bytes of ".KVS"
    // make 247.
    EXPECT_EQ(sector.toUtf8().size(), 255 - 8);
    EXPECT_TRUE(sector.endsWith(u".KVS"_qs));
    EXPECT_EQ(SafeFileName(u"Rand/zone"_qs, u".KVS"_qs), u"Rand_zone.KVS"_qs);
}

TEST_F(SectorIo, AFolderIsReadInNaturalOrderAsNamed) {
    // Each file holds its own file name as the planet's name, so it can be told later which file
    // went into which hex. The names mix upper and lower case and numbers such as 2 and 10 or 007
    // and 12, which a plain sort would order differently. The last two are no systems: one has
    // another extension, the other no dot.
    for (const char* name :
         {"System-10.KVX", "System-2.KVX", "system-1.kvx", "Beta.Kvx", "Alpha.KVX",
          "0102 Gamma.KVX", "Zeta 007.KVX", "Zeta 7b.KVX", "Zeta 12.KVX", "notizen.txt", "KVX"})
        WriteBytes(InFolder(QString::fromUtf8(name)), SystemNamed(name));
    // Neither a folder nor a hidden file is a system.
    ASSERT_TRUE(QDir().mkpath(InFolder(QStringLiteral("Ordner.KVX"))));
    // The content is a valid system, so only the leading dot keeps the file out.
    WriteBytes(InFolder(QStringLiteral(".versteckt.KVX")), MinimalSystem);

    dialogs.folders = {folder};
    const std::optional<Sector> sector = SectorFromFolder(dialogs, nullptr);
    ASSERT_TRUE(sector.has_value());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Texts().join(u'\n').toStdString();
    EXPECT_EQ(dialogs.folderTitles, QStringList{QStringLiteral("Sektor aus Ordner")});
    // A number before a name is the hex it was saved from, not the name.
    EXPECT_EQ(NamesOf(*sector),
              (std::vector<std::string>{"Gamma", "Alpha", "Beta", "system-1", "System-2",
                                        "System-10", "Zeta 007", "Zeta 7b", "Zeta 12"}));
    // Nine systems fit in the first column, 0101 to 0109. The number in "0102 Gamma.KVX" does not
    // place it: it sorts first and goes to 0101.
    EXPECT_EQ(HexesOf(*sector), PackedHexes(9, 10));
    // Each hex holds its own file.
    const char* const files[] = {"0102 Gamma.KVX", "Alpha.KVX",    "Beta.Kvx",
                                 "system-1.kvx",   "System-2.KVX", "System-10.KVX",
                                 "Zeta 007.KVX",   "Zeta 7b.KVX",  "Zeta 12.KVX"};
    ASSERT_EQ(sector->systems.size(), std::size(files));
    for (std::size_t i = 0; i < std::size(files); ++i)
        EXPECT_EQ(FileBytesOf(sector->systems[i].sheet), SystemNamed(files[i]).toStdString());
}

TEST_F(SectorIo, UnreadableFilesAreListedOnceAndLeftOut) {
    WriteBytes(InFolder(QStringLiteral("A.KVX")), MinimalSystem);
    // One file has a wrong header and the other, D, is empty. Both count as unreadable and get the
    // same reason.
    WriteBytes(InFolder(QStringLiteral("B.KVX")), QByteArrayLiteral("keine Systemdatei\r\n"));
    WriteBytes(InFolder(QStringLiteral("C.KVX")), MinimalSystem);
    WriteBytes(InFolder(QStringLiteral("D.KVX")), {});
    dialogs.folders = {folder};
    dialogs.answers = {Answer::Ok};

    const std::optional<Sector> sector = SectorFromFolder(dialogs, nullptr);
    ASSERT_TRUE(sector.has_value());
    EXPECT_EQ(NamesOf(*sector), (std::vector<std::string>{"A", "C"}));
    // The files left out leave no gap: C moves up to 0102, although it is the third file in the
    // folder.
    EXPECT_EQ(HexesOf(*sector), (std::vector<std::string>{"0101", "0102"}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("2 Dateien konnten nicht gelesen werden und fehlen im Sektor:\n"
                             "B.KVX: Dateiformat ung\u00fcltig!\n"
                             "D.KVX: Dateiformat ung\u00fcltig!"));
}

TEST_F(SectorIo, AFolderWithoutAReadableSystemGivesNoSector) {
    dialogs.folders = {folder};
    dialogs.answers = {Answer::Ok};
    EXPECT_FALSE(SectorFromFolder(dialogs, nullptr).has_value());
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("Im Ordner %1 gibt es keine Systemdatei (*.KVX).")
                              .arg(QDir::toNativeSeparators(folder))});

    // Now there is a system file, but none that can be read. That is reported as an error and
    // again gives no sector, not an empty one.
    WriteBytes(InFolder(QStringLiteral("B.KVX")), QByteArrayLiteral("x"));
    dialogs.folders = {folder};
    dialogs.answers = {Answer::Ok};
    EXPECT_FALSE(SectorFromFolder(dialogs, nullptr).has_value());
    // The messages of both attempts are kept in one list, so the latest is the one to look at.
    EXPECT_EQ(dialogs.messages.back().kind, MessageKind::Error);

    dialogs.folders = {std::nullopt};
    EXPECT_FALSE(SectorFromFolder(dialogs, nullptr).has_value());
}

TEST(SectorSizeForTest, TheSmallestPresetThatHoldsThem) {
    // Each size is tried at its last fitting number and one above it: 8 × 10 = 80, 16 × 20 = 320
    // and 32 × 40 = 1280. Beyond the largest there is no size to give.
    const std::vector<std::pair<int, std::optional<HexCoord>>> cases = {
        {1, HexCoord{8, 10}},    {80, HexCoord{8, 10}},   {81, HexCoord{16, 20}},
        {320, HexCoord{16, 20}}, {321, HexCoord{32, 40}}, {1280, HexCoord{32, 40}},
        {1281, std::nullopt},
    };
    for (const auto& [systems, size] : cases)
        EXPECT_EQ(SectorSizeFor(systems), size) << systems;
}

TEST_F(SectorIo, MoreSystemsThanAPresetHoldsTakeTheNextSize) {
    for (int i = 1; i <= 81; ++i)
        WriteBytes(InFolder(QStringLiteral("S%1.KVX").arg(i)), MinimalSystem);
    dialogs.folders = {folder};
    const std::optional<Sector> sector = SectorFromFolder(dialogs, nullptr);
    ASSERT_TRUE(sector.has_value());
    EXPECT_EQ(sector->width, 16);
    EXPECT_EQ(sector->height, 20);
    ASSERT_EQ(sector->systems.size(), 81u);
    // Index 20 is S21 only when the numbers in the names are compared as numbers. In a sector 20
    // high it has column 20 / 20 + 1 = 2 and row 1, and index 80 has column 80 / 20 + 1 = 5.
    EXPECT_EQ(sector->systems[20].name, "S21");
    EXPECT_EQ(HexNumber(sector->systems[20].hex), "0201");
    EXPECT_EQ(HexNumber(sector->systems[80].hex), "0501");
}

TEST_F(SectorIo, AFolderOfMoreThanTheLargestSectorIsRefusedUnread) {
    for (int i = 1; i <= MostSystemsOfAFolder + 1; ++i)
        WriteBytes(InFolder(QStringLiteral("S%1.KVX").arg(i)), MinimalSystem);
    dialogs.folders = {folder};
    dialogs.answers = {Answer::Ok};
    EXPECT_FALSE(SectorFromFolder(dialogs, nullptr).has_value());
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("Im Ordner %1 gibt es 1281 Systemdateien; ein Sektor "
                                         "fasst h\u00f6chstens 1280 (32 \u00d7 40).")
                              .arg(QDir::toNativeSeparators(folder))});
    // The files are counted before the progress is opened, so the refusal comes without waiting
    // for 1281 files to be read.
    EXPECT_TRUE(dialogs.progresses.empty());
}

TEST_F(SectorIo, ACancelWhileReadingGivesNoSector) {
    for (int i = 1; i <= 5; ++i)
        WriteBytes(InFolder(QStringLiteral("S%1.KVX").arg(i)), MinimalSystem);
    dialogs.folders = {folder};
    dialogs.cancelAtStep = 2;
    EXPECT_FALSE(SectorFromFolder(dialogs, nullptr).has_value());
    // Unlike a cancelled save, which leaves files to tell about, a cancelled reading leaves
    // nothing behind and so says nothing.
    EXPECT_TRUE(dialogs.messages.empty());
}

QString Text(std::string_view utf8) {
    // A string_view need not end in a null byte, so its length is passed along.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

const SectorFormat* ExportFormatWithId(std::string_view id) {
    for (const SectorFormat* format : SectorExportFormats())
        if (format->id == id)
            return format;
    // Callers must expect null for a form that is not in the list: the PNG test skips itself, the
    // CSV test fails.
    return nullptr;
}

// The parameters come from the list of export forms itself, so a form added there is tested
// without a change here.
class SectorExport : public SectorIo, public ::testing::WithParamInterface<const SectorFormat*> {};

// Each form writes what the list of forms makes of the sector; a PDF, whose
// bytes carry the time they were made, by its pages and text.
TEST_P(SectorExport, WritesTheFormsOwnBytes) {
    const SectorFormat& format = *GetParam();
    const QString path = InFolder(QStringLiteral("Grenzmark.") + Text(format.extension));
    // Only the PNG asks for a scale. One queued for another form would be left over and fail the
    // test in TearDown.
    const bool scaled = format.id == "png";
    dialogs.typedSavePaths = {path};
    if (scaled)
        dialogs.scales = {3};

    EXPECT_EQ(ExportSector(dialogs, nullptr, rolled, QStringLiteral("Grenzmark")), path);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.Texts().join(u'\n').toStdString();
    ASSERT_EQ(dialogs.typedSaves.size(), 1u);
    EXPECT_EQ(dialogs.typedSaves[0].title, QStringLiteral("Exportieren"));
    EXPECT_EQ(dialogs.typedSaves[0].name, QStringLiteral("Grenzmark"));
    // The dialog offers the list's export forms, in its order.
    const SectorFormatList offered = SectorExportFormats();
    ASSERT_EQ(dialogs.typedSaves[0].types.size(), offered.size());
    for (std::size_t i = 0; i < offered.size(); ++i) {
        EXPECT_EQ(dialogs.typedSaves[0].types[i].extension, Text(offered[i]->extension));
        EXPECT_EQ(dialogs.typedSaves[0].types[i].description, Text(offered[i]->description));
    }
    using Offers = std::vector<std::pair<int, int>>;
    const Offers expectedOffers = scaled ? Offers{{2, 4}} : Offers{};
    EXPECT_EQ(dialogs.offeredScales, expectedOffers);

    const QByteArray written = ReadBytes(path);
    const QByteArray own =
        format.Bytes(rolled, {.scale = scaled ? 3.0 : 1.0, .date = QDate::currentDate()});
    if (format.id != "pdf") {
        EXPECT_EQ(written.toStdString(), own.toStdString());
        return;
    }
    EXPECT_TRUE(written.startsWith("%PDF-"));
    // The comparison of pages and text needs the Poppler tools. Without them the test is skipped
    // only here, after the checks that do without.
    if (PopplerMissing())
        GTEST_SKIP() << PopplerHint;
    const QString ownPath = InFolder(QStringLiteral("own.pdf"));
    WriteBytes(ownPath, own);
    for (const QString& field : {QStringLiteral("Title"), QStringLiteral("Pages")})
        EXPECT_EQ(PdfInfo(path, field), PdfInfo(ownPath, field));
    EXPECT_EQ(PdfText(path), PdfText(ownPath));
}

INSTANTIATE_TEST_SUITE_P(Forms, SectorExport, ::testing::ValuesIn(SectorExportFormats()),
                         [](const auto& info) { return std::string(info.param->id); });

// The sector's map as a PNG at the scale chosen; no scale, no picture.
TEST_F(SectorIo, APngTakesTheChosenScale) {
    if (!ExportFormatWithId("png"))
        GTEST_SKIP() << "the list of sector forms has no PNG";
    const QString once = InFolder(QStringLiteral("einfach.png"));
    const QString thrice = InFolder(QStringLiteral("dreifach.png"));
    const QString none = InFolder(QStringLiteral("keins.png"));
    // The third export gets a path but no scale, as when the user cancels the second question, and
    // must leave no file at that path.
    dialogs.typedSavePaths = {once, thrice, none};
    dialogs.scales = {1, 3, std::nullopt};
    for (int i = 0; i < 3; ++i)
        (void)ExportSector(dialogs, nullptr, rolled, {});
    QImage small;
    QImage large;
    ASSERT_TRUE(small.load(once));
    ASSERT_TRUE(large.load(thrice));
    // Each picture has whole pixels, so up to one pixel of rounding in the small one counts three
    // times in the product.
    EXPECT_NEAR(large.width(), 3 * small.width(), 3);
    EXPECT_NEAR(large.height(), 3 * small.height(), 3);
    EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_F(SectorIo, ExportAsksBeforeReplacingAndNoGoesBackToTheDialog) {
    const SectorFormat* csv = ExportFormatWithId("csv");
    ASSERT_NE(csv, nullptr);
    const QByteArray bytes = csv->Bytes(rolled, {});
    const QString taken = InFolder(QStringLiteral("Karte.csv"));
    WriteBytes(taken, "alt");
    const QString other = InFolder(QStringLiteral("Karte-2.csv"));
    // The No leads back to the save dialog, so a second path is needed. The same file is not asked
    // about again because the user picks another.
    dialogs.typedSavePaths = {taken, other};
    // "Für Spieler" checked in the first dialog, unchecked in the second.
    dialogs.typedExportForPlayers = {true, false};
    dialogs.answers = {Answer::No};
    EXPECT_EQ(ExportSector(dialogs, nullptr, rolled, QStringLiteral("Karte")), other);
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("Die Datei Karte.csv existiert bereits. Ersetzen?")});
    ASSERT_EQ(dialogs.typedSaves.size(), 2u);
    // The dialog comes back as the user left it.
    EXPECT_EQ(dialogs.typedSaves[0].name, QStringLiteral("Karte"));
    // The dialog first offers the suggested name and then the full path the user chose. The box
    // for players likewise starts unchecked and comes back checked.
    EXPECT_EQ(dialogs.typedSaves[1].name, taken);
    EXPECT_EQ(dialogs.typedOfferedForPlayers, (std::vector<bool>{false, true}));
    EXPECT_EQ(ReadBytes(taken), QByteArrayLiteral("alt"));
    EXPECT_EQ(ReadBytes(other), bytes);

    dialogs.typedSavePaths = {taken};
    dialogs.answers = {Answer::Yes};
    EXPECT_EQ(ExportSector(dialogs, nullptr, rolled, QStringLiteral("Karte")), taken);
    EXPECT_EQ(ReadBytes(taken), bytes);
}

TEST_F(SectorIo, ExportFailuresAndCancelsWriteNothing) {
    // A folder that is not there.
    const QString nowhere = InFolder(QStringLiteral("fehlt/Karte.csv"));
    dialogs.typedSavePaths = {nowhere};
    dialogs.answers = {Answer::Ok};
    EXPECT_FALSE(ExportSector(dialogs, nullptr, rolled, {}).has_value());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("Die Datei %1 konnte nicht ").arg(nowhere)))
        << dialogs.messages[0].text.toStdString();

    dialogs.typedSavePaths = {std::nullopt};
    EXPECT_FALSE(ExportSector(dialogs, nullptr, rolled, {}).has_value());
    // This covers both attempts: the missing folder "fehlt" was not created for the export, and
    // the cancelled dialog wrote nothing.
    EXPECT_TRUE(FolderListing().isEmpty());
}

// The preview and the print dialog start the printer at a system's pages;
// the Sektorheft is laid out for the same, or it would print on others.
TEST(SectorPagesTest, TheDialogsStartAtTheSektorheftsPageLayout) {
    // isEquivalentTo compares the size, margins and orientation of the page, so two layouts given
    // in different units can still match.
    EXPECT_TRUE(SectorBookPageLayout().isEquivalentTo(SystemPageLayout()));
}

TEST_F(SectorIo, PreviewAndPrintPaintTheSektorheft) {
    // The scripted preview and print dialogs both paint into this PDF, where the pages can be read
    // back.
    dialogs.printedTo = InFolder(QStringLiteral("gedruckt.pdf"));
    ShowSectorPages(dialogs, nullptr, rolled, false);
    EXPECT_EQ(dialogs.previews, 1);
    // The bytes are read before the print call, which paints into the same path and would replace
    // the preview's pages.
    const QByteArray previewed = ReadBytes(dialogs.printedTo);
    ShowSectorPages(dialogs, nullptr, rolled, true);
    EXPECT_EQ(dialogs.printDialogs, 1);
    EXPECT_TRUE(previewed.startsWith("%PDF-"));
    if (PopplerMissing())
        GTEST_SKIP() << PopplerHint;
    // What is printed is the Sektorheft that the PDF export writes.
    const QString exported = InFolder(QStringLiteral("heft.pdf"));
    WriteBytes(exported, SectorBookPdf(rolled, QDate::currentDate()));
    EXPECT_EQ(PdfInfo(dialogs.printedTo, QStringLiteral("Title")), SectorBookTitle(rolled));
    EXPECT_EQ(PdfInfo(dialogs.printedTo, QStringLiteral("Pages")),
              PdfInfo(exported, QStringLiteral("Pages")));
    // Every system under its hex and name (the resolution of a printer
    // moves the text a little, so not the same text as the PDF's).
    const QString printed = WithoutSpace(PdfText(dialogs.printedTo, {}));
    for (const SectorSystem& system : rolled.systems)
        EXPECT_TRUE(printed.contains(
            WithoutSpace(QString::fromStdString(HexNumber(system.hex) + ' ' + system.name))))
            << HexNumber(system.hex);
    // There is at least one page for each system, so the pages hold more than a map or a list of
    // the sector.
    EXPECT_GE(PdfInfo(dialogs.printedTo, QStringLiteral("Pages")).toInt(),
              static_cast<int>(rolled.systems.size()));
}

} // namespace
} // namespace kelvoran
