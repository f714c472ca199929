// The built kelvoran-export, run as a program without a display.
#include "generator/sector.h"
#include "storage/sector_file.h"
#include "storage/system_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/golden.h"
#include <QByteArray>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct RunOptions {
    std::optional<rlim_t> fileSizeLimit; // bytes, with SIGXFSZ ignored
    // Bytes of address space; the program is ended after a minute, so that
    // one that hangs fails instead.
    std::optional<rlim_t> addressSpaceLimit;
    std::string folder; // to run in, instead of the test's
    std::string input;  // a file for standard input
    // Standard input as a pipe that never ends: these bytes, then lines of
    // "x" for as long as the program reads. The program is ended after a
    // minute, so that one that reads it all fails instead of hanging.
    std::optional<std::string> endlessInput;
    // Variables set in the environment, or taken out of it (no value).
    std::map<std::string, std::optional<std::string>> environment;
};

// Runs the built exporter with no display at all: neither X11 nor Wayland
// nor a Qt platform in its environment.
Result Export(const std::vector<std::string>& args, const RunOptions& options = {}) {
    static QTemporaryDir captures;
    static int runs = 0;
    const std::string base = captures.path().toStdString() + "/run" + std::to_string(++runs);
    std::vector<std::string> argv = {KELVORAN_EXPORT};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
            !options.environment.contains(name))
            env.push_back(entry);
    }
    for (const auto& [name, value] : options.environment)
        if (value)
            env.push_back(name + '=' + *value);
    int pipeEnds[2] = {-1, -1};
    pid_t writer = -1;
    if (options.endlessInput) {
        if (pipe(pipeEnds) != 0)
            return {};
        writer = fork();
        if (writer == 0) {
            close(pipeEnds[0]);
            std::signal(SIGPIPE, SIG_IGN);
            std::string block = *options.endlessInput;
            for (;;) {
                if (write(pipeEnds[1], block.data(), block.size()) < 0)
                    _exit(0);
                block = std::string(1 << 15, 'x') + "\r\n";
            }
        }
    }
    const pid_t child = fork();
    if (child == 0) {
        if (options.endlessInput) {
            if (dup2(pipeEnds[0], 0) < 0)
                _exit(126);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            alarm(60);
        }
        const int out = open((base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        if (!options.input.empty()) {
            const int in = open(options.input.c_str(), O_RDONLY);
            if (in < 0 || dup2(in, 0) < 0)
                _exit(126);
        }
        if (options.addressSpaceLimit) {
            const rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
            setrlimit(RLIMIT_AS, &limit);
            alarm(60);
        }
        if (options.fileSizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (!options.folder.empty() && chdir(options.folder.c_str()) != 0)
            _exit(126);
        std::vector<char*> rawArgs;
        for (auto& a : argv)
            rawArgs.push_back(a.data());
        rawArgs.push_back(nullptr);
        std::vector<char*> rawEnv;
        for (auto& e : env)
            rawEnv.push_back(e.data());
        rawEnv.push_back(nullptr);
        execve(rawArgs[0], rawArgs.data(), rawEnv.data());
        _exit(127);
    }
    if (options.endlessInput) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (writer > 0) {
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
    }
    Result result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto read = [](const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    result.out = read(base + ".out");
    result.err = read(base + ".err");
    return result;
}

using kelvoran::testing::ReadBytes;
using kelvoran::testing::WriteBytes;

std::string Std(const QString& text) {
    return text.toStdString();
}

// A system of every kind of row, one name with an umlaut (Windows-1252).
const QByteArray SystemFile = QByteArrayLiteral(
    "Bahn;Lebenszone;Begleiter;Name;Typ;Gr\xF6\xDF"
    "e;Atmosph\xE4re;Hydrografik;Klimatyp;Bev\xF6lkerungsgrad;Siedlungstyp;Justizgrad;"
    "Kriminalit\xE4t;Service;Verf\xFCgbarkeit;Datenraster\r\n"
    "Z;;;Sonne-1;Sonne;Ha E\r\n"
    "2;L;;Planet-1;Planet;5;standard;40%;5;6;Hom;4;5;6;7;Ja\r\n"
    ";;10;Begleiter-1;Mond;2;keine;0%\r\n"
    "3;L\r\n"
    "4;L;;Asteroiden-1;Asteroiden\r\n"
    ";;;Raumstation-1;RS;;;;;2;Min;3;4;5;6;Ja\r\n"
    "5;-\r\n"
    "6;;;Sonne-2;Sonne;Ha G\r\n"
    "7;-\r\n"
    "8;;;Gasriese-1;Gasriese;gG\r\n"
    ";;180;Begleiter-2;Ring\r\n"
    ";;;\xDC"
    "bergang;RS;;;;;1;For;1;2;3;4;Ja\r\n"
    ";;400;Begleiter-3;Mond;6;keine;0%\r\n");

const QStringList BodyNames = {QStringLiteral("Sonne-1"),       QStringLiteral("Planet-1"),
                               QStringLiteral("Begleiter-1"),   QStringLiteral("Asteroiden-1"),
                               QStringLiteral("Raumstation-1"), QStringLiteral("Sonne-2"),
                               QStringLiteral("Gasriese-1"),    QStringLiteral("Begleiter-2"),
                               QStringLiteral("Übergang"),      QStringLiteral("Begleiter-3")};

struct Svg {
    QString width;
    QString height;
    QString viewBox;
    QString title;
    std::map<QString, int> texts; // how often each text stands in the picture
};

Svg ParseSvg(const QByteArray& bytes) {
    Svg svg;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"svg") {
            svg.viewBox = xml.attributes().value(QStringLiteral("viewBox")).toString();
        } else if (xml.name() == u"title") {
            svg.title = xml.readElementText();
        } else if (xml.name() == u"text") {
            ++svg.texts[xml.readElementText().trimmed()];
        }
    }
    EXPECT_FALSE(xml.hasError()) << Std(xml.errorString());
    return svg;
}

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const QByteArray& png) {
    if (png.size() < 24 || !png.startsWith("\x89PNG\r\n\x1a\n"))
        return {0, 0};
    const auto at = [&](int i) {
        return static_cast<int>(static_cast<unsigned char>(png[i])) << 24 |
               static_cast<int>(static_cast<unsigned char>(png[i + 1])) << 16 |
               static_cast<int>(static_cast<unsigned char>(png[i + 2])) << 8 |
               static_cast<int>(static_cast<unsigned char>(png[i + 3]));
    };
    return {at(16), at(20)};
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        WriteBytes(system, SystemFile);
    }
    std::string Path(const char* name) const {
        return Std(folder.filePath(QString::fromUtf8(name)));
    }

    QTemporaryDir folder;
    const QString system = folder.filePath(QStringLiteral("GAMMA.KVX"));
};

TEST_F(ExportTest, SvgHasOneLabelPerBody) {
    const Result r = Export({Std(system), Path("karte.svg")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const Svg svg = ParseSvg(ReadBytes(folder.filePath(QStringLiteral("karte.svg"))));
    for (const QString& name : BodyNames) {
        const auto found = svg.texts.find(name);
        EXPECT_EQ(found == svg.texts.end() ? 0 : found->second, 1) << Std(name);
    }
    EXPECT_EQ(svg.texts.count(QStringLiteral("Lebenszone")), 1U);
    EXPECT_EQ(svg.texts.count(QStringLiteral("Hom")), 1U) << "the populated planet's settlement";
    EXPECT_EQ(svg.title, QStringLiteral("GAMMA.KVX"));
    EXPECT_TRUE(svg.viewBox.startsWith(u"0 0 ")) << Std(svg.viewBox);
}

TEST_F(ExportTest, PngIsTwiceTheSvgsSizeAndTheExtensionsCaseDoesNotMatter) {
    ASSERT_EQ(Export({Std(system), Path("karte.svg")}).exitCode, 0);
    const Result r = Export({Std(system), Path("KARTE.PNG")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QStringList box =
        ParseSvg(ReadBytes(folder.filePath(QStringLiteral("karte.svg")))).viewBox.split(u' ');
    ASSERT_EQ(box.size(), 4);
    const auto [width, height] = PngSize(ReadBytes(folder.filePath(QStringLiteral("KARTE.PNG"))));
    EXPECT_EQ(width, 2 * box[2].toInt());
    EXPECT_EQ(height, 2 * box[3].toInt());
}

// Texts that are markup in XML, or that XML cannot hold at all, in the file
// name and in the cells: the SVG parses and shows each as it is written,
// less the control characters, which no picture shows.
TEST_F(ExportTest, SvgOfHostileTextsParsesAndShowsThem) {
    const QString hostile = folder.filePath(QStringLiteral("Alpha & Beta <1>\x01.KVX"));
    WriteBytes(hostile, SystemFile.left(SystemFile.indexOf('\n') + 1) +
                            QByteArrayLiteral("Z;;;A & B;Sonne;Ha G\r\n"
                                              "1;L;;<b>fett</b>;Planet;3\r\n"
                                              "2;;;]]>;Planet;3\r\n"
                                              "3;;;\"q\" 's' &amp;Planet;3\r\n"
                                              "4;;;Pla\x01net\x1f-2\x7f;Planet;3\r\n"));
    const Result r = Export({Std(hostile), Path("karte.svg")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QByteArray bytes = ReadBytes(folder.filePath(QStringLiteral("karte.svg")));
    const Svg svg = ParseSvg(bytes);
    EXPECT_EQ(svg.title, QStringLiteral("Alpha & Beta <1>.KVX"));
    for (const QString& text :
         {QStringLiteral("A & B"), QStringLiteral("<b>fett</b>"), QStringLiteral("]]>"),
          QStringLiteral("\"q\" 's' &amp"), QStringLiteral("Planet-2\x7f")})
        EXPECT_EQ(svg.texts.count(text), 1U) << Std(text);
    EXPECT_FALSE(bytes.contains('\x01') || bytes.contains('\x1f'));
    EXPECT_EQ(Export({Std(hostile), Path("karte.png")}).exitCode, 0);
}

// A write that fails leaves the old picture and no stray file.
TEST_F(ExportTest, AFailedWriteKeepsTheOldFile) {
    const QString old = folder.filePath(QStringLiteral("alt.png"));
    WriteBytes(old, QByteArrayLiteral("altes Bild"));
    RunOptions small;
    small.fileSizeLimit = 4096;
    const Result r = Export({Std(system), Std(old)}, small);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("kelvoran-export: Die Datei"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("konnte nicht geschrieben werden"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(old), QByteArrayLiteral("altes Bild"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("GAMMA.KVX"), QStringLiteral("alt.png")}));
}

// Under su, cron or CI the session's runtime folder is missing or not the
// user's own: Qt warns about it in English. The tool says nothing but its own
// messages, on success nothing at all.
TEST_F(ExportTest, SaysNothingOfAMissingOrForeignRuntimeFolder) {
    const QString open = folder.filePath(QStringLiteral("offen"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup |
                                                QFile::ReadOther | QFile::ExeOther));
    const struct {
        const char* name;
        std::optional<std::string> runtimeFolder;
    } folders[] = {
        {"unset", std::nullopt},
        {"readable by all", Std(open)},
        {"missing", Path("fehlt/laufzeit")},
    };
    for (const auto& runtime : folders) {
        RunOptions options;
        options.environment["XDG_RUNTIME_DIR"] = runtime.runtimeFolder;
        for (const char* name : {"karte.png", "karte.pdf", "karte.svg"}) {
            SCOPED_TRACE(std::string(runtime.name) + ", " + name);
            const Result r = Export({Std(system), Path(name)}, options);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, "");
            const QByteArray bytes = ReadBytes(folder.filePath(QString::fromUtf8(name)));
            EXPECT_FALSE(bytes.isEmpty());
            if (QByteArrayView(name).endsWith(".svg"))
                ParseSvg(bytes); // which expects it to parse
        }
        // A failure still says what went wrong, and only that.
        SCOPED_TRACE(runtime.name);
        const Result r = Export({Std(system), Path("fehlt/karte.png")}, options);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.rfind("kelvoran-export: Die Datei", 0), 0U) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

struct Call {
    const char* name;
    std::vector<std::string> args; // "@" stands for the scratch folder, "SYS" for the system
    int exitCode;
    const char* message; // part of standard error
};

void PrintTo(const Call& c, std::ostream* os) {
    *os << c.name;
}

// The call's arguments: "@/" begins a path in `folder`, and a name of
// `files` ("SYS") stands for its path.
std::vector<std::string> CallArguments(const Call& call, const QString& folder,
                                       const std::map<std::string, QString>& files) {
    std::vector<std::string> args;
    for (const std::string& a : call.args)
        args.push_back(files.contains(a)       ? Std(files.at(a))
                       : a.rfind("@/", 0) == 0 ? Std(folder) + a.substr(1)
                                               : a);
    return args;
}

// The call ran and was refused as it should be: its exit code and message,
// where help is for a bad call only, nothing on standard output, and no
// file in the folder but `there`.
void ExpectRefused(const Result& r, const Call& call, const QString& folder,
                   const QStringList& there) {
    EXPECT_EQ(r.exitCode, call.exitCode) << r.err;
    EXPECT_NE(r.err.find(call.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Hilfe: kelvoran-export --help") != std::string::npos, call.exitCode == 2)
        << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), there) << "nothing written";
}

class ExportCall : public ExportTest, public ::testing::WithParamInterface<Call> {};

TEST_P(ExportCall, ExitsWithItsCodeAndAGermanMessage) {
    WriteBytes(folder.filePath(QStringLiteral("LEER.KVX")),
               QByteArrayLiteral("Keine Systemdatei\r\n"));
    WriteBytes(folder.filePath(QStringLiteral("LEER.json")), QByteArrayLiteral("{\"a\": 1}"));
    const Result r = Export(CallArguments(GetParam(), folder.path(), {{"SYS", system}}));
    ExpectRefused(
        r, GetParam(), folder.path(),
        {QStringLiteral("GAMMA.KVX"), QStringLiteral("LEER.KVX"), QStringLiteral("LEER.json")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportCall,
    ::testing::Values(
        Call{"NoArguments", {}, 2, "Es fehlen die Systemdatei und die Ausgabedatei."},
        Call{"NoOutput", {"SYS"}, 2, "Es fehlt die Ausgabedatei."},
        Call{"ThreeNames", {"SYS", "@/a.svg", "@/b.svg"}, 2, "Unerwartetes Argument"},
        Call{"UnknownOption",
             {"--farbe=rot", "SYS", "@/a.svg"},
             2,
             "Unbekannte Option \xE2\x80\x9E--farbe=rot\xE2\x80\x9C."},
        Call{
            "UnknownExtension",
            {"SYS", "@/karte.jpg"},
            2,
            "nennt keine bekannte Form; bekannt sind .pdf, .svg, .png, .json, .csv, .md und .kvx."},
        Call{"UnknownFormat", {"--format", "docx", "SYS", "@/a.docx"}, 2, "keine bekannte Form"},
        Call{"StandardOutputWithoutFormat", {"SYS", "-"}, 2, "nennt --format die Form"},
        Call{"PictureOntoStandardOutput",
             {"--format", "png", "SYS", "-"},
             2,
             "PNG-Bild oder PDF geht nicht auf die Standardausgabe"},
        Call{"NotOurJson",
             {"@/LEER.json", "@/a.KVX"},
             1,
             "keine g\xC3\xBCltige Kelvoran-JSON-Datei"},
        Call{"NoExtension", {"SYS", "@/karte"}, 2, "nennt keine bekannte Form"},
        Call{"MissingSystem",
             {"@/FEHLT.KVX", "@/a.svg"},
             1,
             "konnte nicht ge\xC3\xB6"
             "ffnet werden"},
        Call{"NotASystemFile",
             {"@/LEER.KVX", "@/a.svg"},
             1,
             "LEER.KVX: Dateiformat ung\xC3\xBCltig!"},
        Call{"MissingFolder", {"SYS", "@/fehlt/a.svg"}, 1, "konnte nicht geschrieben werden"},
        // Options are named with two dashes only, take no value they do not
        // name, and --format takes exactly one.
        Call{"SingleDashWord",
             {"-format", "png", "SYS", "@/a.png"},
             2,
             "Unbekannte Option \xE2\x80\x9E-format\xE2\x80\x9C."},
        Call{"ValueForHelp",
             {"--help=ja"},
             2,
             "Unbekannte Option \xE2\x80\x9E--help=ja\xE2\x80\x9C."},
        Call{"FormatWithoutValue",
             {"SYS", "@/a.svg", "--format"},
             2,
             "Die Option --format braucht einen Wert."},
        Call{"FormatTwice",
             {"--format=svg", "--format", "png", "SYS", "@/a.svg"},
             2,
             "Die Option --format ist mehrfach angegeben."},
        Call{"FormatTakesTheNextArgument",
             {"--format", "-x", "SYS", "@/a.svg"},
             2,
             "\xE2\x80\x9E-x\xE2\x80\x9C ist keine bekannte Form"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Export, HelpIsGermanAndNamesEveryForm) {
    const Result r = Export({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    for (const char* part :
         {"Aufruf: kelvoran-export", "EINGABE AUSGABE", ".pdf", ".svg", ".png", ".json", ".csv",
          ".md", ".kvx", "--format FORM", "SEKTOR.KVS AUSGABE", ".kvs", "--system FELD",
          "R\xC3\xBC"
          "ckgabewert"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

// "-h" is --help, also among other arguments; --version names the version.
TEST(Export, AnswersShortHelpAndVersion) {
    const std::string help = Export({"--help"}).out;
    for (const std::vector<std::string>& call :
         {std::vector<std::string>{"-h"}, {"--format", "svg", "-h", "SYS", "--"}}) {
        const Result r = Export(call);
        EXPECT_EQ(r.exitCode, 0) << call.front();
        EXPECT_EQ(r.out, help);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_NE(help.find("-h, --help"), std::string::npos);
    const Result version = Export({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "kelvoran-export " KELVORAN_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

// "--" lets a name begin with "-".
TEST_F(ExportTest, NamesAfterTwoDashesAreFiles) {
    RunOptions here;
    here.folder = Std(folder.path());
    const Result r = Export({"--", "GAMMA.KVX", "-karte.svg"}, here);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("-karte.svg"))));
}

// System file -> JSON -> system file gives the same bytes, for the golden
// systems; through files and through standard input and output.
TEST_F(ExportTest, JsonComesBackAsTheSameSystemFile) {
    const QList<QByteArray> systems =
        kelvoran::golden::SystemsOf(kelvoran::golden::Read("seeds-0-to-255.KVX"));
    for (const int k : {0, 7, 42, 255}) {
        SCOPED_TRACE(k);
        const QString kvx = folder.filePath(QStringLiteral("S%1.KVX").arg(k));
        WriteBytes(kvx, systems[k]);
        const QString json = folder.filePath(QStringLiteral("S%1.json").arg(k));
        ASSERT_EQ(Export({Std(kvx), Std(json)}).exitCode, 0);
        const QString back = folder.filePath(QStringLiteral("S%1-back.KVX").arg(k));
        const Result r = Export({Std(json), Std(back)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ReadBytes(back).toStdString(), systems[k].toStdString());

        // The same through pipes: JSON out, and JSON in from standard input.
        const Result out = Export({"--format", "json", Std(kvx), "-"});
        ASSERT_EQ(out.exitCode, 0) << out.err;
        EXPECT_EQ(out.out, ReadBytes(json).toStdString());
        RunOptions piped;
        piped.input = Std(json);
        const Result in = Export({"--format=kvx", "-", "-"}, piped);
        ASSERT_EQ(in.exitCode, 0) << in.err;
        EXPECT_EQ(in.out, systems[k].toStdString());

        // A JSON with a byte order mark, as some editors save it, is JSON.
        const QString marked = folder.filePath(QStringLiteral("S%1-bom.json").arg(k));
        WriteBytes(marked, "\xEF\xBB\xBF" + ReadBytes(json));
        piped.input = Std(marked);
        const Result in2 = Export({"--format=kvx", "-", "-"}, piped);
        ASSERT_EQ(in2.exitCode, 0) << in2.err;
        EXPECT_EQ(in2.out, systems[k].toStdString());
    }
}

// Standard input is read a piece at a time into the sheet, not whole first:
// an input that is refused by its beginning ends the program there, though
// the pipe never ends; a fault in a JSON is placed as in a file.
TEST_F(ExportTest, StandardInputIsReadAsItComes) {
    struct Case {
        const char* name;
        std::string begins;
        std::string err;
    };
    for (const Case& c : {
             Case{"SystemFile", "Kein System\r\n",
                  "kelvoran-export: -: Dateiformat ung\u00fcltig!\n"},
             Case{"Json", "\xEF\xBB\xBF\n  {\"format\": kelvoran",
                  "kelvoran-export: Die Datei Standardeingabe ist keine g\u00fcltige "
                  "Kelvoran-JSON-Datei: kein g\u00fcltiges JSON (Zeile 2, Spalte 14)\n"},
         }) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.endlessInput = c.begins;
        const Result r = Export({"--format=kvx", "-", "-"}, options);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

// Under any limit of the address space, every form ends in the German
// message or in success, never in a signal or a wait without end: Qt's
// painting threads that could not start made the PNG wait for ever, a flush
// in a destructor ended the JSON, and Qt's platform that could not load
// ended every picture.
TEST_F(ExportTest, RunningOutOfMemoryIsAnErrorInEveryForm) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
#else
    const QString system = folder.filePath(QStringLiteral("SYSTEM.KVX"));
    WriteBytes(system, kelvoran::golden::Read("seeds-0-to-255.KVX"));
    for (const char* form : {"pdf", "svg", "png", "json", "csv", "md", "kvx"})
        for (const rlim_t megabytes : {70, 72, 76, 80, 100, 150, 200, 300, 400}) {
            SCOPED_TRACE(std::string(form) + " under " + std::to_string(megabytes) + " MB");
            RunOptions options;
            options.addressSpaceLimit = megabytes << 20;
            const QString out = folder.filePath(QStringLiteral("out.") + QLatin1String(form));
            const Result r = Export({Std(system), Std(out)}, options);
            // Too little for the loader to map the program's libraries: it
            // never ran.
            if (r.exitCode == 0 ||
                (r.exitCode == 127 && r.err.find("shared libraries") != std::string::npos))
                continue;
            EXPECT_EQ(r.exitCode, 1) << "ended by a signal or a wait without end";
            const std::string tooLarge = "kelvoran-export: Die Datei " + Std(system) +
                                         " konnte nicht gelesen werden: Die Datei ist zu "
                                         "gro\u00df f\u00fcr den Arbeitsspeicher\n";
            EXPECT_TRUE(r.err == "kelvoran-export: Nicht genug Arbeitsspeicher.\n" ||
                        r.err == tooLarge)
                << r.err;
            EXPECT_FALSE(QFileInfo::exists(out));
        }
#endif
}

// A folder named like a JSON file is no file to read, and the message says
// so rather than naming an error without a number.
TEST_F(ExportTest, AFolderNamedJsonIsNoFile) {
    const QString json = folder.filePath(QStringLiteral("Ordner.json"));
    ASSERT_TRUE(QDir().mkdir(json));
    const Result r = Export({Std(json), Std(folder.filePath(QStringLiteral("out.KVX")))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "kelvoran-export: Die Datei " + Std(json) +
                         " konnte nicht ge\xC3\xB6"
                         "ffnet werden: Der Pfad ist ein Ordner\n");
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("out.KVX"))));
}

TEST_F(ExportTest, TableForms) {
    const Result csv = Export({"--format", "csv", Std(system), "-"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(csv.out.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(csv.out.find("\r\n2;L;;Planet-1;Planet;5;standard;40%;5;6;Hom;4;5;6;7;Ja\r\n"),
              std::string::npos);
    EXPECT_NE(csv.out.find(";\xC3\x9C"
                           "bergang;"),
              std::string::npos)
        << "UTF-8";

    const QString md = folder.filePath(QStringLiteral("tabelle.MD"));
    ASSERT_EQ(Export({Std(system), Std(md)}).exitCode, 0);
    const std::string table = ReadBytes(md).toStdString();
    EXPECT_EQ(table.rfind("# GAMMA.KVX\n\n| Bahn | Lebenszone |", 0), 0u) << table;
}

// ---------------------------------------------------------------------------
// Sectors

// A folder with the sector of seed 1 and the system file of the tests above.
class SectorExportTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        kelvoran::WriteSectorFile(rolled, sector);
    }

    const kelvoran::Sector rolled = kelvoran::RollSector("Grenzmark", 8, 10, 50, 1);
    const QString sector = folder.filePath(QStringLiteral("SEKTOR.KVS"));
};

// What the built roller writes for a seed alone.
QByteArray RollSeed(std::uint64_t seed) {
    QProcess roll;
    roll.start(QStringLiteral(KELVORAN_ROLL), {QStringLiteral("--seed"), QString::number(seed)});
    EXPECT_TRUE(roll.waitForFinished(30000));
    EXPECT_EQ(roll.exitCode(), 0);
    return roll.readAllStandardOutput();
}

// JSON is the file itself, and so is the sector file written again; the CSV
// has a row per system; the system of a hex is, byte for byte, what the
// roller writes for its seed alone.
TEST_F(SectorExportTest, SectorFormsAndTheSystemsOfItsHexes) {
    const QByteArray file = ReadBytes(sector);
    for (const char* name : {"kopie.json", "kopie.kvs"}) {
        const Result r = Export({Std(sector), Path(name)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(ReadBytes(folder.filePath(QString::fromUtf8(name))), file) << name;
    }
    const Result json = Export({"--format", "json", Std(sector), "-"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out, file.toStdString());

    const Result csv = Export({"--format=CSV", Std(sector), "-"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(csv.out.rfind("\xEF\xBB\xBF"
                            "Feld;Name;Startwert;Sterne;",
                            0),
              0U)
        << csv.out;
    EXPECT_EQ(QByteArray::fromStdString(csv.out).count("\r\n"),
              static_cast<qsizetype>(rolled.systems.size()) + 1);
    EXPECT_NE(csv.out.find("\r\n0101;System 0101;12430577843901950237;"), std::string::npos);

    ASSERT_GE(rolled.systems.size(), 3U);
    for (const kelvoran::SectorSystem* system :
         {&rolled.systems.front(), &rolled.systems[rolled.systems.size() / 2],
          &rolled.systems.back()}) {
        const std::string hex = kelvoran::HexNumber(system->hex);
        const Result r = Export({Std(sector), "--system", hex, Path("X.KVX")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ReadBytes(folder.filePath(QStringLiteral("X.KVX"))), RollSeed(*system->seed))
            << hex;
    }
    // Any system form, by the extension: the title names sector, hex and system.
    const Result md = Export({"--system=0104", Std(sector), "-", "--format", "md"});
    ASSERT_EQ(md.exitCode, 0) << md.err;
    EXPECT_EQ(md.out.rfind("# Grenzmark \xE2\x80\x93 0104 System 0104\n", 0), 0U) << md.out;
}

// The sector's JSON export is the sector file: read back from .json it is
// the sector again, in every sector form and for the systems of its hexes,
// and a damaged one is refused as a damaged sector file is.
TEST_F(SectorExportTest, TheSectorsJsonIsReadBackAsTheSector) {
    const QByteArray file = ReadBytes(sector);
    ASSERT_EQ(Export({Std(sector), Path("S.json")}).exitCode, 0);
    const Result back = Export({Path("S.json"), Path("S2.KVS")});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(back.err, "");
    EXPECT_EQ(ReadBytes(folder.filePath(QStringLiteral("S2.KVS"))), file);

    const Result fromJson = Export({Path("S.json"), "--format", "csv", "-"});
    ASSERT_EQ(fromJson.exitCode, 0) << fromJson.err;
    EXPECT_EQ(fromJson.out, Export({Std(sector), "--format", "csv", "-"}).out);

    const kelvoran::SectorSystem& first = rolled.systems.front();
    const Result one =
        Export({Path("S.json"), "--system", kelvoran::HexNumber(first.hex), Path("X.KVX")});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(ReadBytes(folder.filePath(QStringLiteral("X.KVX"))), RollSeed(*first.seed));

    WriteBytes(folder.filePath(QStringLiteral("ALT.JSON")),
               "\xEF\xBB\xBF{\"format\": \"kelvoran-sector\", \"version\": 2}");
    const Result old = Export({Path("ALT.JSON"), Path("y.csv")});
    EXPECT_EQ(old.exitCode, 1);
    EXPECT_NE(old.err.find("ALT.JSON ist keine g\xC3\xBCltige Kelvoran-Sektordatei: unbekannte "
                           "Version 2"),
              std::string::npos)
        << old.err;
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("y.csv"))));
}

// The drawn forms by their extensions: the map as SVG (parsing, titled with
// the sector's name, a number and name for every system) and as PNG of the
// SVG's size, and the Sektorheft as a PDF of more pages than systems (the
// map and the contents before them). SVG goes to standard output as well.
TEST_F(SectorExportTest, TheMapAsPicturesAndTheSektorheft) {
    const Result svgRun = Export({Std(sector), Path("karte.svg")});
    ASSERT_EQ(svgRun.exitCode, 0) << svgRun.err;
    EXPECT_EQ(svgRun.err, "");
    const QByteArray svgBytes = ReadBytes(folder.filePath(QStringLiteral("karte.svg")));
    const Svg svg = ParseSvg(svgBytes);
    EXPECT_EQ(svg.title, QStringLiteral("Grenzmark"));
    for (const kelvoran::SectorSystem& system : rolled.systems) {
        const QString number = QString::fromStdString(kelvoran::HexNumber(system.hex));
        EXPECT_EQ(svg.texts.count(number), 1U) << Std(number);
        EXPECT_EQ(svg.texts.count(QString::fromStdString(system.name)), 1U) << system.name;
    }
    const Result toOutput = Export({"--format", "svg", Std(sector), "-"});
    ASSERT_EQ(toOutput.exitCode, 0) << toOutput.err;
    EXPECT_EQ(toOutput.out, svgBytes.toStdString());

    const Result pngRun = Export({Std(sector), Path("KARTE.PNG")});
    ASSERT_EQ(pngRun.exitCode, 0) << pngRun.err;
    const QStringList box = svg.viewBox.split(u' ');
    ASSERT_EQ(box.size(), 4);
    const auto [width, height] = PngSize(ReadBytes(folder.filePath(QStringLiteral("KARTE.PNG"))));
    EXPECT_EQ(width, box[2].toInt());
    EXPECT_EQ(height, box[3].toInt());

    const Result pdfRun = Export({Std(sector), Path("heft.pdf")});
    ASSERT_EQ(pdfRun.exitCode, 0) << pdfRun.err;
    const QByteArray pdf = ReadBytes(folder.filePath(QStringLiteral("heft.pdf")));
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    EXPECT_GE(QString::fromLatin1(pdf).count(page),
              static_cast<qsizetype>(rolled.systems.size()) + 2);
}

class SectorExportCall : public SectorExportTest, public ::testing::WithParamInterface<Call> {};

// Each refused call says why and writes nothing; a damaged or foreign sector
// file and a hex without a system are failures (1), a bad call is 2.
TEST_P(SectorExportCall, ExitsWithItsCodeAndAGermanMessage) {
    WriteBytes(folder.filePath(QStringLiteral("KAPUTT.KVS")), "{\n\"format\" 1}");
    WriteBytes(folder.filePath(QStringLiteral("FREMD.KVS")),
               R"({"format": "kelvoran-system", "version": 1})");
    const Result r =
        Export(CallArguments(GetParam(), folder.path(), {{"SEC", sector}, {"SYS", system}}));
    ExpectRefused(r, GetParam(), folder.path(),
                  {QStringLiteral("FREMD.KVS"), QStringLiteral("GAMMA.KVX"),
                   QStringLiteral("KAPUTT.KVS"), QStringLiteral("SEKTOR.KVS")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SectorExportCall,
    ::testing::Values(
        Call{"EmptyHex", {"SEC", "--system", "0102", "@/x.KVX"}, 1, "Im Feld 0102 des Sektors /"},
        Call{"HexOutside",
             {"SEC", "--system", "0911", "@/x.KVX"},
             1,
             "Das Feld 0911 liegt au\xC3\x9F"
             "erhalb des Sektors"},
        Call{"BadHex",
             {"SEC", "--system", "03-4", "@/x.KVX"},
             2,
             "\xE2\x80\x9E"
             "03-4\xE2\x80\x9C ist keine Feldnummer f\xC3\xBCr --system"},
        Call{"SystemOfASystemFile",
             {"SYS", "--system", "0101", "@/x.KVX"},
             2,
             "--system gilt nur f\xC3\xBCr eine Sektordatei"},
        Call{"SystemTwice",
             {"SEC", "--system", "0101", "--system=0104", "@/x.KVX"},
             2,
             "Die Option --system ist mehrfach angegeben."},
        Call{"SystemWithoutValue",
             {"SEC", "@/x.KVX", "--system"},
             2,
             "Die Option --system braucht einen Wert."},
        Call{"NoSectorForm",
             {"SEC", "@/x.md"},
             2,
             "nennt keine bekannte Form eines Sektors; bekannt sind .json, .csv, .pdf, .svg, .png "
             "und .kvs. Ein System des Sektors schreibt --system FELD."},
        Call{"UnknownSectorFormat",
             {"--format", "md", "SEC", "@/x.md"},
             2,
             "\xE2\x80\x9Emd\xE2\x80\x9C ist keine bekannte Form eines Sektors"},
        Call{"DamagedSector",
             {"@/KAPUTT.KVS", "@/x.json"},
             1,
             "KAPUTT.KVS ist keine g\xC3\xBCltige Kelvoran-Sektordatei: kein g\xC3\xBCltiges JSON "
             "(Zeile 2, Spalte 10)"},
        Call{"DamagedSectorsSystem",
             {"@/KAPUTT.KVS", "--system", "0101", "@/x.KVX"},
             1,
             "KAPUTT.KVS ist keine g\xC3\xBCltige Kelvoran-Sektordatei"},
        Call{"ForeignSector",
             {"@/FREMD.KVS", "@/x.csv"},
             1,
             "FREMD.KVS ist keine g\xC3\xBCltige Kelvoran-Sektordatei: nicht im Format "
             "\xE2\x80\x9Ekelvoran-sector\xE2\x80\x9C"},
        Call{"MissingSector",
             {"@/FEHLT.KVS", "@/x.json"},
             1,
             "FEHLT.KVS konnte nicht ge\xC3\xB6"
             "ffnet werden: Datei oder Ordner nicht gefunden"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
