#include "application.h"

#include "about_box.h"
#include "button_style.h"
#include "mdi_host.h"
#include "qt_dialogs.h"
#include "storage/system_file.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cerrno>
#include <clocale>
#include <cstdio>

namespace kelvoran {

namespace {

constexpr int ExitOk = 0;
constexpr int ExitWriteFailed = 1;
constexpr int ExitBadArguments = 2;

// Writes all of the text or reports why not on standard error: a --help piped
// into a full disk or a closed pipe must not end with 0.
int PrintAnswer(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) ==
            static_cast<std::size_t>(bytes.size()) &&
        std::fflush(stdout) == 0)
        return ExitOk;
    const int error = errno;
    const QByteArray message =
        QStringLiteral(
            "kelvoran-creator: Die Standardausgabe konnte nicht geschrieben werden: %1\n")
            .arg(ReasonForErrno(error))
            .toUtf8();
    std::fputs(message.constData(), stderr);
    return ExitWriteFailed;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (!optionsEnded && argument == u"--")
            optionsEnded = true;
        else if (!optionsEnded && argument == u"--help")
            line.help = true;
        else if (!optionsEnded && argument == u"--version")
            line.version = true;
        // A lone "-" is a name: the program reads no standard input.
        else if (!optionsEnded && argument.size() > 1 && argument.startsWith(u'-')) {
            if (line.unknownOption.isEmpty())
                line.unknownOption = argument;
        } else
            line.files.append(argument);
    }
    return line;
}

QString HelpText() {
    return QStringLiteral(
        "Aufruf: kelvoran-creator [--help | --version] [--] [DATEI...]\n"
        "\n"
        "W\u00fcrfelt Sternsysteme nach den Tabellen von Kelvoran aus und zeigt jedes in\n"
        "einem eigenen Fenster als Tabelle, die sich bearbeiten und als Systemdatei\n"
        "(*.KVX) speichern l\u00e4sst.\n"
        "\n"
        "Jede angegebene DATEI wird in einem eigenen Systemfenster ge\u00f6ffnet, wie mit\n"
        "\u201eProjekt \u2192 \u00d6ffnen...\u201c; eine Datei, die sich nicht lesen l\u00e4sst, "
        "meldet das\n"
        "Programm wie dort.\n"
        "\n"
        "Optionen:\n"
        "  --help     Zeigt diese Hilfe.\n"
        "  --version  Zeigt die Version.\n"
        "  --         Alles Weitere sind Dateinamen, auch wenn sie mit \u201e-\u201c beginnen.\n"
        "\n"
        "Dazu gelten die Optionen von Qt, etwa -platform NAME und -style NAME.\n"
        "Das Programm braucht eine grafische Oberfl\u00e4che; ohne Bildschirm l\u00e4uft es\n"
        "unter xvfb-run.\n"
        "\n"
        "R\u00fcckgabewert: 0, wenn das Hauptfenster geschlossen wurde, 2 bei einem\n"
        "ung\u00fcltigen Aufruf.\n");
}

std::optional<int> AnswerWithoutWindow(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Qt's options are still there and look unknown; only the questions
    // count here, the rest is for RunProgram.
    const CommandLine line = ParseCommandLine(arguments);
    if (line.help)
        return PrintAnswer(HelpText());
    if (line.version)
        return PrintAnswer(QStringLiteral("kelvoran-creator " KELVORAN_VERSION "\n"));
    return std::nullopt;
}

void UseGermanSystemLocale() {
    // The C library takes the user's locale now: when Qt sets it again from
    // the environment changed below and de_DE is not installed, that call
    // fails and leaves this one (X11 titles depend on its character set).
    std::setlocale(LC_ALL, "");
    // LC_ALL would override the categories set here; its value goes on for
    // the others.
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        qputenv("LANG", all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_NUMERIC", "de_DE.UTF-8");
    qputenv("LC_TIME", "de_DE.UTF-8");
}

void SetUpApplication(QApplication& application) {
    // Qt sets the C library's locale from the environment; number parsing and
    // printing in C and C++ code must not turn to decimal commas.
    std::setlocale(LC_NUMERIC, "C");

    QApplication::setApplicationName(QStringLiteral("Kelvoran Creator"));
    // On Wayland the desktop finds the entry, and with it the icon, by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.kelvoran.creator"));

    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    auto* translator = new QTranslator(&application);
    if (translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;

    SwitchOffButtonPictures();
}

int RunProgram(QApplication& application, const QStringList& arguments) {
    const CommandLine line = ParseCommandLine(arguments);
    if (!line.unknownOption.isEmpty()) {
        const QByteArray message =
            QStringLiteral("kelvoran-creator: Unbekannte Option \u201e%1\u201c.\n"
                           "Hilfe: kelvoran-creator --help\n")
                .arg(line.unknownOption)
                .toUtf8();
        std::fputs(message.constData(), stderr);
        return ExitBadArguments;
    }
    QtDialogs dialogs;
    TMDIHost host(dialogs);
    dialogs.SetParent(&host);
    TAboutBox aboutBox;
    // The program ends when the main window closes, open about box or not.
    aboutBox.setAttribute(Qt::WA_QuitOnClose, false);
    host.SetAboutBox(&aboutBox);
    host.showMaximized();
    // After the main window is shown, so that the windows open inside it and
    // a failure is shown over it. The path is made absolute, as the open
    // dialog gives it: a later Save must not depend on the folder the program
    // was started in.
    for (const QString& file : line.files)
        host.OpenSystemFile(QDir::current().absoluteFilePath(file));
    application.exec();
    return ExitOk;
}

} // namespace kelvoran
