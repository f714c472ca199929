// kelvoran-export: reads a system file and writes it in another form, chosen
// by the output file's extension: for now the system map as a picture.
#include "generator/system_reading.h"
#include "storage/system_file.h"
#include "ui/map_export.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using kelvoran::FileError;
using kelvoran::SystemReading;

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitBadArguments = 2;

// One form the tool writes. Every form works from the structured reading of
// the system alone; `title` names the system (the input file's name).
struct ExportFormat {
    std::string_view extension; // lower case, without the dot
    std::string_view help;      // its line in --help
    QByteArray (*render)(const SystemReading& reading, const QString& title);
};

const std::array<ExportFormat, 2> Formats = {{
    {"svg", "die Systemkarte als SVG-Grafik",
     [](const SystemReading& reading, const QString& title) {
         return kelvoran::RenderMap(reading, kelvoran::MapFormat::Svg, title);
     }},
    {"png", "die Systemkarte als PNG-Bild, doppelt so gro\u00df wie am Bildschirm",
     [](const SystemReading& reading, const QString& title) {
         return kelvoran::RenderMap(reading, kelvoran::MapFormat::Png, title);
     }},
}};

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString HelpText() {
    QString formats;
    for (const ExportFormat& format : Formats)
        formats +=
            QStringLiteral("  .%1  %2\n").arg(FromUtf8(format.extension), FromUtf8(format.help));
    return QStringLiteral(
               "Aufruf: kelvoran-export [--help] [--] SYSTEM.KVX AUSGABE\n"
               "\n"
               "Liest die Systemdatei SYSTEM.KVX und schreibt das System in der Form, die die\n"
               "Endung von AUSGABE nennt (gro\u00df oder klein geschrieben):\n"
               "\n") +
           formats +
           QStringLiteral(
               "\n"
               "Eine vorhandene Datei AUSGABE wird erst ersetzt, wenn die neue vollst\u00e4ndig\n"
               "geschrieben ist. Einen Bildschirm braucht das Programm nicht.\n"
               "\n"
               "Optionen:\n"
               "  --help  Zeigt diese Hilfe.\n"
               "  --      Alles Weitere sind Dateinamen, auch wenn sie mit \u201e-\u201c "
               "beginnen.\n"
               "\n"
               "R\u00fcckgabewert: 0 bei Erfolg, 1 wenn das Lesen oder das Schreiben "
               "fehlschl\u00e4gt\n"
               "(dann bleibt keine halb geschriebene Datei zur\u00fcck), 2 bei einem "
               "ung\u00fcltigen Aufruf.\n");
}

void PrintLine(const QString& line) {
    const QByteArray text = (line + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
}

QString Quoted(const QString& text) {
    return QStringLiteral("\u201e%1\u201c").arg(text);
}

// A bad call: the message, then where help is.
struct UsageError {
    QString message;
};

struct Options {
    bool help = false;
    QString input;
    QString output;
    const ExportFormat* format = nullptr;
};

const ExportFormat* FormatOfPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const ExportFormat& format : Formats)
        if (suffix == FromUtf8(format.extension))
            return &format;
    return nullptr;
}

QString KnownExtensions() {
    QStringList names;
    for (const ExportFormat& format : Formats)
        names.append(u'.' + FromUtf8(format.extension));
    const QString last = names.takeLast();
    return names.isEmpty() ? last
                           : names.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
}

Options ParseArguments(const std::vector<QString>& args) {
    Options options;
    std::vector<QString> names;
    bool optionsEnded = false;
    for (const QString& arg : args) {
        if (!optionsEnded && arg == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == u"--help") {
            options.help = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.startsWith(u'-')) {
            throw UsageError{QStringLiteral("Unbekannte Option %1.").arg(Quoted(arg))};
        } else {
            if (names.size() == 2)
                throw UsageError{QStringLiteral("Unerwartetes Argument %1.").arg(Quoted(arg))};
            names.push_back(arg);
        }
    }
    if (options.help)
        return options;
    if (names.empty())
        throw UsageError{QStringLiteral("Es fehlen die Systemdatei und die Ausgabedatei.")};
    if (names.size() == 1)
        throw UsageError{QStringLiteral("Es fehlt die Ausgabedatei.")};
    for (const QString& name : names)
        if (name.isEmpty())
            throw UsageError{QStringLiteral("Ein Dateiname ist leer.")};
    options.input = names[0];
    options.output = names[1];
    options.format = FormatOfPath(options.output);
    if (!options.format)
        throw UsageError{QStringLiteral("Die Endung von %1 nennt keine bekannte Form; bekannt "
                                        "sind %2.")
                             .arg(Quoted(options.output), KnownExtensions())};
    return options;
}

SystemReading ReadInput(const QString& path) {
    try {
        return kelvoran::ReadSystem(kelvoran::ReadSystemFile(path));
    } catch (const FileError& e) {
        // The format message names no file.
        if (e.FailureKind() == FileError::Kind::InvalidFormat)
            throw FileError(QStringLiteral("%1: %2").arg(path, e.Message()), e.Reason(),
                            e.FailureKind());
        throw;
    }
}

int Run(int& argc, char** argv, const std::vector<QString>& args) {
    Options options;
    try {
        options = ParseArguments(args);
        if (options.help) {
            const QByteArray text = HelpText().toUtf8();
            errno = 0;
            if (std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout) ==
                    static_cast<std::size_t>(text.size()) &&
                std::fflush(stdout) == 0)
                return ExitOk;
            const int error = errno;
            PrintLine(QStringLiteral("kelvoran-export: Die Standardausgabe konnte nicht "
                                     "geschrieben werden: ") +
                      kelvoran::ReasonForErrno(error));
            return ExitFailed;
        }
        const SystemReading reading = ReadInput(options.input);
        // Fonts need a GUI application, which needs no screen offscreen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        const QGuiApplication application(argc, argv);
        kelvoran::WritePictureFile(
            options.format->render(reading, QFileInfo(options.input).fileName()), options.output);
    } catch (const UsageError& e) {
        PrintLine(QStringLiteral("kelvoran-export: ") + e.message);
        PrintLine(QStringLiteral("Hilfe: kelvoran-export --help"));
        return ExitBadArguments;
    } catch (const FileError& e) {
        PrintLine(QStringLiteral("kelvoran-export: ") + e.Message());
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with its own German message; the
    // signal would end the program without one.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<QString> args;
    for (int i = 1; i < argc; ++i) {
        // A name is used exactly as given or not at all: bytes that are no
        // text in the environment's character set would name another file.
        const QString arg = QFile::decodeName(argv[i]);
        if (QFile::encodeName(arg) != QByteArray(argv[i])) {
            PrintLine(QStringLiteral("kelvoran-export: Das Argument Nummer %1 enth\u00e4lt Bytes, "
                                     "die im Zeichensatz der Umgebung kein Text sind.")
                          .arg(i));
            PrintLine(QStringLiteral("Hilfe: kelvoran-export --help"));
            return ExitBadArguments;
        }
        args.push_back(arg);
    }
    // Qt's own options are not ours: the program takes only what it names.
    int qtArgc = 1;
    return Run(qtArgc, argv, args);
}
