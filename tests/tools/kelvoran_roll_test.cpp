/*
 * Runs the built kelvoran-roll program as a child process and checks what a user would see: exit
 * status, standard output, standard error and the files left on disk. Roll does the work for
 * nearly all tests: it forks, applies a RunOptions in the child and hands back a Result.
 * RollSeed's output for a single seed is the yardstick that runs of several systems, written files
 * and sector contents are compared with. Exit status 2 stands for a refused call and 1 for a
 * failed write. Tests that write do so in a QTemporaryDir and list it afterwards, so stray files
 * show up as well.
 */
#include "generator/sector.h"
#include "storage/sector_file.h"
#include "tests/support/golden.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Latin-1 bytes, unlike the UTF-8 messages further down: \xF6 and \xDF are one byte each. A hex
// escape swallows every hex digit that follows it, so the literal is broken before the "e", which
// would otherwise become part of \xDF. The same break appears in the messages below.
const std::string HeaderLine =
    "Bahn;Lebenszone;Begleiter;Name;Typ;Gr\xF6\xDF"
    "e;Atmosph\xE4re;Hydrografik;Klimatyp;Bev\xF6lkerungsgrad;Siedlungstyp;Justizgrad;"
    "Kriminalit\xE4t;Service;Verf\xFCgbarkeit;Datenraster\r\n";

struct Result {
    // Stays -1 when no pipe could be made or the child died of a signal, so neither can pass for a
    // status of 0, 1 or 2.
    int exitCode = -1;
    // Empty when RunOptions sent standard output elsewhere, whatever was written there.
    std::string out;
    std::string err;
};

// Limit, signal, redirection and working directory take effect in the forked child, so the test
// process keeps its own; unprivileged changes the command line instead.
struct RunOptions {
    std::optional<rlim_t> fileSizeLimit; // bytes, with SIGXFSZ ignored unless below
    bool fileSizeSignal = false;         // SIGXFSZ left to its default: the roller's own doing
    std::string stdoutPath;              // instead of a capture file
    bool unprivileged = false;           // as "nobody" through setpriv when root
    std::string workingDirectory;        // instead of the test's
};

RunOptions StdoutTo(std::string path) {
    RunOptions o;
    o.stdoutPath = std::move(path);
    return o;
}
RunOptions FileSizeLimit(rlim_t bytes) {
    RunOptions o;
    o.fileSizeLimit = bytes;
    return o;
}
// The signal flag counts only together with a limit, because Roll looks at it inside the limit's
// branch.
RunOptions FileSizeLimitWithSignal(rlim_t bytes) {
    RunOptions o = FileSizeLimit(bytes);
    o.fileSizeSignal = true;
    return o;
}
// Changes nothing unless the tests run as root; any other user is already bound by folder
// permissions.
RunOptions Unprivileged() {
    RunOptions o;
    o.unprivileged = true;
    return o;
}

// Opened without text translation, so the \r\n line ends compare byte for byte. A file that cannot
// be opened reads as empty, so a test that must tell missing from empty also needs Entries.
std::string ReadAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// Runs the built roller with the given arguments.
Result Roll(const std::vector<std::string>& args, const RunOptions& options = {}) {
    // One folder for the whole test process, removed when it exits. The running number keeps
    // captures apart: the third call writes run3.out.
    static QTemporaryDir captures;
    static int runs = 0;
    const std::string base = captures.path().toStdString() + "/run" + std::to_string(++runs);
    const std::string outPath = options.stdoutPath.empty() ? base + ".out" : options.stdoutPath;

    std::vector<std::string> argv;
    // setpriv drops the user and then runs the rest of the list, so the roller's path and
    // arguments simply follow. The path is absolute because execv does not search PATH.
    if (options.unprivileged && geteuid() == 0)
        argv = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    argv.push_back(KELVORAN_ROLL);
    argv.insert(argv.end(), args.begin(), args.end());

    // Standard error through a pipe: a file size limit must not cut the message.
    int errPipe[2];
    if (pipe(errPipe) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        // Opened before chdir, so a relative stdoutPath still counts from the test's own folder.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit rather than exit: exit would run the static destructors copied from the parent,
        // and the one for captures would delete the folder while the parent still uses it. 126
        // marks a failed set-up and 127 a failed exec; ReadOnlyFolder looks for both.
        if (out < 0 || dup2(out, 1) < 0 || dup2(errPipe[1], 2) < 0)
            _exit(126);
        close(errPipe[0]);
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
            _exit(126);
        if (options.fileSizeLimit) {
            // An ignored signal stays ignored across execv and a default one stays default, so the
            // roller starts with exactly the state chosen here.
            std::signal(SIGXFSZ, options.fileSizeSignal ? SIG_DFL : SIG_IGN);
            // Soft and hard limit are set alike, so an ordinary process cannot raise it again. It
            // survives execv and applies to each file the roller writes, a captured standard
            // output included.
            const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> raw;
        // These pointers lead into the strings of argv, so argv must not change between here and
        // execv. The list has to end in a null pointer.
        for (auto& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        // Comes back only on failure, so reaching the next line means the program could not be
        // started.
        execv(raw[0], raw.data());
        _exit(127);
    }
    // The parent has to give up its copy of the write end, or read would never report the end of
    // the data and the loop below would hang.
    close(errPipe[1]);
    Result result;
    char buffer[4096];
    // Drained before waitpid: a child with more to say than the pipe holds would block on writing
    // while the parent waited for it to end. Both end of data (0) and an error (negative) leave
    // the loop.
    for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;)
        result.err.append(buffer, static_cast<std::size_t>(n));
    close(errPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after the child has ended, so the capture is complete.
    if (options.stdoutPath.empty())
        result.out = ReadAll(outPath);
    return result;
}

// A failed run is recorded but does not stop the calling test, which then goes on with whatever
// was printed. The seed is always given, so no "Startwert" line is involved.
std::string RollSeed(std::uint64_t seed) {
    const Result r = Roll({"--seed", std::to_string(seed)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// Hidden entries are listed too, so a leftover temporary file cannot go unnoticed. Sorting by name
// lets tests compare with a fixed list.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

// ---------------------------------------------------------------------------
// Bad calls: exit status 2, a German message, nothing written.

struct BadCall {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> args; // "@" stands for a scratch folder
    const char* message;           // part of the first line on standard error
};

// GoogleTest finds this by argument-dependent lookup, which is why it sits in BadCall's namespace.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const BadCall& c, std::ostream* os) {
    *os << c.name;
}

class RollerBadCall : public ::testing::TestWithParam<BadCall> {};

TEST_P(RollerBadCall, ExitsWithTwoAndWritesNothing) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::vector<std::string> args;
    // A lone "@" becomes the folder and "@/x" becomes folder + "/x", since substr(1) keeps the
    // slash. Everything else is passed on unchanged.
    for (const auto& a : GetParam().args)
        args.push_back(a == "@" ? folder : a.starts_with("@/") ? folder + a.substr(1) : a);
    const Result r = Roll(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Hilfe: kelvoran-roll --help"), std::string::npos) << r.err;
    // A refused call must not report a seed, even when none was given and the clock would have
    // supplied one.
    EXPECT_EQ(r.err.find("Startwert"), std::string::npos) << r.err;
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

// Many values sit one step past a limit: 33 and 41 against 32x40, 101 against 100, and
// 18446744073709551616, which is 2^64 and no longer fits 64 bits. The sector cases that write to
// "@/x" also lack the .KVS ending; they must still name the bad size, density, name or
// combination, and only the last case, where nothing else is wrong, expects the complaint about
// the ending.
INSTANTIATE_TEST_SUITE_P(
    Cases, RollerBadCall,
    ::testing::Values(
        BadCall{"CountZero",
                {"--count", "0"},
                "\xE2\x80\x9E"
                "0\xE2\x80\x9C ist kein g\xC3\xBCltiger Wert f\xC3\xBCr --count"},
        BadCall{
            "CountNegative", {"--count", "-3"}, "ist kein g\xC3\xBCltiger Wert f\xC3\xBCr --count"},
        BadCall{"CountNotANumber",
                {"--count", "zwei"},
                "ist kein g\xC3\xBCltiger Wert f\xC3\xBCr --count"},
        BadCall{
            "CountWithSign", {"--count=+2"}, "ist kein g\xC3\xBCltiger Wert f\xC3\xBCr --count"},
        BadCall{
            "SeedNegative", {"--seed", "-1"}, "ist kein g\xC3\xBCltiger Wert f\xC3\xBCr --seed"},
        BadCall{
            "SeedWithText", {"--seed", "12x"}, "ist kein g\xC3\xBCltiger Wert f\xC3\xBCr --seed"},
        BadCall{"SeedTooLarge",
                {"--seed", "18446744073709551616"},
                "ist kein g\xC3\xBCltiger Wert f\xC3\xBCr --seed"},
        BadCall{"SeedWithoutValue", {"--seed"}, "Die Option --seed braucht einen Wert."},
        BadCall{"SeedTwice", {"--seed", "1", "--seed", "2"}, "--seed ist mehrfach angegeben"},
        BadCall{"UnknownOption",
                {"--anzahl", "3"},
                "Unbekannte Option \xE2\x80\x9E--anzahl\xE2\x80\x9C."},
        BadCall{"StrayArgument", {"ALPHA.KVX"}, "Unerwartetes Argument"},
        // After "--" nothing is an option, and the roller takes no names.
        BadCall{"OptionAfterDoubleDash",
                {"--", "--seed", "1"},
                "Unerwartetes Argument \xE2\x80\x9E--seed\xE2\x80\x9C."},
        BadCall{"LoneDash", {"-"}, "Unbekannte Option \xE2\x80\x9E-\xE2\x80\x9C."},
        BadCall{"OtherShortOption", {"-v"}, "Unbekannte Option \xE2\x80\x9E-v\xE2\x80\x9C."},
        BadCall{"MissingFolder", {"--directory", "@/x"}, "Den Ordner"},
        BadCall{"FolderIsNoFolder", {"--directory", "/dev/null"}, "ist kein Ordner."},
        BadCall{"OutputAndDirectory",
                {"--output", "@/x", "--directory", "@"},
                "--output und --directory schlie\xC3\x9F"
                "en einander aus."},
        BadCall{"OutputTakesOneSystem",
                {"--count", "2", "--output", "@/x"},
                "--output nimmt genau ein System auf"},
        BadCall{"ForceWithoutDirectory", {"--force"}, "--force gilt nur zusammen mit --directory."},
        // Sectors: sizes from 1x1 to 32x40, densities from 0 to 100, one file.
        BadCall{"SectorTooWide",
                {"--sector", "33x10", "--output", "@/x"},
                "\xE2\x80\x9E"
                "33x10\xE2\x80\x9C ist keine g\xC3\xBCltige Gr\xC3\xB6\xC3\x9F"
                "e f\xC3\xBCr --sector: erlaubt sind BREITExH\xC3\x96HE von 1x1 bis 32x40"},
        BadCall{"SectorTooHigh", {"--sector", "8x41", "--output", "@/x"}, "f\xC3\xBCr --sector"},
        BadCall{"SectorEmpty", {"--sector", "0x10", "--output", "@/x"}, "f\xC3\xBCr --sector"},
        BadCall{"SectorOneNumber", {"--sector", "8", "--output", "@/x"}, "f\xC3\xBCr --sector"},
        BadCall{"SectorSigned", {"--sector=+8x10", "--output", "@/x"}, "f\xC3\xBCr --sector"},
        BadCall{"DensityAbove100",
                {"--sector", "8x10", "--density", "101", "--output", "@/x"},
                "\xE2\x80\x9E"
                "101\xE2\x80\x9C ist kein g\xC3\xBCltiger Wert f\xC3\xBCr --density: erlaubt "
                "sind ganze Zahlen von 0 bis 100."},
        BadCall{"DensityNegative",
                {"--sector", "8x10", "--density", "-5", "--output", "@/x"},
                "f\xC3\xBCr --density"},
        BadCall{"DensityWithoutSector",
                {"--density", "50"},
                "--density gilt nur zusammen mit --sector."},
        BadCall{"NameWithoutSector", {"--name", "Ost"}, "--name gilt nur zusammen mit --sector."},
        BadCall{"EmptySectorName",
                {"--sector", "8x10", "--name", "", "--output", "@/x"},
                "Die Option --name braucht einen Namen."},
        BadCall{"SectorWithCount",
                {"--sector", "8x10", "--count", "2", "--output", "@/x"},
                "--sector und --count schlie\xC3\x9F"
                "en einander aus."},
        BadCall{"SectorWithDirectory",
                {"--sector", "8x10", "--directory", "@"},
                "--sector und --directory schlie\xC3\x9F"
                "en einander aus."},
        BadCall{"SectorWithoutOutput", {"--sector", "8x10"}, "--output DATEI.KVS fehlt."},
        BadCall{"SectorOntoStandardOutput",
                {"--sector", "8x10", "--output", "-"},
                "--output DATEI.KVS fehlt."},
        // A sector under another extension is a file nothing opens as one.
        BadCall{"SectorIntoSystemFile",
                {"--sector", "8x10", "--seed", "2", "--output", "@/y.KVX"},
                "--sector schreibt eine Sektordatei: \xE2\x80\x9E"},
        BadCall{"SectorWithoutExtension",
                {"--sector", "8x10", "--output", "@/x"},
                "x\xE2\x80\x9C endet nicht auf .KVS."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Roller, HelpIsGerman) {
    const Result r = Roll({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    for (const char* part :
         {"Aufruf: kelvoran-roll", "--seed N", "--count N", "--output DATEI", "--directory ORDNER",
          "--force", "Startwert: N", "-h, --help", "--version", "--sector BxH", "--density N",
          "--name TEXT", "--output DATEI.KVS",
          "R\xC3\xBC"
          "ckgabewert"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    // "-h" is --help, also among other options and before a "--".
    for (const std::vector<std::string>& call :
         {std::vector<std::string>{"-h"}, {"--seed", "3", "-h", "--"}}) {
        // The second call also holds a valid seed: help must win over rolling and print exactly
        // the same text.
        const Result h = Roll(call);
        EXPECT_EQ(h.exitCode, 0) << h.err;
        EXPECT_EQ(h.out, r.out);
    }
}

TEST(Roller, SaysItsVersion) {
    const Result r = Roll({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // The literals are joined at compile time, so KELVORAN_VERSION has to be defined as a quoted
    // string. The whole output is compared, so an extra line fails too.
    EXPECT_EQ(r.out, "kelvoran-roll " KELVORAN_VERSION "\n");
}

// "-" is standard output, for one system or many; a file of that name takes
// a path. "--" at the end changes nothing.
TEST(Roller, DashIsStandardOutput) {
    QTemporaryDir dir;
    RunOptions inDir;
    // Run inside the scratch folder, because a roller that took "-" for a file name would create
    // that file in its working directory, where Entries finds it.
    inDir.workingDirectory = dir.path().toStdString();
    Result r = Roll({"--seed", "42", "--output", "-"}, inDir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, RollSeed(42));
    r = Roll({"--output=-", "--count", "2", "--seed", "42", "--"}, inDir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, Roll({"--seed", "42", "--count", "2"}).out);
    EXPECT_TRUE(Entries(dir.path()).isEmpty());

    r = Roll({"--seed", "42", "--output", "./-"}, inDir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // With "./" in front the same character is a path, so now exactly one file called "-" is
    // expected and nothing on standard output.
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("-")});
    EXPECT_EQ(ReadAll(inDir.workingDirectory + "/-"), RollSeed(42));
}

// ---------------------------------------------------------------------------
// Seeds

TEST(Roller, SystemKOfARunIsSeedSPlusKMinusOneAlone) {
    // Seed 1000 with a count of 4 must give the systems of 1000, 1001, 1002 and 1003, one straight
    // after the other with nothing in between.
    const Result run = Roll({"--seed", "1000", "--count", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string alone;
    for (std::uint64_t seed = 1000; seed < 1004; ++seed) {
        // The rfind with position 0 below can match only at the very start, which makes it a test
        // for a prefix.
        const std::string system = RollSeed(seed);
        // Each is a complete system file of its own.
        EXPECT_EQ(system.rfind(HeaderLine, 0), 0u);
        EXPECT_EQ(system.substr(system.size() - 2), "\r\n");
        alone += system;
    }
    EXPECT_EQ(run.out, alone);
    // Without this a roller that ignored its seed would pass, since all systems would be equal and
    // the joined texts would still match.
    EXPECT_NE(RollSeed(1000), RollSeed(1001));
}

TEST(Roller, SeedsWrapAroundAtTheTop) {
    // 18446744073709551615 is 2^64 - 1, the largest seed. The second system's seed is one more,
    // which wraps to 0 in unsigned 64-bit arithmetic.
    const Result run = Roll({"--seed=18446744073709551615", "--count=2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, RollSeed(18446744073709551615u) + RollSeed(0));
}

TEST(Roller, ClockSeedIsPrintedAndRollsTheSameAgain) {
    const Result run = Roll({"--count", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // An ASSERT, because the cutting below relies on this prefix being there.
    ASSERT_EQ(run.err.rfind("Startwert: ", 0), 0u) << run.err;
    ASSERT_EQ(run.err.back(), '\n');
    // "Startwert: " has 11 characters and the line ends in one newline, 12 in all. For "Startwert:
    // 42\n", 14 characters long, this takes 2 characters from position 11: "42". A second line on
    // standard error would leave a newline among the digits and fail the check below.
    const std::string digits = run.err.substr(11, run.err.size() - 12);
    ASSERT_FALSE(digits.empty());
    ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << run.err;
    const Result again = Roll({"--seed", digits, "--count", "2"});
    EXPECT_EQ(again.out, run.out);
}

// ---------------------------------------------------------------------------
// Sectors

// The sector of seed 1 holds the hexes its mixing function is pinned to,
// under its file's name, and every system in it is the one its seed gives
// alone.
TEST(Roller, SectorHoldsThePinnedHexesEachTheSystemOfItsSeed) {
    QTemporaryDir dir;
    // No --name is given, so the sector has to take its name from the file without the extension.
    // The density of 50 checked below is likewise what applies when --density is left out.
    const std::string path = dir.path().toStdString() + "/Grenzmark.KVS";
    const Result r = Roll({"--sector", "8x10", "--seed", "1", "--output", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    const kelvoran::Sector sector = kelvoran::ReadSectorFile(QString::fromStdString(path));
    EXPECT_EQ(sector.name, "Grenzmark");
    EXPECT_EQ(sector.seed, 1U);
    EXPECT_EQ(sector.density, 50);
    std::vector<std::string> hexes;
    for (const kelvoran::SectorSystem& system : sector.systems)
        hexes.push_back(kelvoran::HexNumber(system.hex));
    // Two digits for the column and two for the row: "0110" is column 1, row 10. The list pins the
    // order as well as the choice, column by column, with 32 of the 80 hexes filled.
    EXPECT_EQ(hexes, (std::vector<std::string>{
                         "0101", "0104", "0105", "0110", "0203", "0205", "0207", "0208",
                         "0210", "0302", "0305", "0306", "0307", "0309", "0401", "0404",
                         "0406", "0408", "0409", "0505", "0506", "0508", "0603", "0702",
                         "0703", "0705", "0707", "0801", "0802", "0803", "0805", "0806"}));
    // Stops the test before systems[0] would reach into an empty list.
    ASSERT_FALSE(sector.systems.empty());
    EXPECT_EQ(sector.systems[0].seed, 12430577843901950237ULL);
    for (const kelvoran::SectorSystem& system : sector.systems) {
        // A system's seed is optional, so its presence is settled before it is dereferenced below.
        ASSERT_TRUE(system.seed);
        // A fresh string for each system, since AppendSystemText adds to what it is given.
        std::string kvx;
        kelvoran::AppendSystemText(system.sheet, kvx);
        EXPECT_EQ(kvx, RollSeed(*system.seed)) << kelvoran::HexNumber(system.hex);
    }
    // The same bytes as the sector the dialog rolls for these values.
    EXPECT_EQ(ReadAll(path),
              kelvoran::SectorJson(kelvoran::RollSector("Grenzmark", 8, 10, 50, 1)).toStdString());
}

// A density and a name of its own; a seed from the clock is reported and
// rolls the same sector again.
TEST(Roller, SectorFromTheClockRollsTheSameAgain) {
    QTemporaryDir dir;
    const std::string first = dir.path().toStdString() + "/a.KVS";
    const std::string again = dir.path().toStdString() + "/b.kvs"; // the extension in any case
    // Also covers other spellings: a capital X in the size and a value joined by "=". The repeat
    // below writes them the plain way and must give the same sector. 32x40 is the largest size
    // allowed.
    const Result r = Roll(
        {"--sector", "32X40", "--density=20", "--name", "\xC3\x96stliche Mark", "--output", first});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.err.rfind("Startwert: ", 0), 0u) << r.err;
    const std::string digits = r.err.substr(11, r.err.size() - 12);
    ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << r.err;
    const Result same = Roll({"--seed", digits, "--sector", "32x40", "--density", "20", "--name",
                              "\xC3\x96stliche Mark", "--output", again});
    ASSERT_EQ(same.exitCode, 0) << same.err;
    // The two files have different names, yet their bytes can agree because --name fixes the
    // sector's name; without it one would be called "a" and the other "b".
    EXPECT_EQ(ReadAll(again), ReadAll(first));
    const kelvoran::Sector sector = kelvoran::ReadSectorFile(QString::fromStdString(first));
    EXPECT_EQ(sector.name, "\xC3\x96stliche Mark");
    EXPECT_EQ(sector.width, 32);
    EXPECT_EQ(sector.height, 40);
    EXPECT_EQ(sector.density, 20);
    EXPECT_EQ(sector.seed, std::stoull(digits));
}

// ---------------------------------------------------------------------------
// Files and folders

TEST(Roller, OutputAndDirectoryHoldTheSameSystems) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    Result r = Roll({"--seed", "77", "--output", folder + "/ALPHA.KVX"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadAll(folder + "/ALPHA.KVX"), RollSeed(77));

    // The folder has to be there beforehand: --directory refuses a missing one, as the
    // MissingFolder case shows.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("systeme")));
    r = Roll({"--seed", "77", "--count", "3", "--directory", folder + "/systeme"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Sorted as text, which matches the numbers only below ten; System-10 would come before
    // System-2.
    EXPECT_EQ(Entries(dir.path() + QStringLiteral("/systeme")),
              (QStringList{QStringLiteral("System-1.KVX"), QStringLiteral("System-2.KVX"),
                           QStringLiteral("System-3.KVX")}));
    // File k holds seed 77 + k - 1, so System-3.KVX is the system of seed 79.
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(ReadAll(folder + "/systeme/System-" + std::to_string(k) + ".KVX"),
                  RollSeed(77 + static_cast<std::uint64_t>(k) - 1))
            << k;
}

TEST(Roller, DirectoryKeepsFilesThatAreThereUnlessForced) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string old = "Bahn;alt\r\n";
    {
        // The inner block closes the file, and so flushes it, before the roller looks at the
        // folder.
        QFile file(dir.filePath(QStringLiteral("System-2.KVX")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old.data(), static_cast<qint64>(old.size()));
    }
    // The taken name is the middle one of three: a roller that checked each name just before
    // writing it would already have left System-1.KVX behind.
    Result r = Roll({"--seed", "5", "--count", "3", "--directory", folder});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("System-2.KVX\xE2\x80\x9C gibt es schon; --force ersetzt sie."),
              std::string::npos)
        << r.err;
    // Nothing was written, not even the files before it.
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("System-2.KVX")});
    EXPECT_EQ(ReadAll(folder + "/System-2.KVX"), old);

    r = Roll({"--seed", "5", "--count", "3", "--directory", folder, "--force"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // With a first seed of 5, System-2 is 5 + 2 - 1 = 6.
    EXPECT_EQ(ReadAll(folder + "/System-2.KVX"), RollSeed(6));
    EXPECT_EQ(Entries(dir.path()).size(), 3);
}

// ---------------------------------------------------------------------------
// Failed writes: exit status 1 and no half-written file.

TEST(Roller, FullStandardOutput) {
    // /dev/full opens normally but fails each write for lack of space, so the error arises in the
    // roller and not in Roll's set-up.
    const Result r = Roll({"--seed", "1", "--count", "50"}, StdoutTo("/dev/full"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Die Standardausgabe konnte nicht geschrieben werden: Kein Platz mehr auf "
                         "dem Datentr\xC3\xA4ger"),
              std::string::npos)
        << r.err;
}

TEST(Roller, HelpOntoAFullStandardOutputSaysSo) {
    // The help text is short, so with buffered output the error may surface only when the buffer
    // is flushed; that result has to be checked as well.
    const Result r = Roll({"--help"}, StdoutTo("/dev/full"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Die Standardausgabe konnte nicht geschrieben werden"), std::string::npos)
        << r.err;
}

TEST(Roller, OutputOntoAFolder) {
    QTemporaryDir dir;
    const Result r = Roll({"--seed", "1", "--output", dir.path().toStdString()});
    // Status 1 and not 2: the call itself is well formed, and only the writing fails.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("konnte nicht geschrieben werden: Der Pfad ist ein Ordner"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

// The header line alone is longer than this: every file fails part-way.
constexpr rlim_t TinyFileLimit = 100;

TEST(Roller, FailingWritesLeaveNoPartialFile) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    } const cases[] = {
        {"output", {"--output", "ALPHA.KVX"}},
        {"directory", {"--count", "3", "--directory", "."}},
        {"directory forced", {"--count", "3", "--directory", ".", "--force"}},
    };
    // Each case gets a new folder, but both kinds of limit run in it one after the other, so
    // anything the first run left would also be seen after the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        std::vector<std::string> args = {"--seed", "3"};
        // A lone "." becomes the scratch folder and "ALPHA.KVX" a full path inside it, so nothing
        // lands in the test's working directory.
        for (const auto& a : c.args)
            args.push_back(a == "." ? dir.path().toStdString()
                           : a == "ALPHA.KVX"
                               ? dir.filePath(QStringLiteral("ALPHA.KVX")).toStdString()
                               : a);
        // The limit's signal, at its default, would end the roller without a
        // word: it is ignored, and the write's failure reported instead.
        for (const RunOptions& limit :
             {FileSizeLimit(TinyFileLimit), FileSizeLimitWithSignal(TinyFileLimit)}) {
            const Result r = Roll(args, limit);
            // A roller ended by SIGXFSZ would show up here as -1, since Roll reports that for a
            // death by signal.
            EXPECT_EQ(r.exitCode, 1) << (limit.fileSizeSignal ? "signal at its default" : "");
            EXPECT_NE(r.err.find("konnte nicht geschrieben werden: Die Datei ist zu gro\xC3\x9F"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(Entries(dir.path()), QStringList{});
        }
    }
}

TEST(Roller, OutputFailureKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ALPHA.KVX"));
    const std::string old = "Bahn;alt\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old.data(), static_cast<qint64>(old.size()));
    }
    // The old content is 10 bytes long, well under the limit. It survives only if the roller does
    // not truncate the target before the new content is complete.
    const Result r =
        Roll({"--seed", "3", "--output", path.toStdString()}, FileSizeLimit(TinyFileLimit));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ReadAll(path.toStdString()), old);
    // The lone entry shows that the failed attempt left no temporary file next to the old one.
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ALPHA.KVX")});
}

TEST(Roller, ReadOnlyFolder) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("nurlesen"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const auto readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    // QTemporaryDir makes its folder accessible to its owner alone, so "nobody" could not even
    // reach the folder inside. The owner keeps the right to write here, which removing the folder
    // later needs.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readable | QFile::WriteOwner));
    // Not even the owner may write, so the test also works when it is not run as root.
    ASSERT_TRUE(QFile::setPermissions(folder, readable));
    if (geteuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "root without setpriv ignores the folder's permissions";
    const Result r =
        Roll({"--seed", "3", "--count", "2", "--directory", folder.toStdString()}, Unprivileged());
    // Restored before any check or skip can leave the test, as the steps below and the removal of
    // the scratch folder rely on it.
    QFile::setPermissions(folder, readable | QFile::WriteOwner);
    // 126 and 127 come from Roll's child when set-up or exec fails, and a message naming setpriv
    // means the change of user did not work. None of these says anything about the roller, hence a
    // skip and not a failure.
    if (r.exitCode == 126 || r.exitCode == 127 || r.err.find("setpriv") != std::string::npos)
        GTEST_SKIP() << "could not run the roller as another user: " << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("System-1.KVX konnte nicht geschrieben werden: Keine Berechtigung"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(Entries(folder).isEmpty());

    // A file there that may be written: the window would offer to write into
    // it, the roller asks nobody and refuses, saying why.
    const QString path = folder + QStringLiteral("/ALPHA.KVX");
    ASSERT_TRUE(QFile::setPermissions(folder, readable | QFile::WriteOwner));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Bahn;alt\r\n");
    }
    // Anyone may write to the file, but nobody may create another beside it once the folder is
    // read-only again. Overwriting in place would succeed, while writing a new file and swapping
    // it in cannot.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadOther | QFile::WriteOther));
    ASSERT_TRUE(QFile::setPermissions(folder, readable));
    const Result out = Roll({"--seed", "3", "--output", path.toStdString()}, Unprivileged());
    QFile::setPermissions(folder, readable | QFile::WriteOwner);
    EXPECT_EQ(out.exitCode, 1) << out.err;
    EXPECT_NE(out.err.find("erlaubt kein sicheres Speichern"), std::string::npos) << out.err;
    // Old bytes and a single entry together rule out both a write in place and a leftover file.
    EXPECT_EQ(ReadAll(path.toStdString()), "Bahn;alt\r\n");
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("ALPHA.KVX")});
}

// ---------------------------------------------------------------------------
// Names and folders: written exactly as given, or refused.

// Bytes that are no text in the environment's character set would come out
// as other bytes, naming another file: refused, and nothing is touched.
TEST(Roller, PathThatIsNoTextIsRefused) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // \xFF can never occur in UTF-8; a lossy conversion puts U+FFFD in its place, which is EF BF
    // BD in UTF-8. The file is created first, so a roller that converted the name that way would
    // visibly overwrite it.
    const std::string lookalike = folder + "/\xEF\xBF\xBD.KVX"; // what \xFF would turn into
    {
        QFile file(QFile::decodeName(lookalike.c_str()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x\n");
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--seed", "1", "--output", folder + "/\xFF.KVX"},
          std::vector<std::string>{"--seed", "1", "--directory", folder + "/\xFF"}}) {
        const Result r = Roll(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        // A missing folder is refused with status 2 as well, so only the message shows that the
        // --directory case failed for the right reason.
        EXPECT_NE(r.err.find("kein Text"), std::string::npos) << r.err;
        EXPECT_EQ(ReadAll(lookalike), "x\n");
        EXPECT_EQ(Entries(dir.path()).size(), 1);
    }
}

// The folder is looked at once, not name by name: any count refuses at once
// when one of its names is taken, and starts writing at once when none is.
TEST(Roller, HugeCountDecidesAtOnce) {
    QTemporaryDir dir;
    // An empty file is enough, as the name alone counts.
    QFile taken(dir.filePath(QStringLiteral("System-123456789.KVX")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    QFile other(dir.filePath(QStringLiteral("System-007.KVX"))); // not a name it gives
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // The count is 2^64 - 1. Trying the names one at a time would take over a hundred million
    // look-ups to reach the taken one, and writing before looking would fill the folder.
    const Result r = Roll({"--seed", "1", "--count", "18446744073709551615", "--directory",
                           dir.path().toStdString()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("System-123456789.KVX\xE2\x80\x9C gibt es schon"), std::string::npos)
        << r.err;
    // Still just the two files made above, so the refusal came before the first write.
    EXPECT_EQ(Entries(dir.path()).size(), 2);
}

// A roller killed while it writes a folder of systems leaves whole files
// only: the next run finds each of them complete, none empty or cut.
TEST(Roller, KilledDirectoryRunLeavesWholeFilesOnly) {
    const QList<QByteArray> golden =
        kelvoran::golden::SystemsOf(kelvoran::golden::Read("seeds-0-to-255.KVX"));
    // An ASSERT, because golden[k - 1] is indexed up to 255 below.
    ASSERT_EQ(golden.size(), 256);
    // Different waits let the kill land at different stages of the run. Where exactly depends on
    // the machine, so the test does not demand that a given file exists.
    for (const int waitMs : {5, 20, 60}) {
        SCOPED_TRACE(waitMs);
        QTemporaryDir dir;
        // Forks by itself because Roll returns only once the child has ended, which leaves no
        // moment to kill it.
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            // The cast matters: execl takes a variable argument list, where a bare nullptr or 0
            // need not be passed as a char pointer.
            execl(KELVORAN_ROLL, KELVORAN_ROLL, "--seed", "0", "--count", "256", "--directory",
                  dir.path().toLocal8Bit().constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        usleep(static_cast<useconds_t>(waitMs * 1000));
        // SIGKILL cannot be caught, so the roller has no chance to tidy up. Only the System-N
        // names are checked afterwards, and a temporary file left by the kill is no failure.
        kill(child, SIGKILL);
        int status = 0;
        // After this the child is gone for certain, so no file can change while it is being
        // compared.
        waitpid(child, &status, 0);
        for (int k = 1; k <= 256; ++k) {
            const QString path = dir.filePath(QStringLiteral("System-%1.KVX").arg(k));
            if (!QFileInfo::exists(path))
                continue;
            // The run starts at seed 0, so System-k is the system of seed k - 1, the same index as
            // in the golden list: System-1 matches golden[0].
            EXPECT_EQ(ReadAll(path.toStdString()), golden[k - 1].toStdString()) << "System-" << k;
        }
    }
}

} // namespace
