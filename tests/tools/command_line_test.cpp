// What the command-line programs share: reading the arguments under our
// rules with German messages, the options' help, and the epilogue that turns
// failures into messages and exit codes.
#include "storage/system_file.h"
#include "tools/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kelvoran {
namespace {

// Two options that take a value and one flag with a short name, so that each way of giving an
// option can be tried. The read cases and the help test share them: a changed name, value name or
// description changes the messages and help texts expected below. The line break in the last
// description is there for the help test, which expects the second line indented.
QList<QCommandLineOption> TestOptions() {
    return {QCommandLineOption(QStringLiteral("seed"), QStringLiteral("Startwert."),
                               QStringLiteral("N")),
            QCommandLineOption(QStringLiteral("output"), QStringLiteral("Die Datei."),
                               QStringLiteral("DATEI")),
            QCommandLineOption(QStringList{QStringLiteral("f"), QStringLiteral("force")},
                               QStringLiteral("Ersetzt.\nAuch alte."))};
}

// A value that a check refuses where it is given.
void RefuseX(const QString& name, const QString& value) {
    // Throws the same type as the reader's own refusals, so one catch in the test serves both. The
    // name comes without its dashes: "--seed x" gives "x geht nicht für seed."
    if (value == u"x")
        throw UsageError{QStringLiteral("x geht nicht f\u00fcr %1.").arg(name)};
}

// The read cases point at these three rule sets instead of copying them, so they must outlive the
// cases. This strictest one takes no names and refuses even a repeated flag.
const ArgumentRules NoNames{.maxNames = 0, .repeats = Repeats::Refused, .checkValue = RefuseX};
const ArgumentRules TwoNames{.maxNames = 2, .repeats = Repeats::Refused, .checkValue = RefuseX};
// -1 sets no limit on the names. Here a flag may be repeated, but an option with a value still may
// not.
const ArgumentRules AnyNames{.maxNames = -1, .repeats = Repeats::OfFlags, .checkValue = RefuseX};

// The cases fill this by position, so a new field belongs at the end, with a default as the names
// have.
struct ReadCase {
    const char* name;
    const ArgumentRules* rules;
    QStringList arguments;
    // Also decides which half of the test applies: with a text here, the values and names of the
    // case are never compared.
    QString refusal; // the message of the first refused argument; nothing when all are read
    // A flag stands here with an empty value. An option left out must be unset after reading.
    QList<std::pair<QString, QString>> values; // option and value, when all are read
    QStringList names = {};
};

// GoogleTest finds this through the parameter's own namespace, so it has to stay beside the type.
// Without it a failure would show the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class ToolCommandLineRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ToolCommandLineRead, ReadsOrNamesTheFirstRefusedArgument) {
    const ReadCase& c = GetParam();
    // A new reader for each case, so no option set by one case can count as a repeat in the next.
    ToolCommandLine line(TestOptions(), *c.rules);
    try {
        line.Read(c.arguments);
    } catch (const UsageError& e) {
        // A case that should have been read has an empty refusal, so an unexpected message fails
        // here and is shown.
        EXPECT_EQ(e.message, c.refusal);
        return;
    }
    // Reached only when nothing was thrown. A case that expects a refusal stops here, since it
    // lists no values worth comparing.
    ASSERT_TRUE(c.refusal.isEmpty()) << "accepted, expected: " << c.refusal.toStdString();
    // Goes through the options, not the expected values, so that one set by mistake is noticed
    // too: in "--output --force" the second argument is the value of output, and force must stay
    // unset. An option added to TestOptions has to be added here as well.
    for (const QString& option : {u"seed"_qs, u"output"_qs, u"force"_qs}) {
        const auto given = std::find_if(c.values.begin(), c.values.end(),
                                        [&](const auto& value) { return value.first == option; });
        EXPECT_EQ(line.IsSet(option), given != c.values.end()) << option.toStdString();
        // An option that is not expected has no entry to read the value from.
        if (given != c.values.end()) {
            EXPECT_EQ(line.Value(option), given->second) << option.toStdString();
        }
    }
    EXPECT_EQ(line.Names(), c.names);
}

// The last argument makes each case's name part of its test's name, so names must be unique and
// hold only letters, digits and underscores. Some cases break two rules at once to fix which is
// reported: in "--seed=1 --seed" the second one is a repeat and also lacks its value, and the
// repeat is named.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolCommandLineRead,
    ::testing::Values(
        ReadCase{"Nothing", &NoNames, {}, {}, {}},
        ReadCase{"ValuesBothWays",
                 &NoNames,
                 {u"--seed"_qs, u"7"_qs, u"--output=a=b"_qs, u"--force"_qs},
                 {},
                 {{u"seed"_qs, u"7"_qs}, {u"output"_qs, u"a=b"_qs}, {u"force"_qs, {}}}},
        // The next argument is the value, whatever it looks like.
        ReadCase{"ValueLikeAnOption",
                 &TwoNames,
                 {u"--output"_qs, u"--force"_qs, u"--seed="_qs},
                 {},
                 {{u"output"_qs, u"--force"_qs}, {u"seed"_qs, {}}}},
        ReadCase{"UnknownLong",
                 &AnyNames,
                 {u"--anzahl=3"_qs},
                 u"Unbekannte Option \u201e--anzahl=3\u201c."_qs,
                 {}},
        // No short options: not even a known name behind one dash.
        ReadCase{"OneDash",
                 &AnyNames,
                 {u"-seed"_qs, u"1"_qs},
                 u"Unbekannte Option \u201e-seed\u201c."_qs,
                 {}},
        ReadCase{
            "EmptyName", &AnyNames, {u"--=x"_qs}, u"Unbekannte Option \u201e--=x\u201c."_qs, {}},
        ReadCase{"FlagWithValue",
                 &NoNames,
                 {u"--force=1"_qs},
                 u"Die Option --force nimmt keinen Wert."_qs,
                 {}},
        ReadCase{"MissingValue",
                 &NoNames,
                 {u"--force"_qs, u"--seed"_qs},
                 u"Die Option --seed braucht einen Wert."_qs,
                 {}},
        ReadCase{"GivenTwice",
                 &NoNames,
                 {u"--seed=1"_qs, u"--seed"_qs},
                 u"Die Option --seed ist mehrfach angegeben."_qs,
                 {}},
        ReadCase{
            "FlagTwiceAllowed", &AnyNames, {u"--force"_qs, u"--force"_qs}, {}, {{u"force"_qs, {}}}},
        // A value given twice would leave one of them unused.
        ReadCase{"ValueTwiceEvenWhereFlagsRepeat",
                 &AnyNames,
                 {u"--seed=1"_qs, u"--force"_qs, u"--seed"_qs, u"2"_qs},
                 u"Die Option --seed ist mehrfach angegeben."_qs,
                 {}},
        // "--" ends the options also where no names follow; a lone "-" is
        // no name there.
        ReadCase{"NoNamesDoubleDash",
                 &NoNames,
                 {u"--"_qs, u"--force"_qs},
                 u"Unerwartetes Argument \u201e--force\u201c."_qs,
                 {}},
        ReadCase{
            "NoNamesDoubleDashLast", &NoNames, {u"--force"_qs, u"--"_qs}, {}, {{u"force"_qs, {}}}},
        ReadCase{
            "NoNamesLoneDash", &NoNames, {u"-"_qs}, u"Unbekannte Option \u201e-\u201c."_qs, {}},
        ReadCase{"NoNamesAName",
                 &NoNames,
                 {u"ALPHA.KVX"_qs},
                 u"Unerwartetes Argument \u201eALPHA.KVX\u201c."_qs,
                 {}},
        ReadCase{"NamesAroundOptions",
                 &TwoNames,
                 {u"-"_qs, u"--force"_qs, u"--"_qs, u"--seed"_qs},
                 {},
                 {{u"force"_qs, {}}},
                 {u"-"_qs, u"--seed"_qs}},
        ReadCase{"ANameTooMany",
                 &TwoNames,
                 {u"a"_qs, u"--"_qs, u"b"_qs, u"-c"_qs},
                 u"Unerwartetes Argument \u201e-c\u201c."_qs,
                 {}},
        // A one-letter name is "-f", the same option as "--force"; "--f" and
        // other single letters are unknown.
        ReadCase{"ShortName", &NoNames, {u"-f"_qs}, {}, {{u"force"_qs, {}}}},
        ReadCase{"ShortAndLongAreOne",
                 &NoNames,
                 {u"-f"_qs, u"--force"_qs},
                 u"Die Option --force ist mehrfach angegeben."_qs,
                 {}},
        ReadCase{"ShortNameWithLongDashes",
                 &NoNames,
                 {u"--f"_qs},
                 u"Unbekannte Option \u201e--f\u201c."_qs,
                 {}},
        ReadCase{
            "UnknownShortName", &AnyNames, {u"-s"_qs}, u"Unbekannte Option \u201e-s\u201c."_qs, {}},
        // Refusals in the order given, checked values among them.
        ReadCase{"BadValueFirst",
                 &NoNames,
                 {u"--seed"_qs, u"x"_qs, u"--bogus"_qs},
                 u"x geht nicht f\u00fcr seed."_qs,
                 {}},
        ReadCase{"UnknownFirst",
                 &NoNames,
                 {u"--bogus"_qs, u"--output=x"_qs},
                 u"Unbekannte Option \u201e--bogus\u201c."_qs,
                 {}},
        ReadCase{"TwiceBeforeTheFlagsValue",
                 &NoNames,
                 {u"--force"_qs, u"--force=1"_qs},
                 u"Die Option --force ist mehrfach angegeben."_qs,
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What is refused is left out; the rest is read as if it stood alone.
TEST(ToolCommandLine, ReadAcceptedReadsAroundTheRefused) {
    ToolCommandLine line(TestOptions(), {.maxNames = -1, .repeats = Repeats::OfFlags});
    // Three arguments are refused here: "--bogus", "--force=1" and "-y". Only the first comes
    // back, while "--seed=2" and the names behind it are still read.
    const std::optional<RefusedArgument> refused =
        line.ReadAccepted({u"A"_qs, u"--bogus"_qs, u"--seed=2"_qs, u"--force=1"_qs, u"-y"_qs,
                           u"B"_qs, u"--"_qs, u"--force"_qs});
    // Must stop the test on failure, as the next lines look into the optional.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->argument, u"--bogus"_qs);
    EXPECT_EQ(refused->message, u"Unbekannte Option \u201e--bogus\u201c."_qs);
    EXPECT_EQ(line.Value(u"seed"_qs), u"2"_qs);
    // "--force=1" is no --force.
    EXPECT_FALSE(line.IsSet(u"force"_qs));
    // The last "--force" is a name because it follows "--", which is itself not kept.
    EXPECT_EQ(line.Names(), (QStringList{u"A"_qs, u"B"_qs, u"--force"_qs}));

    // With nothing refused the result is empty, and the arguments are read as usual.
    ToolCommandLine clean(TestOptions(), {.maxNames = -1, .repeats = Repeats::OfFlags});
    EXPECT_FALSE(clean.ReadAccepted({u"--force"_qs, u"A"_qs}));
    EXPECT_TRUE(clean.IsSet(u"force"_qs));
}

// One column for the descriptions, two blanks behind the longest option;
// "--" only where the program takes names.
TEST(ToolCommandLine, OptionsHelpLinesUpTheDescriptions) {
    // The longest option, "--output DATEI", has 14 characters; with two blanks before and two
    // behind it, every description starts after 18, the continued line too.
    EXPECT_EQ(ToolCommandLine(TestOptions(), NoNames).OptionsHelp(),
              u"Optionen:\n"
              "  --seed N        Startwert.\n"
              "  --output DATEI  Die Datei.\n"
              "  -f, --force     Ersetzt.\n"
              "                  Auch alte.\n"_qs);
    // Here "--help" is the longest, so the descriptions start after 10 characters, and the line
    // for "--" keeps to the same column.
    EXPECT_EQ(
        ToolCommandLine({QCommandLineOption(u"help"_qs, u"Hilfe."_qs)}, AnyNames).OptionsHelp(),
        u"Optionen:\n"
        "  --help  Hilfe.\n"
        "  --      Alles Weitere sind Dateinamen, auch wenn sie mit \u201e-\u201c "
        "beginnen.\n"_qs);
}

// The body stands in for a tool's own work: it returns an exit code or throws.
struct EpilogueCase {
    const char* name;
    std::function<int()> body;
    int exitCode;
    // All of standard error, compared exactly as UTF-8 bytes, line ends included. Empty means that
    // nothing may be written.
    std::string err;
};

void PrintTo(const EpilogueCase& c, std::ostream* out) {
    *out << c.name;
}

class RunToolEpilogue : public ::testing::TestWithParam<EpilogueCase> {};

TEST_P(RunToolEpilogue, TurnsAFailureIntoItsMessageAndExitCode) {
    const EpilogueCase& c = GetParam();
    ::testing::internal::CaptureStderr();
    // The capture has to be running before this call, and fetching the text below ends it. The
    // name given here opens each expected message and appears again in the help line.
    const int exitCode = RunTool("kelvoran-test", c.body);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(exitCode, c.exitCode);
}

// A returned code passes through unchanged, a bad call gives 2 and a pointer to the help, and the
// other failures give 1. The throwing bodies name their return type because a lambda that only
// throws would return void and not fit the case's function type.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunToolEpilogue,
    ::testing::Values(
        EpilogueCase{"Done", [] { return ExitOk; }, 0, ""},
        EpilogueCase{"BodysOwnCode", [] { return 7; }, 7, ""},
        EpilogueCase{"BadCall",
                     []() -> int { throw UsageError{u"Unbekannte Option \u201e-x\u201c."_qs}; }, 2,
                     "kelvoran-test: Unbekannte Option \xE2\x80\x9E-x\xE2\x80\x9C.\n"
                     "Hilfe: kelvoran-test --help\n"},
        EpilogueCase{"FileFailed",
                     []() -> int {
                         // Only the first text is expected in the output; the second, the bare
                         // cause, must not be printed again.
                         throw FileError(u"Die Datei a konnte nicht gelesen werden: Fehlt"_qs,
                                         u"Fehlt"_qs);
                     },
                     1, "kelvoran-test: Die Datei a konnte nicht gelesen werden: Fehlt\n"},
        EpilogueCase{"OutOfMemory", []() -> int { throw std::bad_alloc(); }, 1,
                     "kelvoran-test: Nicht genug Arbeitsspeicher.\n"},
        EpilogueCase{"AnyOther", []() -> int { throw std::runtime_error("kaputt"); }, 1,
                     "kelvoran-test: Unerwarteter Fehler: kaputt\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvoran
