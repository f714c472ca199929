#include "application.h"

#include "about_box.h"
#include "button_style.h"
#include "mdi_host.h"
#include "qt_dialogs.h"
#include "tools/command_line.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <string_view>

namespace kelvoran {

namespace {

constexpr std::string_view Program = "kelvoran-creator";

// Our options; Qt's own come on top. Any number of files, and giving an
// option twice does no harm.
ToolCommandLine CreatorCommandLine() {
    return ToolCommandLine(
        {QCommandLineOption(QStringLiteral("help"), QStringLiteral("Zeigt diese Hilfe.")),
         QCommandLineOption(QStringLiteral("version"), QStringLiteral("Zeigt die Version."))},
        {.maxNames = -1, .repeats = Repeats::OfFlags});
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    ToolCommandLine parsed = CreatorCommandLine();
    const std::optional<RefusedArgument> refused = parsed.ReadAccepted(arguments);
    CommandLine line;
    line.help = parsed.IsSet(QStringLiteral("help"));
    line.version = parsed.IsSet(QStringLiteral("version"));
    // An option with a value, "--help=1", is none of ours either.
    if (refused)
        line.unknownOption = refused->argument;
    line.files = parsed.Names();
    return line;
}

QString HelpText() {
    return QStringLiteral(
               "Aufruf: kelvoran-creator [--help | --version] [--] [DATEI...]\n"
               "\n"
               "W\u00fcrfelt Sternsysteme nach den Tabellen von Kelvoran aus und zeigt jedes "
               "in\n"
               "einem eigenen Fenster als Tabelle, die sich bearbeiten und als Systemdatei\n"
               "(*.KVX) speichern l\u00e4sst.\n"
               "\n"
               "Jede angegebene DATEI wird in einem eigenen Systemfenster ge\u00f6ffnet, wie "
               "mit\n"
               "\u201eProjekt \u2192 \u00d6ffnen...\u201c; eine Datei, die sich nicht lesen "
               "l\u00e4sst, meldet das\n"
               "Programm wie dort.\n"
               "\n") +
           CreatorCommandLine().OptionsHelp() +
           QStringLiteral(
               "\n"
               "Dazu gelten die Optionen von Qt, etwa -platform NAME und -style NAME.\n"
               "Das Programm braucht eine grafische Oberfl\u00e4che; ohne Bildschirm l\u00e4uft "
               "es\n"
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
    if (!line.help && !line.version)
        return std::nullopt;
    return RunTool(Program, [&] {
        WriteAnswer(line.help ? HelpText()
                              : QStringLiteral("kelvoran-creator " KELVORAN_VERSION "\n"));
        return ExitOk;
    });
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
    if (!line.unknownOption.isEmpty())
        return RefuseCall(Program,
                          QStringLiteral("Unbekannte Option %1.").arg(Quoted(line.unknownOption)));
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
