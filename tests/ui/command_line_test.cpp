// The program's command line: the files it names open as Open opens them,
// and --help and --version answer without a display.
#include "ui_fixture.h"

#include "ui/application.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <ostream>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

struct ParseCase {
    const char* name;
    QStringList arguments;
    bool help;
    bool version;
    QString unknownOption;
    QStringList files;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, SortsOptionsFromFiles) {
    const ParseCase& c = GetParam();
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.unknownOption, c.unknownOption);
    EXPECT_EQ(line.files, c.files);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    ::testing::Values(ParseCase{"Nothing", {}, false, false, {}, {}},
                      ParseCase{"FilesInOrder",
                                {u"B.KVX"_qs, u"a.kvx"_qs},
                                false,
                                false,
                                {},
                                {u"B.KVX"_qs, u"a.kvx"_qs}},
                      ParseCase{"Help", {u"--help"_qs}, true, false, {}, {}},
                      ParseCase{"Version", {u"--version"_qs}, false, true, {}, {}},
                      // After "--" everything is a name, even the options' own words.
                      ParseCase{"AfterDoubleDash",
                                {u"--"_qs, u"--help"_qs, u"-x.KVX"_qs, u"--"_qs},
                                false,
                                false,
                                {},
                                {u"--help"_qs, u"-x.KVX"_qs, u"--"_qs}},
                      ParseCase{"LoneDashIsAName", {u"-"_qs}, false, false, {}, {u"-"_qs}},
                      // The first unknown one is named; files around it are still sorted out.
                      ParseCase{"UnknownOptions",
                                {u"A.KVX"_qs, u"--bogus"_qs, u"-y"_qs},
                                false,
                                false,
                                u"--bogus"_qs,
                                {u"A.KVX"_qs}},
                      // No values on our options: a value makes it another option.
                      ParseCase{
                          "HelpWithAValue", {u"--help=1"_qs}, false, false, u"--help=1"_qs, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What a host shows after opening a file: every window, every message, the
// active window's file and cells.
struct Outcome {
    QStringList captions;
    QStringList messages;
    int tableCount = 0;
    bool saveEnabled = false;
    QString fileName;
    std::vector<std::string> cells;
    bool modified = false;

    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
    *out << "captions " << o.captions.join(u'|').toStdString() << ", messages "
         << o.messages.join(u'|').toStdString() << ", " << o.tableCount << " windows, file "
         << o.fileName.toStdString() << ", " << o.cells.size() << " cells";
}

struct OpenCase {
    const char* name;
    const char* fileName;
    QByteArray bytes; // written unless the case is a missing file
    bool exists;
    int answers; // "Fehler" dialogs the opening shows
};

void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.name;
}

class OpenSystemFileTest : public ::testing::TestWithParam<OpenCase> {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // One fresh main window with a system window of its own already open,
    // then the file opened by `open`.
    Outcome OpenWith(const std::function<void(TMDIHost&, ScriptedDialogs&, const QString&)>& open) {
        const OpenCase& c = GetParam();
        const QString path = folder.filePath(QString::fromLatin1(c.fileName));
        if (c.exists) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        ScriptedDialogs dialogs;
        for (int i = 0; i < c.answers; ++i)
            dialogs.answers.push_back(Answer::Ok);
        Outcome outcome;
        {
            TMDIHost host(dialogs);
            host.resize(800, 600);
            host.show();
            host.New->trigger();
            open(host, dialogs, path);
            FlushDeferredDeletes();
            for (TTable* table : host.Tables())
                outcome.captions.append(table->Caption());
            outcome.tableCount = host.TableCount();
            outcome.saveEnabled = host.ButtonSave->isEnabled();
            if (TTable* table = host.ActiveTable()) {
                outcome.fileName = table->FileName();
                outcome.modified = table->Modified();
                const SystemSheet& sheet = table->Sheet();
                for (int row = 0; row < sheet.RowCount(); ++row)
                    for (int column = 0; column < ColumnCount; ++column)
                        outcome.cells.emplace_back(sheet.CellText(column, row));
            }
        }
        FlushDeferredDeletes();
        EXPECT_TRUE(dialogs.AllUsed()) << "dialog answers left over";
        outcome.messages = dialogs.Texts();
        return outcome;
    }

    QTemporaryDir folder;
};

// The command line and Open end alike for every kind of file, failures
// included.
TEST_P(OpenSystemFileTest, DoesWhatOpenDoes) {
    const Outcome byOpen =
        OpenWith([](TMDIHost& host, ScriptedDialogs& dialogs, const QString& path) {
            dialogs.openPaths = {path};
            host.Open->trigger();
        });
    const Outcome byPath = OpenWith(
        [](TMDIHost& host, ScriptedDialogs&, const QString& path) { host.OpenSystemFile(path); });
    EXPECT_EQ(byPath, byOpen);
    EXPECT_EQ(byOpen.messages.size(), GetParam().answers);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenSystemFileTest,
    ::testing::Values(OpenCase{"SystemFile", "ALPHA.KVX",
                               HeaderLine() + "1;L;;Planet-1;Planet;5\r\n2;;;Gas-1;gG\r\n", true,
                               0},
                      OpenCase{"Rejected", "BAD.KVX", "bahn;x\r\n", true, 1},
                      OpenCase{"Missing", "FEHLT.KVX", {}, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The program as a file manager starts it: each file in a window of its own,
// in the order given, named like Open names them; a relative name is taken
// from the folder the program starts in.
TEST(ProgramStartWithFiles, OpensEachFileInAWindowOfItsOwn) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QList<std::pair<QString, QByteArray>> files = {
        {u"ALPHA.KVX"_qs, HeaderLine() + "1;L;;Planet-1;Planet;5\r\n"},
        {u"beta.kvx"_qs, HeaderLine() + "1;;;Gas-1;gG\r\n2;;;Gas-2;mG\r\n"},
    };
    for (const auto& [name, bytes] : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const QString alpha = QDir::current().absoluteFilePath(u"ALPHA.KVX"_qs);

    bool looked = false;
    QTimer::singleShot(0, [&] {
        looked = true;
        TMDIHost* host = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<TMDIHost*>(widget))
                host = h;
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(host->isVisible());
        const QList<TTable*> tables = host->Tables();
        ASSERT_EQ(tables.size(), 2);
        EXPECT_EQ(tables[0]->Caption(), u"ALPHA.KVX"_qs);
        EXPECT_EQ(tables[1]->Caption(), u"beta.kvx"_qs);
        EXPECT_EQ(tables[0]->FileName(), alpha);
        EXPECT_EQ(tables[1]->FileName(), folder.filePath(u"beta.kvx"_qs));
        EXPECT_EQ(tables[0]->Sheet().CellText(colName, 1), "Planet-1");
        EXPECT_EQ(tables[1]->Sheet().CellText(colName, 2), "Gas-2");
        EXPECT_EQ(host->ActiveTable(), tables[1]);
        EXPECT_TRUE(host->ButtonAuto->isEnabled());
        host->Quit->trigger();
    });
    const int exitCode = RunProgram(*qApp, {u"ALPHA.KVX"_qs, folder.filePath(u"beta.kvx"_qs)});
    QDir::setCurrent(started);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(looked);
}

TEST(ProgramStartWithFiles, RefusesAnUnknownOptionBeforeAnyWindow) {
    // Ends the program should it run after all; it must not get the chance.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TMDIHost*>(widget))
                widget->close();
    });
    guard.start(0);
    EXPECT_EQ(RunProgram(*qApp, {u"ALPHA.KVX"_qs, u"--bogus"_qs}), 2);
    EXPECT_TRUE(guard.isActive()) << "the program ran its event loop";
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TMDIHost*>(widget), nullptr);
}

struct RunCase {
    const char* name;
    QStringList arguments;
    bool display;     // offscreen, or no platform and no display at all
    QString stdoutTo; // a file instead of the pipe
    int exitCode;
    QString out;           // the whole of standard output
    QString errPart;       // a part of standard error; nothing means empty
    bool errWhole = false; // errPart is all of standard error
};

void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgramBinary : public ::testing::TestWithParam<RunCase> {};

// The built program itself, as a shell starts it.
TEST_P(ProgramBinary, AnswersOnItsStreams) {
    const RunCase& c = GetParam();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    if (c.display)
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    if (!c.stdoutTo.isEmpty())
        program.setStandardOutputFile(c.stdoutTo);
    program.start(QStringLiteral(KELVORAN_CREATOR), c.arguments);
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.exitCode);
    EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()), c.out);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    if (c.errPart.isEmpty() || c.errWhole)
        EXPECT_EQ(err, c.errPart);
    else
        EXPECT_TRUE(err.contains(c.errPart)) << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ProgramBinary,
    ::testing::Values(
        RunCase{"HelpWithoutDisplay", {u"--help"_qs}, false, {}, 0, HelpText(), {}},
        RunCase{"VersionWithoutDisplay",
                {u"--version"_qs},
                false,
                {},
                0,
                QStringLiteral("kelvoran-creator " KELVORAN_VERSION "\n"),
                {}},
        // Qt's own options go to Qt, ours still answer.
        RunCase{"HelpAfterQtOptions",
                {u"-platform"_qs, u"offscreen"_qs, u"--help"_qs},
                false,
                {},
                0,
                HelpText(),
                {}},
        RunCase{"HelpIntoAFullDisk",
                {u"--help"_qs},
                false,
                u"/dev/full"_qs,
                1,
                {},
                u"Die Standardausgabe konnte nicht geschrieben werden"_qs},
        RunCase{"UnknownOption",
                {u"-platform"_qs, u"offscreen"_qs, u"--bogus"_qs, u"ALPHA.KVX"_qs},
                true,
                {},
                2,
                {},
                QStringLiteral("kelvoran-creator: Unbekannte Option \u201e--bogus\u201c.\n"
                               "Hilfe: kelvoran-creator --help\n")},
        // Without a display Qt would abort with its own English advice. Only
        // our message shows, and a bad call is still a bad call.
        RunCase{"FileWithoutDisplay",
                {u"ALPHA.KVX"_qs},
                false,
                {},
                1,
                {},
                QStringLiteral("kelvoran-creator: Keine grafische Oberfl\u00e4che erreichbar: Das "
                               "Programm braucht einen Bildschirm (DISPLAY oder WAYLAND_DISPLAY). "
                               "Ohne Bildschirm l\u00e4uft es unter xvfb-run.\n"),
                true},
        RunCase{"UnknownOptionWithoutDisplay",
                {u"-style"_qs, u"fusion"_qs, u"--bogus"_qs, u"ALPHA.KVX"_qs},
                false,
                {},
                2,
                {},
                QStringLiteral("kelvoran-creator: Unbekannte Option \u201e--bogus\u201c.\n"
                               "Hilfe: kelvoran-creator --help\n"),
                true},
        // A display that does not answer is no display either.
        RunCase{"DisplayThatDoesNotAnswer",
                {u"-display"_qs, u":97"_qs, u"-platform"_qs, u"xcb"_qs, u"ALPHA.KVX"_qs},
                false,
                {},
                1,
                {},
                u"Keine grafische Oberfl\u00e4che erreichbar"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvoran
