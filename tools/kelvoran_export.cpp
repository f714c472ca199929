// kelvoran-export: reads a system file (or its JSON) and writes it in another
// form, chosen by the output file's extension or by --format: the system map
// as a picture, JSON, CSV, Markdown, or the system file again. A sector file
// is written as a sector's forms, or one of its systems as a system's.
#include "formats/file_formats.h"
#include "formats/sector_formats.h"
#include "generator/sector.h"
#include "generator/system_reading.h"
#include "storage/notes_file.h"
#include "storage/sector_file.h"
#include "storage/system_file.h"
#include "storage/system_json.h"
#include "tools/command_line.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageLogContext>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using kelvoran::FileError;
using kelvoran::FileFormat;
using kelvoran::FormatList;
using kelvoran::FormatText;
using kelvoran::HexCoord;
using kelvoran::Sector;
using kelvoran::SectorFormat;
using kelvoran::SystemNotes;
using kelvoran::SystemReading;
using kelvoran::SystemSheet;

using kelvoran::ExitBadArguments;
using kelvoran::ExitOk;
using kelvoran::Quoted;
using kelvoran::UsageError;

// What the tool writes: every format that is written, in the list's order.
FormatList WrittenFormats() {
    FormatList formats;
    for (const FileFormat& format : kelvoran::FileFormats())
        if (format.Writes())
            formats.push_back(&format);
    return formats;
}

// The forms' lines of the help, ".json  das System als JSON: ...".
template <typename Format> QString FormLines(const std::vector<const Format*>& formats) {
    QString lines;
    for (const Format* format : formats)
        lines +=
            QStringLiteral("  .%1  %2\n").arg(FormatText(format->id), FormatText(format->help));
    return lines;
}

QString HelpText() {
    return QStringLiteral(
               "Aufruf: kelvoran-export [--format FORM] [--spieler] [--] EINGABE AUSGABE\n"
               "        kelvoran-export [--format FORM] [--system FELD] [--spieler] [--]\n"
               "                        SEKTOR.KVS AUSGABE\n"
               "        kelvoran-export --help | --version\n"
               "\n"
               "Liest die Systemdatei EINGABE (oder ihr JSON, Endung .json) und schreibt das\n"
               "System in der Form, die --format oder die Endung von AUSGABE nennt (gro\u00df\n"
               "oder klein geschrieben). \u201e-\u201c als EINGABE liest die Standardeingabe "
               "(JSON,\n"
               "wenn sie mit \u201e{\u201c beginnt), als AUSGABE schreibt es Textformen auf die\n"
               "Standardausgabe; dann nennt --format die Form.\n"
               "\n") +
           FormLines(WrittenFormats()) +
           QStringLiteral(
               "\n"
               "Mit --spieler schreibt es die Form f\u00fcr Spieler: ohne die Zeilen, Spalten\n"
               "und Notizen, die nur die Spielleitung sieht, wie sie die Notizdatei neben der\n"
               "Systemdatei (EINGABE.notizen) oder das JSON nennt; das JSON f\u00fcr Spieler\n"
               "enth\u00e4lt die \u00f6ffentlichen Notizen. Ohne Notizen ist es die "
               "gew\u00f6hnliche "
               "Form.\n"
               "\n"
               "Aus einer Sektordatei SEKTOR.KVS schreibt es den Sektor in der Form, "
               "die\n"
               "--format oder die Endung von AUSGABE nennt:\n"
               "\n") +
           FormLines(kelvoran::WrittenSectorFormats()) +
           QStringLiteral(
               "\n"
               "Mit --system FELD schreibt es das System im Feld FELD des Sektors (etwa 0304)\n"
               "in einer der Formen eines Systems oben.\n"
               "\n"
               "Mit --spieler schreibt es auch aus einer Sektordatei die Form f\u00fcr Spieler:\n"
               "ohne die Systeme, Zeilen, Spalten und Notizen, die nur die Spielleitung sieht,\n"
               "und ohne Startwerte; das JSON und die Sektordatei f\u00fcr Spieler enthalten die\n"
               "\u00f6ffentlichen Notizen.\n"
               "\n"
               "Eine vorhandene Datei AUSGABE wird erst ersetzt, wenn die neue vollst\u00e4ndig\n"
               "geschrieben ist. Einen Bildschirm braucht das Programm nicht.\n"
               "\n"
               "Optionen:\n"
               "  --format FORM  Die Form der Ausgabe, eine der Endungen oben ohne Punkt.\n"
               "  --system FELD  Das System im Feld FELD einer Sektordatei, statt des Sektors.\n"
               "  --spieler      Die Form f\u00fcr Spieler, ohne alles Verborgene.\n"
               "  -h, --help     Zeigt diese Hilfe.\n"
               "  --version      Zeigt die Version.\n"
               "  --             Alles Weitere sind Dateinamen, auch wenn sie mit \u201e-\u201c "
               "beginnen.\n"
               "\n"
               "R\u00fcckgabewert: 0 bei Erfolg, 1 wenn das Lesen oder das Schreiben "
               "fehlschl\u00e4gt\n"
               "(dann bleibt keine halb geschriebene Datei zur\u00fcck), 2 bei einem "
               "ung\u00fcltigen Aufruf.\n");
}

struct Options {
    bool help = false;
    bool version = false;
    QString input;
    QString output;
    const FileFormat* format = nullptr;
    // For a sector file: the form of the sector, or the hex whose system is
    // written in `format`.
    const SectorFormat* sectorFormat = nullptr;
    std::optional<HexCoord> hex;
    // The players' form (a handout) of a system or a sector: what the notes
    // hide left out.
    bool players = false;
};

template <typename Format> QString KnownExtensions(const std::vector<const Format*>& formats) {
    QStringList names;
    for (const Format* format : formats)
        names.append(u'.' + FormatText(format->id));
    const QString last = names.takeLast();
    return names.isEmpty() ? last
                           : names.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
}

// The first argument, as given, that is an option the program does not take
// (a value given to --help included); null for none. Qt's parser names such
// an option without its dashes and its value, in English.
const QString* UnknownOption(const std::vector<QString>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--")
            break;
        if (arg == u"--format" || arg == u"--system")
            ++i; // its value, whatever it looks like
        else if (arg.size() > 1 && arg.startsWith(u'-') && arg != u"-h" && arg != u"--help" &&
                 arg != u"--version" && arg != u"--spieler" && !arg.startsWith(u"--format=") &&
                 !arg.startsWith(u"--system="))
            return &arg;
    }
    return nullptr;
}

// The form --format names, or else the extension of the output; `of` says
// whose forms they are in the messages, `hint` what else there is.
template <typename Format>
const Format*
ChooseFormat(const QStringList& formatNames, const QString& output,
             const std::vector<const Format*>& written, const Format* (*named)(QStringView),
             const Format* (*ofPath)(const QString&, const std::vector<const Format*>&),
             const QString& of, const QString& hint = {}) {
    const Format* format = nullptr;
    if (!formatNames.isEmpty()) {
        format = named(formatNames.constFirst());
        if (!format || !format->Writes())
            throw UsageError{
                QStringLiteral("%1 ist keine bekannte Form%2; bekannt sind %3.%4")
                    .arg(Quoted(formatNames.constFirst()), of, KnownExtensions(written), hint)};
    } else if (output == u"-") {
        throw UsageError{QStringLiteral("F\u00fcr die Standardausgabe nennt --format die Form.")};
    } else {
        format = ofPath(output, written);
        if (!format)
            throw UsageError{QStringLiteral("Die Endung von %1 nennt keine bekannte Form%2; "
                                            "bekannt sind %3.%4")
                                 .arg(Quoted(output), of, KnownExtensions(written), hint)};
    }
    if (output == u"-" && !format->text)
        throw UsageError{
            QStringLiteral("Ein PNG-Bild oder PDF geht nicht auf die Standardausgabe.")};
    return format;
}

// "0304": a hex number, whether or not the sector is that large.
HexCoord ParseHex(const QString& text) {
    const std::optional<HexCoord> hex = kelvoran::ParseHexNumber(text.toStdString());
    if (!hex || hex->column < 1 || hex->row < 1)
        throw UsageError{QStringLiteral("%1 ist keine Feldnummer f\u00fcr --system: vier "
                                        "Ziffern, Spalte und Zeile, etwa 0304.")
                             .arg(Quoted(text))};
    return *hex;
}

Options ParseArguments(const std::vector<QString>& args) {
    QCommandLineParser parser;
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(QStringLiteral("version"));
    const QCommandLineOption formatOption(QStringLiteral("format"), QString(),
                                          QStringLiteral("FORM"));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    parser.addOption(formatOption);
    const QCommandLineOption systemOption(QStringLiteral("system"), QString(),
                                          QStringLiteral("FELD"));
    parser.addOption(systemOption);
    const QCommandLineOption playersOption(QStringLiteral("spieler"));
    parser.addOption(playersOption);
    QStringList call{QStringLiteral("kelvoran-export")};
    call.append(QStringList(args.begin(), args.end()));
    if (!parser.parse(call)) {
        if (const QString* unknown = UnknownOption(args))
            throw UsageError{QStringLiteral("Unbekannte Option %1.").arg(Quoted(*unknown))};
        // The only other failure: --format or --system as the last argument.
        throw UsageError{QStringLiteral("Die Option %1 braucht einen Wert.")
                             .arg(args.back() == u"--system" ? QStringLiteral("--system")
                                                             : QStringLiteral("--format"))};
    }
    const QStringList formatNames = parser.values(formatOption);
    if (formatNames.size() > 1)
        throw UsageError{QStringLiteral("Die Option --format ist mehrfach angegeben.")};
    const QStringList hexes = parser.values(systemOption);
    if (hexes.size() > 1)
        throw UsageError{QStringLiteral("Die Option --system ist mehrfach angegeben.")};
    const QStringList names = parser.positionalArguments();
    if (names.size() > 2)
        throw UsageError{QStringLiteral("Unerwartetes Argument %1.").arg(Quoted(names[2]))};
    Options options;
    if (parser.isSet(helpOption) || parser.isSet(versionOption)) {
        options.help = parser.isSet(helpOption);
        options.version = !options.help;
        return options;
    }
    if (names.empty())
        throw UsageError{QStringLiteral("Es fehlen die Systemdatei und die Ausgabedatei.")};
    if (names.size() == 1)
        throw UsageError{QStringLiteral("Es fehlt die Ausgabedatei.")};
    for (const QString& name : names)
        if (name.isEmpty())
            throw UsageError{QStringLiteral("Ein Dateiname ist leer.")};
    options.input = names[0];
    options.output = names[1];
    // The sector's own JSON export is the sector file under another name:
    // a .json input is a sector where its format says so.
    const bool sector =
        kelvoran::IsSectorPath(options.input) ||
        (options.input != u"-" &&
         QFileInfo(options.input).suffix().compare(u"json", Qt::CaseInsensitive) == 0 &&
         kelvoran::IsSectorJson(options.input));
    options.players = parser.isSet(playersOption);
    if (!hexes.isEmpty()) {
        if (!sector)
            throw UsageError{QStringLiteral("--system gilt nur f\u00fcr eine Sektordatei "
                                            "(Endung .KVS).")};
        options.hex = ParseHex(hexes.constFirst());
    }
    if (sector && !options.hex)
        options.sectorFormat =
            ChooseFormat(formatNames, options.output, kelvoran::WrittenSectorFormats(),
                         kelvoran::SectorFormatNamed, kelvoran::SectorFormatOfPath,
                         QStringLiteral(" eines Sektors"),
                         QStringLiteral(" Ein System des Sektors schreibt --system FELD."));
    else
        options.format = ChooseFormat(formatNames, options.output, WrittenFormats(),
                                      kelvoran::FormatNamed, kelvoran::FormatOfPath, QString());
    return options;
}

// Standard input, read a piece at a time straight into the sheet. What was
// read to tell JSON from a system file comes first again.
class StandardInput final : public QIODevice {
public:
    StandardInput() {
        if (fcntl(STDIN_FILENO, F_GETFL) < 0)
            throw FileError(
                QStringLiteral("Die Standardeingabe lie\u00df sich nicht \u00f6ffnen."));
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

    // Reads up to the first byte that is no blank (after a byte order
    // mark), or to the end: whether the input is JSON, as a whole input
    // that LooksLikeJson takes.
    bool IsJson() {
        for (;;) {
            const std::string_view seen(first_.constData(),
                                        static_cast<std::size_t>(first_.size()));
            const std::string_view mark = "\xEF\xBB\xBF";
            if (seen.size() >= mark.size() || !mark.starts_with(seen) || ended_) {
                const std::string_view text =
                    seen.starts_with(mark) ? seen.substr(mark.size()) : seen;
                const std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
                if (at != std::string_view::npos)
                    return text[at] == '{';
            }
            if (ended_)
                return false;
            char buffer[1 << 16];
            const qint64 n = ReadSome(buffer, sizeof buffer);
            ended_ = n == 0;
            first_.append(buffer, n);
        }
    }

protected:
    qint64 readData(char* data, qint64 size) override {
        if (!first_.isEmpty()) {
            const qint64 n = std::min(size, first_.size() - at_);
            std::memcpy(data, first_.constData() + at_, static_cast<std::size_t>(n));
            at_ += n;
            if (at_ == first_.size()) {
                first_ = QByteArray();
                at_ = 0;
            }
            return n;
        }
        return ended_ ? 0 : ReadSome(data, size);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // What the next read gives, waited for where standard input does not
    // block; 0 at the end.
    static qint64 ReadSome(char* data, qint64 size) {
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, data, static_cast<std::size_t>(size));
            if (n >= 0)
                return n;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd in{STDIN_FILENO, POLLIN, 0};
                ::poll(&in, 1, -1);
            } else if (errno != EINTR) {
                throw FileError(QStringLiteral("Die Standardeingabe konnte nicht gelesen werden."));
            }
        }
    }

    QByteArray first_;
    qint64 at_ = 0;
    bool ended_ = false;
};

// The system file's sheet, or the sheet its JSON holds: by the extension,
// and for standard input by its first character.
SystemSheet ReadInput(const QString& path) {
    try {
        if (path == u"-") {
            StandardInput in;
            const QString name = QStringLiteral("Standardeingabe");
            return in.IsJson() ? kelvoran::SheetFromJson(in, name)
                               : kelvoran::ReadSystemText(in, name);
        }
        return kelvoran::ReadFormatOfPath(path).read(path);
    } catch (const FileError& e) {
        // The system file's format message names no file.
        if (e.FailureKind() == FileError::Kind::InvalidFormat && !e.Message().contains(path))
            throw FileError(QStringLiteral("%1: %2").arg(path, e.Message()), e.Reason(),
                            e.FailureKind());
        throw;
    }
}

// The system and its notes: the notes' file beside a system file, or the
// notes of its JSON; none from standard input's system file, which has no
// file beside it. A notes' file whose notes did not all find their rows
// leaves unknown what those rows' marks hid: no players' form is made from
// it, as it might show what the game master hid.
std::pair<SystemSheet, SystemNotes> ReadInputWithNotes(const QString& path) {
    if (path == u"-") {
        StandardInput in;
        const QString name = QStringLiteral("Standardeingabe");
        if (!in.IsJson())
            return {kelvoran::ReadSystemText(in, name), SystemNotes()};
        kelvoran::JsonSystem system = kelvoran::SystemFromJson(in, name);
        return {std::move(system.sheet), std::move(system.notes)};
    }
    if (&kelvoran::ReadFormatOfPath(path) == kelvoran::FormatNamed(u"json")) {
        QFile file;
        kelvoran::OpenForReading(file, path);
        kelvoran::JsonSystem system = kelvoran::SystemFromJson(file, path);
        return {std::move(system.sheet), std::move(system.notes)};
    }
    SystemSheet sheet = ReadInput(path);
    kelvoran::SidecarNotes notes = kelvoran::ReadSidecar(path, sheet);
    if (notes.message)
        throw FileError(*notes.message +
                        QStringLiteral(" Eine Form f\u00fcr Spieler wird daraus nicht geschrieben: "
                                       "Was die Notizen ohne Zeile verbargen, ist nicht "
                                       "bekannt."));
    return {std::move(sheet), std::move(notes.notes)};
}

// The system in the hex of the sector file with its notes, and its title:
// the sector's name, the hex and the system's name, as its window is
// captioned. For the players a hidden system is not there: the hex is
// refused as an empty one is, so that the message does not tell of it.
struct HexSystem {
    SystemSheet sheet;
    SystemNotes notes;
    QString title;
};

HexSystem ReadSectorSystem(const QString& path, HexCoord hex, bool players) {
    kelvoran::SectorNotes notes;
    Sector sector = kelvoran::ReadSectorFile(path, &notes);
    const QString number = QString::fromStdString(kelvoran::HexNumber(hex));
    if (!kelvoran::HexInSector(hex, sector.width, sector.height))
        throw FileError(QStringLiteral("Das Feld %1 liegt au\u00dferhalb des Sektors %2 "
                                       "(%3 \u00d7 %4 Felder).")
                            .arg(number, path)
                            .arg(sector.width)
                            .arg(sector.height));
    kelvoran::SectorSystem* system = sector.SystemAt(hex);
    if (!system || (players && notes.Of(hex).SystemHidden()))
        throw FileError(
            QStringLiteral("Im Feld %1 des Sektors %2 steht kein System.").arg(number, path));
    const QString title =
        QStringLiteral("%1 \u2013 %2 %3")
            .arg(QString::fromStdString(sector.name), number, QString::fromStdString(system->name));
    return {std::move(system->sheet), notes.Of(hex), title};
}

void WriteOutput(const QByteArray& bytes, const QString& output) {
    if (output == u"-")
        kelvoran::WriteStandardOutput(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            QStringLiteral("Die Datei Standardausgabe konnte nicht geschrieben werden: "));
    else
        kelvoran::WriteFileBytes(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), output);
}

// Fonts need a GUI application, which needs no screen offscreen; the table
// forms need neither.
void StartGuiFor(bool drawn, std::optional<QGuiApplication>& application, int& argc, char** argv) {
    if (!drawn)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt ends the program when it cannot load its platform for want of
    // memory: the room for it is asked for first.
    kelvoran::RequireMemoryRoom(std::size_t{16} << 20);
    application.emplace(argc, argv);
}

int Run(int& argc, char** argv, const std::vector<QString>& args) {
    const Options options = ParseArguments(args);
    if (options.help) {
        kelvoran::WriteAnswer(HelpText());
        return ExitOk;
    }
    if (options.version) {
        kelvoran::WriteAnswer(QStringLiteral("kelvoran-export " KELVORAN_VERSION "\n"));
        return ExitOk;
    }
    std::optional<QGuiApplication> application;
    const kelvoran::Audience audience =
        options.players ? kelvoran::Audience::Players : kelvoran::Audience::GameMaster;
    if (options.sectorFormat) {
        kelvoran::SectorNotes notes;
        const Sector sector = kelvoran::ReadSectorFile(options.input, &notes);
        StartGuiFor(options.sectorFormat->drawn, application, argc, argv);
        // The drawn forms (map and Sektorheft) take the drawing's scale and
        // date from here.
        const kelvoran::SectorDrawing drawing{.date = QDate::currentDate()};
        WriteOutput(
            kelvoran::RenderSectorFor(audience, *options.sectorFormat, sector, notes, drawing),
            options.output);
        return ExitOk;
    }
    if (options.hex) {
        const HexSystem system = ReadSectorSystem(options.input, *options.hex, options.players);
        StartGuiFor(options.format->drawn, application, argc, argv);
        WriteOutput(kelvoran::RenderFor(audience, *options.format, system.sheet, system.notes,
                                        system.title),
                    options.output);
        return ExitOk;
    }
    const QString inputTitle =
        options.input == u"-" ? QStringLiteral("System") : QFileInfo(options.input).fileName();
    if (options.players) {
        const auto [sheet, notes] = ReadInputWithNotes(options.input);
        StartGuiFor(options.format->drawn, application, argc, argv);
        WriteOutput(kelvoran::RenderFor(kelvoran::Audience::Players, *options.format, sheet, notes,
                                        inputTitle),
                    options.output);
        return ExitOk;
    }
    const SystemSheet sheet = ReadInput(options.input);
    const SystemReading reading = kelvoran::ReadSystem(sheet);
    StartGuiFor(options.format->drawn, application, argc, argv);
    WriteOutput(options.format->render(sheet, reading, inputTitle), options.output);
    return ExitOk;
}

// A command-line tool says nothing but its own German messages. Qt's warnings
// speak of a desktop session the tool does not use (no runtime folder under
// su, cron or CI, its permissions, fonts): all of them are dropped, not only
// the runtime folder's, which a private folder would have quietened alone.
// A fatal message still gets through: Qt ends the program after it.
QtMessageHandler qtMessages = nullptr;

void KeepOnlyFatalQtMessages(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    if (type == QtFatalMsg && qtMessages)
        qtMessages(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    kelvoran::GuardStandardStreams();
    kelvoran::ShareOneHeapBetweenThreads();
    qtMessages = qInstallMessageHandler(KeepOnlyFatalQtMessages);
    // Past a file-size limit a write fails with its own German message; the
    // signal would end the program without one.
    std::signal(SIGXFSZ, SIG_IGN);
    return kelvoran::RunTool("kelvoran-export", [&] {
        std::vector<QString> args;
        if (const int bad = kelvoran::ExactArguments(argc, argv, args))
            throw UsageError{QStringLiteral("Das Argument Nummer %1 enth\u00e4lt Bytes, die im "
                                            "Zeichensatz der Umgebung kein Text sind.")
                                 .arg(bad)};
        // Qt's own options are not ours: the program takes only what it names.
        int qtArgc = 1;
        return Run(qtArgc, argv, args);
    });
}
