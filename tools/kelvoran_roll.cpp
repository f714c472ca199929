// kelvoran-roll: rolls star systems without a window and writes them as
// system files, to standard output, into one file or into a folder; or
// rolls a sector of them into a sector file.
#include "command_line.h"
#include "generator/dice.h"
#include "generator/generator.h"
#include "generator/sector.h"
#include "generator/system_sheet.h"
#include "storage/sector_file.h"
#include "storage/system_file.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kelvoran::FileError;
using kelvoran::Quoted;
using kelvoran::SystemSheet;
using kelvoran::UsageError;

// Turns the command line into one checked set of options, picks a seed and rolls to the chosen
// target. Run reads the arguments, ParseArguments refuses values and combinations that make no
// sense, and then control goes either to RollSectorFile or to a Roller feeding a folder, a file or
// standard output. The Roller owns the one sheet that is refilled for each system, so every sheet
// has to be written out before the next is rolled. Errors are not returned but thrown, as
// UsageError for a bad call and FileError for a failed write, and leave Run uncaught on their way
// to RunTool.
constexpr std::string_view Program = "kelvoran-roll";

// The table the command line is read with and the help is printed from, so an option and its
// description are kept in one place. Names added here also need handling in CheckValue and
// ParseArguments, which look options up by the same strings.
QList<QCommandLineOption> OptionList() {
    // Splits the name at commas, so "h,help" becomes one option with two spellings. An option
    // listed without a value name takes no value: force, help and version are plain switches. The
    // descriptions go through fromUtf8 because they contain umlauts and typographic quotes.
    auto option = [](const char* name, const char* description, const char* value = "") {
        return QCommandLineOption(QString::fromLatin1(name).split(u','),
                                  QString::fromUtf8(description), QString::fromLatin1(value));
    };
    return {
        option("seed",
               "Startwert der W\u00fcrfel, 0 bis 18446744073709551615. System k\n"
               "eines Laufs ist genau das System, das --seed N+k-1 allein\n"
               "ergibt. Ohne --seed kommt der Startwert von der Uhr und wird\n"
               "als \u201eStartwert: N\u201c auf die Standardfehlerausgabe geschrieben.",
               "N"),
        option("count", "Anzahl der Systeme, ab 1 (Vorgabe: 1).", "N"),
        option("output",
               "Schreibt das eine System in DATEI; eine vorhandene Datei wird\n"
               "erst ersetzt, wenn die neue vollst\u00e4ndig geschrieben ist.\n"
               "\u201e-\u201c ist die Standardausgabe, wie ohne --output.",
               "DATEI"),
        option("directory",
               "Schreibt System-1.KVX bis System-N.KVX in den vorhandenen\n"
               "ORDNER. Dort vorhandene Dateien dieser Namen bleiben\n"
               "unangetastet, es sei denn, --force ist angegeben.",
               "ORDNER"),
        option("force", "Erlaubt --directory, vorhandene Dateien zu ersetzen."),
        option("sector",
               "W\u00fcrfelt einen Sektor aus BREITE \u00d7 H\u00d6HE Feldern (1x1 bis 32x40,\n"
               "etwa 8x10) und schreibt ihn als Sektordatei nach --output.\n"
               "System und Startwert jedes Feldes folgen allein aus dem\n"
               "Startwert des Sektors und der Feldnummer.",
               "BxH"),
        option("density",
               "Mit --sector: die Chance eines Systems je Feld in Prozent,\n"
               "0 bis 100 (Vorgabe: 50).",
               "N"),
        option("name",
               "Mit --sector: der Name des Sektors (Vorgabe: der Name der\n"
               "Datei ohne Endung).",
               "TEXT"),
        option("h,help", "Zeigt diese Hilfe."),
        option("version", "Zeigt die Version."),
    };
}

// Sets the usage lines and the closing notes around the option descriptions that the command line
// object formats itself. The line breaks in these texts are set by hand, so a changed sentence has
// to be wrapped again.
QString HelpText(const kelvoran::ToolCommandLine& line) {
    return QStringLiteral(
               "Aufruf: kelvoran-roll [--seed N] [--count N] [--output DATEI | --directory "
               "ORDNER] [--force]\n"
               "        kelvoran-roll --sector BxH [--density N] [--seed N] [--name TEXT] "
               "--output DATEI.KVS\n"
               "        kelvoran-roll --help | --version\n"
               "\n"
               "W\u00fcrfelt Sternsysteme nach den Tabellen von Kelvoran aus und schreibt sie "
               "als\n"
               "Systemdateien (Windows-1252, Zeilenende CR LF), mit --sector einen ganzen "
               "Sektor\n"
               "als Sektordatei (.KVS).\n"
               "\n") +
           line.OptionsHelp() +
           QStringLiteral(
               "\n"
               "Ohne --output und --directory gehen die Systeme nacheinander auf die\n"
               "Standardausgabe, jedes eine vollst\u00e4ndige Systemdatei mit eigener "
               "Kopfzeile.\n"
               "Das System eines Feldes von --sector ist genau das, das --seed mit dem\n"
               "Startwert des Feldes allein ergibt; die Sektordatei nennt ihn.\n"
               "\n"
               "R\u00fcckgabewert: 0 bei Erfolg, 1 wenn das Schreiben fehlschl\u00e4gt (dann "
               "bleibt keine\n"
               "halb geschriebene Datei zur\u00fcck), 2 bei einem ung\u00fcltigen Aufruf.\n");
}

// A sector's size, "8x10": columns, then rows.
struct SectorSize {
    int width = kelvoran::SectorDefaultWidth;
    int height = kelvoran::SectorDefaultHeight;
};

// What one call asks for, after checking. The optional members tell "not given" from a value:
// without a seed the clock supplies one, and a set sector switches the whole run to sector mode.
// The plain members start at the value that holds when the option is absent.
struct Options {
    std::optional<std::uint64_t> seed;
    std::optional<SectorSize> sector;
    int density = kelvoran::SectorDefaultDensity;
    std::optional<QString> name;
    std::uint64_t count = 1;
    std::optional<QString> output;
    std::optional<QString> directory;
    bool force = false;
    bool help = false;
    bool version = false;
};

// Reads a whole unsigned 64-bit number of at least `minimum`, or throws a UsageError naming the
// option. Serves --seed with minimum 0 and --count with minimum 1, so "0" is a good seed but a bad
// count. Leading zeros are accepted: "007" gives 7.
std::uint64_t ParseNumber(const QString& option, const QString& text, std::uint64_t minimum) {
    const QByteArray bytes = text.toUtf8();
    std::uint64_t value = 0;
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    // Digits only: no sign, no blanks, nothing behind.
    const auto result = std::from_chars(begin, end, value);
    // Three tests work together here. The first character must be a digit, `ec` catches overflow
    // (18446744073709551616 is one too many), and `ptr` must have reached the end, so "12a", where
    // parsing stops after 12, is refused instead of being read as 12.
    const bool digitsOnly = !bytes.isEmpty() && bytes.front() >= '0' && bytes.front() <= '9';
    if (!digitsOnly || result.ec != std::errc{} || result.ptr != end || value < minimum)
        throw UsageError{QStringLiteral("%1 ist kein g\u00fcltiger Wert f\u00fcr %2: erlaubt sind "
                                        "ganze Zahlen von %3 bis 18446744073709551615.")
                             .arg(Quoted(text), option)
                             .arg(minimum)};
    return value;
}

// "8x10" (or "8X10", "8\u00d710"): both numbers plain digits within the
// sizes a sector may have.
SectorSize ParseSectorSize(const QString& text) {
    // Position of the first separator, or -1 if there is none, which leaves both numbers empty
    // below. For "8x10" it is 1: the text left of it is "8" and the text from position 2 is "10".
    // A second separator, as in "8x1x0", stays in the right half and fails the digit test there.
    const qsizetype by = text.indexOf(QRegularExpression(QStringLiteral("[xX\u00d7]")));
    const auto number = [](QStringView digits, int maximum) -> std::optional<int> {
        // At most two characters, each from 0 to 9, so the conversion below can neither overflow
        // nor meet a sign or a blank. "100x10" is already refused here by its length, "0x10" only
        // by the range test afterwards.
        if (digits.isEmpty() || digits.size() > 2 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        const int value = digits.toInt();
        return value >= 1 && value <= maximum ? std::optional<int>(value) : std::nullopt;
    };
    // With no separator `by` is negative, and left(by) must not be asked for; the test comes first
    // for that reason. Both halves are judged before the throw, so one message covers every kind
    // of wrong size.
    const std::optional<int> width =
        by < 0 ? std::nullopt : number(QStringView(text).left(by), kelvoran::SectorMaxWidth);
    const std::optional<int> height =
        by < 0 ? std::nullopt : number(QStringView(text).mid(by + 1), kelvoran::SectorMaxHeight);
    if (!width || !height)
        throw UsageError{QStringLiteral("%1 ist keine g\u00fcltige Gr\u00f6\u00dfe f\u00fcr "
                                        "--sector: erlaubt sind BREITExH\u00d6HE von %2x%3 bis "
                                        "%4x%5, etwa 8x10.")
                             .arg(Quoted(text))
                             .arg(kelvoran::SectorMinWidth)
                             .arg(kelvoran::SectorMinHeight)
                             .arg(kelvoran::SectorMaxWidth)
                             .arg(kelvoran::SectorMaxHeight)};
    return {*width, *height};
}

// Reads a percentage from 0 to 100 or throws a UsageError. The digit test is separate from toInt
// because toInt alone would also take forms such as "+5".
int ParseDensity(const QString& text) {
    bool ok = false;
    const int density = text.toInt(&ok);
    const bool digitsOnly =
        !text.isEmpty() && text.size() <= 3 &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digitsOnly || !ok || density > 100)
        throw UsageError{QStringLiteral("%1 ist kein g\u00fcltiger Wert f\u00fcr --density: "
                                        "erlaubt sind ganze Zahlen von 0 bis 100.")
                             .arg(Quoted(text))};
    return density;
}

// Refuses a value where it is given: a number out of range, an empty name.
void CheckValue(const QString& name, const QString& value) {
    if (name == u"seed")
        ParseNumber(QStringLiteral("--seed"), value, 0);
    else if (name == u"count")
        ParseNumber(QStringLiteral("--count"), value, 1);
    else if (name == u"sector")
        ParseSectorSize(value);
    else if (name == u"density")
        ParseDensity(value);
    else if (value.isEmpty())
        throw UsageError{QStringLiteral("Die Option --%1 braucht einen Namen.").arg(name)};
}

// The options of a call whose every argument and value the command line has
// accepted.
Options ParseArguments(const kelvoran::ToolCommandLine& line) {
    // First the values are collected, then the combinations are judged. A value is read only if
    // its option was given, so the defaults in Options survive otherwise.
    Options options;
    const QString seed = QStringLiteral("seed");
    const QString count = QStringLiteral("count");
    const QString output = QStringLiteral("output");
    const QString directory = QStringLiteral("directory");
    if (line.IsSet(seed))
        options.seed = ParseNumber(QStringLiteral("--seed"), line.Value(seed), 0);
    if (line.IsSet(count))
        options.count = ParseNumber(QStringLiteral("--count"), line.Value(count), 1);
    if (line.IsSet(output))
        options.output = line.Value(output);
    if (line.IsSet(directory))
        options.directory = line.Value(directory);
    const QString sector = QStringLiteral("sector");
    const QString density = QStringLiteral("density");
    const QString name = QStringLiteral("name");
    if (line.IsSet(sector))
        options.sector = ParseSectorSize(line.Value(sector));
    if (line.IsSet(density))
        options.density = ParseDensity(line.Value(density));
    if (line.IsSet(name))
        options.name = line.Value(name);
    options.force = line.IsSet(QStringLiteral("force"));
    options.help = line.IsSet(QStringLiteral("help"));
    options.version = line.IsSet(QStringLiteral("version"));
    // Help and version win over the rules on combinations below: "--help --force" shows the help
    // although --force without --directory is refused in other calls.
    if (options.help || options.version)
        return options;
    // These tests ask whether an option was given, not what it holds. "--density 50" without
    // --sector is therefore refused even though 50 may be the default, and so is "--count 1"
    // together with --sector.
    if (!options.sector) {
        for (const QString& option : {density, name})
            if (line.IsSet(option))
                throw UsageError{
                    QStringLiteral("--%1 gilt nur zusammen mit --sector.").arg(option)};
    } else {
        for (const QString& option : {count, directory, QStringLiteral("force")})
            if (line.IsSet(option))
                throw UsageError{
                    QStringLiteral("--sector und --%1 schlie\u00dfen einander aus.").arg(option)};
        // A sector is one file: standard output takes no sector file.
        if (!options.output || *options.output == u"-")
            throw UsageError{
                QStringLiteral("--sector schreibt eine Sektordatei: --output DATEI.KVS fehlt.")};
        // Under any other name the sector's JSON would sit where nothing
        // looks for a sector, a .KVX that no window opens.
        if (QFileInfo(*options.output).suffix().compare(u"KVS", Qt::CaseInsensitive) != 0)
            throw UsageError{QStringLiteral("--sector schreibt eine Sektordatei: %1 endet nicht "
                                            "auf .KVS.")
                                 .arg(Quoted(*options.output))};
        // The remaining rules concern single systems. Past this point a sector call is known to
        // have an output path, which RollSectorFile relies on when it dereferences `output`
        // without asking.
        return options;
    }
    // Once this has passed, at most one target is set, so the order in which Run tests directory
    // and output does not change the outcome.
    if (options.output && options.directory)
        throw UsageError{QStringLiteral("--output und --directory schlie\u00dfen einander aus.")};
    // "-" takes any number: they follow one another there as without --output.
    if (options.output && *options.output != u"-" && options.count != 1)
        throw UsageError{QStringLiteral("--output nimmt genau ein System auf; f\u00fcr mehrere "
                                        "Systeme --directory verwenden.")};
    if (options.force && !options.directory)
        throw UsageError{QStringLiteral("--force gilt nur zusammen mit --directory.")};
    // Checked before anything is rolled or a seed is announced. The folder is not created: a
    // mistyped name ends in a message, not in a new folder.
    if (options.directory) {
        const QFileInfo folder(*options.directory);
        if (!folder.exists())
            throw UsageError{
                QStringLiteral("Den Ordner %1 gibt es nicht.").arg(Quoted(*options.directory))};
        if (!folder.isDir())
            throw UsageError{QStringLiteral("%1 ist kein Ordner.").arg(Quoted(*options.directory))};
    }
    return options;
}

// Writes one file through `write`. A folder that takes no new file is not
// written into the old one directly, which the window offers after asking:
// the roller asks nobody, so it refuses.
template <typename Write> void WriteRolled(const QString& path, Write write) {
    // Just the NoSafeReplace kind is reworded. Every other FileError goes on unchanged through the
    // bare `throw`, and the new error carries over the old one's reason, so the underlying cause
    // is not lost.
    try {
        write();
    } catch (const FileError& e) {
        if (e.FailureKind() != FileError::Kind::NoSafeReplace)
            throw;
        throw FileError(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: Der Ordner "
                                       "erlaubt kein sicheres Speichern, und kelvoran-roll "
                                       "\u00fcberschreibt eine Datei nicht direkt.")
                            .arg(path),
                        e.Reason());
    }
}

void WriteRolledFile(const SystemSheet& sheet, const QString& path, kelvoran::WriteMode mode) {
    WriteRolled(path, [&] { kelvoran::WriteSystemFile(sheet, path, mode); });
}

// The sector the dialog rolls for the same values, named after its file
// unless --name names it.
void RollSectorFile(const Options& options, std::uint64_t seed) {
    // completeBaseName drops only the last suffix: "maps/North.2.KVS" gives the name "North.2".
    const QString name =
        options.name ? *options.name : QFileInfo(*options.output).completeBaseName();
    const kelvoran::Sector sector = kelvoran::RollSector(
        name.toStdString(), options.sector->width, options.sector->height, options.density, seed);
    WriteRolled(*options.output, [&] { kelvoran::WriteSectorFile(sector, *options.output); });
}

// NumbersInFolder takes apart the names built here by fixed positions, so a changed prefix or
// suffix has to be changed there as well.
QString SystemFilePath(const QString& folder, std::uint64_t k) {
    return QDir(folder).filePath(QStringLiteral("System-%1.KVX").arg(k));
}

// Rolls the systems one after another on one sheet that no window shows.
// System k has the seed first + k - 1 (modulo 2^64).
class Roller {
public:
    // The members are initialised in the order they are declared, not in the order written here.
    // generator_ is built on sheet_ and source_ and must therefore stay declared after both.
    explicit Roller(std::uint64_t firstSeed) : seed_(firstSeed), generator_(sheet_, source_) {}

    // Rolls the next system and returns the shared sheet. The reference shows the new system after
    // the following call, so a caller that wants to keep one has to copy it. The seed is raised
    // after use: with a first seed of 7 the calls roll 7, 8, 9. Being unsigned, it goes from the
    // highest value to 0 without an error.
    const SystemSheet& Next() {
        generator_.GenerateSystem(seed_++);
        return sheet_;
    }

private:
    std::uint64_t seed_;
    SystemSheet sheet_;
    kelvoran::SeededSource source_;
    kelvoran::Generator generator_;
};

// Gathers the systems' text in one buffer and writes it in blocks of about a mebibyte, which
// spares a write per system and keeps memory bounded for any count.
void RollToStandardOutput(Roller& roller, std::uint64_t count) {
    // The descriptor, not stdio's FILE: every write must reach the system and
    // report its own failure.
    constexpr std::size_t FlushAt = 1 << 20;
    std::string buffer;
    // The size is tested after a system has been appended, so the buffer may run past FlushAt by
    // one system. The extra 64 KiB leave room for that without growing the string.
    buffer.reserve(FlushAt + (1 << 16));
    auto flush = [&] {
        kelvoran::WriteStandardOutput(
            buffer, QStringLiteral("Die Standardausgabe konnte nicht geschrieben werden: "));
        buffer.clear();
    };
    for (std::uint64_t k = 0; k < count; ++k) {
        kelvoran::AppendSystemText(roller.Next(), buffer);
        if (buffer.size() >= FlushAt)
            flush();
    }
    // The rest that never reached FlushAt. For a small count this is the only write.
    if (!buffer.empty())
        flush();
}

// The numbers k of the files System-k.KVX in the folder, looked at once:
// checking each name of a huge --count in turn would take for ever.
std::vector<std::uint64_t> NumbersInFolder(const QString& folder) {
    std::vector<std::uint64_t> numbers;
    // Hidden and system entries are asked for too, as are folders, because any of them can occupy
    // a name. The filter may match without regard to case, which is why prefix and suffix are
    // compared exactly below.
    const QStringList names = QDir(folder).entryList({QStringLiteral("System-*.KVX")},
                                                     QDir::AllEntries | QDir::System |
                                                         QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        // Only the names this program gives: digits without leading zeros.
        const QString digits = name.mid(7, name.size() - 11);
        if (!name.startsWith(u"System-") || !name.endsWith(u".KVX") || digits.isEmpty() ||
            (digits.size() > 1 && digits.front() == u'0'))
            continue;
        // toULongLong takes more than plain digits, such as a leading plus sign, so the number is
        // turned back into text and must equal the name's part. "+5" becomes "5" and is skipped. A
        // number too large for 64 bits leaves `ok` false and is skipped too; no count can reach
        // it.
        bool ok = false;
        const std::uint64_t k = digits.toULongLong(&ok);
        if (ok && k >= 1 && QString::number(k) == digits)
            numbers.push_back(k);
    }
    return numbers;
}

void RollToDirectory(Roller& roller, const Options& options) {
    // The whole folder is checked before the first file is written, so a clash found here leaves
    // nothing half done. Only numbers up to the count matter: for --count 3 an existing
    // System-5.KVX is no obstacle, while System-2.KVX stops the call.
    if (!options.force) {
        const std::vector<std::uint64_t> numbers = NumbersInFolder(*options.directory);
        const auto taken = std::find_if(numbers.begin(), numbers.end(),
                                        [&](std::uint64_t k) { return k <= options.count; });
        if (taken != numbers.end())
            throw UsageError{QStringLiteral("Die Datei %1 gibt es schon; --force ersetzt sie.")
                                 .arg(Quoted(SystemFilePath(*options.directory, *taken)))};
    }
    // Each file as safely as a single --output: a kill leaves no part of one.
    // Without --force a name that appears meanwhile stays as it is.
    const auto mode =
        options.force ? kelvoran::WriteMode::Replace : kelvoran::WriteMode::CreateOnly;
    // Counts from 1, so file k holds the system of seed N+k-1. A failed write ends the loop by its
    // exception, and the files finished before it stay in the folder.
    for (std::uint64_t k = 1; k <= options.count; ++k)
        WriteRolledFile(roller.Next(), SystemFilePath(*options.directory, k), mode);
}

int Run(int argc, char** argv) {
    QStringList args;
    // A result other than 0 is the number of the argument that could not be turned into text
    // exactly. The call stops there, before a path is taken from `args`.
    if (const int bad = kelvoran::ExactArguments(argc, argv, args))
        throw UsageError{QStringLiteral("Das Argument Nummer %1 enth\u00e4lt Bytes, die im "
                                        "Zeichensatz der Umgebung kein Text sind; unter einem "
                                        "anderen Namen wird nicht geschrieben.")
                             .arg(bad)};
    kelvoran::ToolCommandLine line(
        OptionList(),
        {.maxNames = 0, .repeats = kelvoran::Repeats::Refused, .checkValue = CheckValue});
    // CheckValue refuses bad values and `maxNames = 0` allows no bare names, so ParseArguments may
    // rely on what it finds in `line`. It has to run after this call.
    line.Read(args);
    const Options options = ParseArguments(line);
    if (options.help) {
        kelvoran::WriteAnswer(HelpText(line));
        return kelvoran::ExitOk;
    }
    if (options.version) {
        kelvoran::WriteAnswer(QStringLiteral("kelvoran-roll " KELVORAN_VERSION "\n"));
        return kelvoran::ExitOk;
    }
    std::uint64_t seed = 0;
    if (options.seed) {
        seed = *options.seed;
    } else {
        seed = kelvoran::ClockSeed();
        // The seed goes to standard error, since standard output may be carrying the system files.
        // It is printed before rolling, so a run that fails later can still be repeated with
        // --seed. The cast fits the argument to %llu, as std::uint64_t may be another type of the
        // same width.
        std::fprintf(stderr, "Startwert: %llu\n", static_cast<unsigned long long>(seed));
    }
    if (options.sector) {
        RollSectorFile(options, seed);
        return kelvoran::ExitOk;
    }
    // Built after the sector case has returned: a sector gets its seed directly and needs no
    // Roller.
    Roller roller(seed);
    if (options.directory) {
        RollToDirectory(roller, options);
    } else if (options.output && *options.output != u"-") {
        // One call of Next is enough, since ParseArguments lets a named output file through only
        // with a count of 1. Replace is used without --force, as the help text announces for
        // --output.
        WriteRolledFile(roller.Next(), *options.output, kelvoran::WriteMode::Replace);
    } else {
        // "--output -" is standard output, as "-" is for every program that
        // writes; a file of that name is "--output ./-".
        RollToStandardOutput(roller, options.count);
    }
    return kelvoran::ExitOk;
}

} // namespace

int main(int argc, char** argv) {
    kelvoran::GuardStandardStreams();
    // Past a file-size limit a write fails with its own German message; the
    // signal would end the program without one.
    std::signal(SIGXFSZ, SIG_IGN);
    return kelvoran::RunTool(Program, [&] { return Run(argc, argv); });
}
