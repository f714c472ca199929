#include "application.h"

#include "about_box.h"
#include "button_style.h"
#include "mdi_host.h"
#include "qt_dialogs.h"
#include "single_instance.h"
#include "tools/command_line.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Qt's own options, which QApplication takes out of the arguments; those
// marked take the next argument as their value.
struct QtOption {
    const char* name;
    bool takesValue;
};

constexpr QtOption QtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"style", true},
    {"stylesheet", true},
    {"session", true},
    {"display", true},
    {"name", true},
    {"reverse", false},
    {"widgetcount", false},
    {"testability", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
    {"qmljsdebugger", false},
};

// The arguments without Qt's own options, as QApplication would leave them.
QStringList WithoutQtOptions(const QStringList& arguments) {
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--") {
            rest += arguments.mid(i);
            break;
        }
        QString name = argument;
        if (name.startsWith(u"--"))
            name.remove(0, 1);
        const qsizetype eq = name.indexOf(u'=');
        bool known = false;
        bool takesValue = false;
        for (const QtOption& option : QtOptions) {
            const QString dashed = u'-' + QString::fromLatin1(option.name);
            if (name == dashed || (eq > 0 && name.left(eq) == dashed)) {
                known = true;
                takesValue = option.takesValue && eq < 0;
            }
        }
        if (!known)
            rest.append(argument);
        else if (takesValue)
            ++i;
    }
    return rest;
}

// What Qt says while the QApplication starts, held back until it is clear
// that it starts: a failed start ends with our message instead of Qt's.
struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

struct StartWatch {
    QStringList arguments;
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
};

StartWatch* startWatch = nullptr;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        auto copy = [](const char* s) { return s ? std::string(s) : std::string(); };
        startWatch->held.push_back({type, copy(context.file), context.line, copy(context.function),
                                    copy(context.category), text});
        return;
    }
    // Qt found no platform to show windows on (no display, or one that does
    // not answer) and would abort now: a call that is wrong anyway says so
    // first.
    const CommandLine line = ParseCommandLine(WithoutQtOptions(startWatch->arguments));
    int code = ExitFailed;
    if (!line.unknownOption.isEmpty()) {
        code = RefuseCall(Program,
                          QStringLiteral("Unbekannte Option %1.").arg(Quoted(line.unknownOption)));
    } else if (text.contains(u"platform plugin")) {
        PrintError(QStringLiteral(
            "kelvoran-creator: Keine grafische Oberfl\u00e4che erreichbar: Das Programm braucht "
            "einen Bildschirm (DISPLAY oder WAYLAND_DISPLAY). Ohne Bildschirm l\u00e4uft es "
            "unter xvfb-run."));
    } else {
        // Not the display: what Qt says is all there is to go by.
        PrintError(QStringLiteral("kelvoran-creator: Qt lie\u00df sich nicht starten: ") + text);
    }
    std::fflush(stderr);
    std::_Exit(code);
}

} // namespace

std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv) {
    StartWatch watch;
    for (int i = 1; i < argc; ++i)
        watch.arguments.append(QString::fromLocal8Bit(argv[i]));
    startWatch = &watch;
    watch.previous = qInstallMessageHandler(HoldStartMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(watch.previous);
    startWatch = nullptr;
    for (const HeldMessage& m : watch.held) {
        const QMessageLogContext context(m.file.empty() ? nullptr : m.file.c_str(), m.line,
                                         m.function.empty() ? nullptr : m.function.c_str(),
                                         m.category.empty() ? nullptr : m.category.c_str());
        if (watch.previous)
            watch.previous(m.type, context, m.text);
    }
    return application;
}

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
               "\u201eProjekt \u2192 \u00d6ffnen...\u201c, eine Sektordatei (*.KVS) in einem "
               "Sektorfenster;\n"
               "eine Datei, die sich nicht lesen l\u00e4sst, meldet das Programm wie dort.\n"
               "\n") +
           CreatorCommandLine().OptionsHelp() +
           QStringLiteral(
               "\n"
               "Dazu gelten die Optionen von Qt, etwa -platform NAME und -style NAME.\n"
               "Das Programm braucht eine grafische Oberfl\u00e4che; ohne Bildschirm l\u00e4uft "
               "es\n"
               "unter xvfb-run.\n"
               "\n"
               "L\u00e4uft das Programm schon, \u00f6ffnet ein weiterer Aufruf die DATEIEN "
               "dort und\n"
               "endet.\n"
               "\n"
               "R\u00fcckgabewert: 0, wenn das Hauptfenster geschlossen wurde oder das "
               "laufende\n"
               "Programm die Dateien \u00fcbernommen hat, 1 ohne Bildschirm, 2 bei einem\n"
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
    // As the open dialog gives it: a later Save must not depend on the folder
    // the program was started in, nor the running program, which takes the
    // files of a later start, on that start's folder.
    QStringList files;
    for (const QString& file : line.files)
        files.append(QDir::current().absoluteFilePath(file));
    ProgramInstance instance(InstanceServerPath());
    if (instance.Begin(files) == ProgramInstance::Start::HandedOver)
        return ExitOk;
    QtDialogs dialogs;
    TMDIHost host(dialogs);
    dialogs.SetParent(&host);
    TAboutBox aboutBox;
    // The program ends when the main window closes, open about box or not.
    aboutBox.setAttribute(Qt::WA_QuitOnClose, false);
    host.SetAboutBox(&aboutBox);
    host.showMaximized();
    // After the main window is shown, so that the windows open inside it and
    // a failure is shown over it.
    for (const QString& file : files)
        host.OpenSystemFile(file);
    // A later start's files open as Open opens them; the main window comes
    // to the front even when it named none.
    QObject::connect(&instance, &ProgramInstance::FilesArrived, &host,
                     [&host](const QStringList& arrived) {
                         for (const QString& file : arrived)
                             host.OpenSystemFile(file);
                         if (host.isMinimized())
                             host.setWindowState(host.windowState() & ~Qt::WindowMinimized);
                         host.raise();
                         host.activateWindow();
                     });
    application.exec();
    return ExitOk;
}

} // namespace kelvoran
