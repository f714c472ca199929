// The seed of a roll: shown after every Auto, asked by "Erstellen mit
// Startwert...", and rolling exactly what kelvoran-roll writes for it.
#include "ui_fixture.h"

#include "storage/system_file.h"
#include "tests/support/golden.h"
#include "ui/edit_menu.h"
#include "ui/seed_dialog.h"
#include "ui/sheet_editor.h"

#include <QProcess>
#include <QPushButton>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace kelvoran {
namespace {

// As text, so that a failure shows both sides readably.
std::string FileBytes(const SystemSheet& sheet) {
    // AppendSystemText adds to the string it is given, so it must start empty for the result to
    // hold this one sheet alone.
    std::string bytes;
    AppendSystemText(sheet, bytes);
    return bytes;
}

// What the built roller writes for one seed.
QByteArray RollerOutput(std::uint64_t seed) {
    QProcess roller;
    // The seed crosses the process boundary as decimal text, so the whole 64-bit range fits.
    // EXPECT is used below because gtest's ASSERT macros return without a value and don't compile
    // in a function that returns a QByteArray.
    roller.start(QStringLiteral(KELVORAN_ROLL), {QStringLiteral("--seed"), QString::number(seed)});
    EXPECT_TRUE(roller.waitForFinished(60000));
    EXPECT_EQ(roller.exitCode(), 0) << roller.readAllStandardError().toStdString();
    return roller.readAllStandardOutput();
}

QString StatusFor(std::uint64_t seed) {
    // The prefix is 11 characters long with its blank; AutoShowsItsClockSeedWhichRollsTheSameAgain
    // skips exactly that many to read the number back.
    return QStringLiteral("Startwert: ") + QString::number(seed);
}

using Seeds = HostTest;

// The index is the zero-based place of the seed's system in the golden file, which holds many
// systems. In the file that starts with seed 0, seed 42 is at index 42.
struct GoldenSeed {
    std::uint64_t seed;
    const char* file;
    int index;
};

// gtest finds this by argument-dependent lookup and prints the seed for a failing case instead of
// the struct's raw bytes.
void PrintTo(const GoldenSeed& c, std::ostream* out) {
    *out << c.seed;
}

// HostTest already brings in ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RollWithSeed : public HostTest, public ::testing::WithParamInterface<GoldenSeed> {};

TEST_P(RollWithSeed, RollsWhatTheRollerWritesForIt) {
    const GoldenSeed& c = GetParam();
    const QList<QByteArray> systems = golden::SystemsOf(golden::Read(c.file));
    // Must stop the test here: systems[c.index] below would otherwise read past the end of a short
    // list.
    ASSERT_GT(systems.size(), c.index);
    TTable* table = NewWindow();
    // The answer is set before the menu action is triggered, since the dialog is asked while
    // trigger() runs.
    dialogs.seeds = {c.seed};
    host->Bearbeiten->ErstellenMitStartwert->trigger();
    EXPECT_EQ(dialogs.suggestedSeeds, (std::vector<std::optional<std::uint64_t>>{std::nullopt}))
        << "a new window has no seed to offer";
    EXPECT_EQ(FileBytes(table->Sheet()), systems[c.index].toStdString());
    EXPECT_TRUE(table->Modified());
    EXPECT_EQ(host->Status->text(), StatusFor(c.seed));
    EXPECT_EQ(table->Document().Seed(), c.seed);
}

// Seeds at the edges of the integer widths show that nothing on the way narrows them. Cut to 32
// bits, 4294967296 would become 0 and roll the system of the first case, and the largest 64-bit
// seed would become 4294967295.
INSTANTIATE_TEST_SUITE_P(Golden, RollWithSeed,
                         ::testing::Values(GoldenSeed{0, "seeds-0-to-255.KVX", 0},
                                           GoldenSeed{42, "seeds-0-to-255.KVX", 42},
                                           GoldenSeed{4294967296u, "seeds-around-2-32.KVX", 6},
                                           GoldenSeed{std::numeric_limits<std::uint64_t>::max(),
                                                      "seeds-around-2-64.KVX", 31}));

// A roll without a seed takes one from the clock and shows it: with it the
// roller writes the same system again.
TEST_F(Seeds, AutoShowsItsClockSeedWhichRollsTheSameAgain) {
    TTable* table = NewWindow();
    EXPECT_TRUE(host->Status->text().isEmpty());
    host->ButtonAuto->click();
    const QString status = host->Status->text();
    ASSERT_TRUE(status.startsWith(u"Startwert: ")) << ToStd(status);
    // toULongLong returns 0 on failure, and 0 is also a valid seed, so only this flag tells the
    // two apart.
    bool number = false;
    const std::uint64_t seed = status.mid(11).toULongLong(&number);
    ASSERT_TRUE(number) << ToStd(status);
    EXPECT_EQ(table->Document().Seed(), seed);
    EXPECT_EQ(FileBytes(table->Sheet()), RollerOutput(seed).toStdString());

    // The seed dialog offers it; cancelled, nothing is asked or changed.
    const std::string shown = FileBytes(table->Sheet());
    dialogs.seeds = {std::nullopt};
    host->Bearbeiten->ErstellenMitStartwert->trigger();
    // Exactly one entry, so the click on Auto above did not go through the seed dialog.
    EXPECT_EQ(dialogs.suggestedSeeds, (std::vector<std::optional<std::uint64_t>>{seed}));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(FileBytes(table->Sheet()), shown);
}

// The seed is asked first; the old system goes only after "Aktuelle Daten
// verwerfen?" was answered with OK.
TEST_F(Seeds, SeedRollAsksBeforeDiscarding) {
    TTable* table = NewWindow();
    ASSERT_TRUE(table->GenerateSystem(7));
    const std::string seven = FileBytes(table->Sheet());
    dialogs.seeds = {42};
    dialogs.answers = {Answer::Cancel};
    host->Bearbeiten->ErstellenMitStartwert->trigger();
    // A single question in the list also shows that the first roll, into a new window, asked
    // nothing.
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Aktuelle Daten verwerfen?")});
    EXPECT_EQ(FileBytes(table->Sheet()), seven);
    EXPECT_EQ(host->Status->text(), StatusFor(7));

    dialogs.seeds = {42};
    dialogs.answers = {Answer::Ok};
    host->Bearbeiten->ErstellenMitStartwert->trigger();
    // The list grows over both attempts, so back() is the second offer. It is still 7, not 42: the
    // cancelled attempt left the old seed in place.
    EXPECT_EQ(dialogs.suggestedSeeds.back(), std::optional<std::uint64_t>(7));
    EXPECT_EQ(host->Status->text(), StatusFor(42));
}

// The status bar shows the seed of the active window's system, and follows
// undo.
TEST_F(Seeds, StatusBarFollowsTheActiveWindowAndUndo) {
    TTable* first = NewWindow();
    ASSERT_TRUE(first->GenerateSystem(42));
    TTable* second = NewWindow();
    EXPECT_TRUE(host->Status->text().isEmpty()) << "the new window was not rolled";
    ASSERT_TRUE(second->GenerateSystem(7));
    EXPECT_EQ(host->Status->text(), StatusFor(7));
    // Nothing is rolled here; the text goes from 7 back to 42 through the change of window alone.
    host->MdiArea->setActiveSubWindow(first);
    EXPECT_EQ(host->Status->text(), StatusFor(42));

    // The first window already holds a system, so this roll has a question to be answered, unlike
    // the rolls into new windows above.
    dialogs.answers = {Answer::Ok};
    ASSERT_TRUE(first->GenerateSystem(9));
    EXPECT_EQ(host->Status->text(), StatusFor(9));
    host->Bearbeiten->Rueckgaengig->trigger();
    EXPECT_EQ(host->Status->text(), StatusFor(42));
    // The first undo went from 9 back to 42; this one takes back the first roll too, leaving a
    // window without a seed and hence an empty status. Redo then returns to 42, not 9, as it goes
    // one step at a time.
    host->Bearbeiten->Rueckgaengig->trigger();
    EXPECT_TRUE(host->Status->text().isEmpty());
    host->Bearbeiten->Wiederherstellen->trigger();
    EXPECT_EQ(host->Status->text(), StatusFor(42));
}

// An empty seed means that the text must be refused.
struct SeedText {
    const char* text;
    std::optional<std::uint64_t> seed;
};

// The quotes make blanks visible, so that "", "  " and " 42 " can be told apart in a failure.
void PrintTo(const SeedText& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class SeedParsing : public ::testing::TestWithParam<SeedText> {};

TEST_P(SeedParsing, TakesDecimalNumbersOf64Bits) {
    EXPECT_EQ(ParseSeed(QString::fromUtf8(GetParam().text)), GetParam().seed);
}

// Blanks around the number are dropped, but not inside it. 18446744073709551615 is the largest
// 64-bit value; one more must be refused, not wrapped to 0. The twenty nines have as many digits
// as that largest value, so counting digits would not catch them. The last text is a digit to
// Unicode, yet not one of 0 to 9.
INSTANTIATE_TEST_SUITE_P(
    Texts, SeedParsing,
    ::testing::Values(SeedText{"0", 0}, SeedText{"42", 42}, SeedText{" 42 ", 42},
                      SeedText{"007", 7},
                      SeedText{"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
                      SeedText{"18446744073709551616", std::nullopt},
                      SeedText{"99999999999999999999", std::nullopt}, SeedText{"", std::nullopt},
                      SeedText{"  ", std::nullopt}, SeedText{"-1", std::nullopt},
                      SeedText{"+1", std::nullopt}, SeedText{"4.2", std::nullopt},
                      SeedText{"4 2", std::nullopt}, SeedText{"1e3", std::nullopt},
                      SeedText{"0x10", std::nullopt},
                      SeedText{"\xd9\xa3", std::nullopt})); // an Arabic-Indic three

TEST(SeedDialogTest, OffersTheSeedAndTakesOnlyASeed) {
    SeedDialog dialog(std::uint64_t{42});
    EXPECT_EQ(dialog.SeedEdit->text(), QStringLiteral("42"));
    EXPECT_EQ(dialog.Seed(), std::optional<std::uint64_t>(42));
    EXPECT_TRUE(dialog.OkButton->isEnabled());
    EXPECT_EQ(dialog.OkButton->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog.CancelButton->text(), QStringLiteral("&Abbruch"));

    // One above the largest seed: all digits, and still refused, so the button depends on the
    // value and not just on the characters.
    dialog.SeedEdit->setText(QStringLiteral("18446744073709551616"));
    EXPECT_FALSE(dialog.OkButton->isEnabled()) << "beyond 64 bits";
    dialog.SeedEdit->clear();
    EXPECT_FALSE(dialog.OkButton->isEnabled());
    // Only digits can be typed.
    QTest::keyClicks(dialog.SeedEdit, QStringLiteral("1a-2"));
    // The field was cleared before, so "12" is what is left of the typed "1a-2" once the letter
    // and the minus are dropped.
    EXPECT_EQ(dialog.SeedEdit->text(), QStringLiteral("12"));
    EXPECT_TRUE(dialog.OkButton->isEnabled());

    // Without a seed to offer the field starts empty rather than with 0, which would be a valid
    // seed, and OK waits for input.
    SeedDialog fresh(std::nullopt);
    EXPECT_TRUE(fresh.SeedEdit->text().isEmpty());
    EXPECT_FALSE(fresh.OkButton->isEnabled());
}

} // namespace
} // namespace kelvoran
