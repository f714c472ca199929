#pragma once

// What the command-line programs share: their exit codes, the reading of
// their arguments, their answers on standard output and the one place where
// a failure becomes a German message on standard error and an exit code.
//
// A program's main is then, in short:
//
//     int main(int argc, char** argv) {
//         return kelvoran::RunTool("kelvoran-x", [&] {
//             QStringList args;
//             if (const int bad = kelvoran::ExactArguments(argc, argv, args))
//                 throw kelvoran::UsageError{...};     // names argument `bad`
//             kelvoran::ToolCommandLine line(
//                 {QCommandLineOption(QStringLiteral("help"), QStringLiteral("Zeigt ...")),
//                  QCommandLineOption(QStringLiteral("format"), QStringLiteral("Die Form ..."),
//                                     QStringLiteral("FORM"))},
//                 {.maxNames = 2, .repeats = kelvoran::Repeats::OfFlags});
//             line.Read(args);                         // throws UsageError
//             if (line.IsSet(QStringLiteral("help"))) {
//                 kelvoran::WriteAnswer(HelpText(line)); // throws FileError
//                 return kelvoran::ExitOk;
//             }
//             ... line.Value(QStringLiteral("format")), line.Names() ...
//             return kelvoran::ExitOk;                 // FileError on failure
//         });
//     }
//
// HelpText writes the call's own lines around line.OptionsHelp().

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvoran {

// The exit codes of every command-line program.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;       // reading or writing failed
inline constexpr int ExitBadArguments = 2; // a bad call: nothing was read or written

// A bad call: the German message, without the program's name. RunTool adds
// the name in front and the line that says where help is.
struct UsageError {
    QString message;
};

// The text between German quotation marks: „text“.
QString Quoted(const QString& text);

// The arguments after the program's name as text. A name is used exactly as
// given or not at all: bytes that are no text in the environment's character
// set would turn into other bytes, naming another file. Returns the number
// (from 1) of the first argument that is no such text, 0 when all are.
int ExactArguments(int argc, char** argv, QStringList& args);

// The same, into a vector.
inline int ExactArguments(int argc, char** argv, std::vector<QString>& args) {
    QStringList list;
    const int bad = ExactArguments(argc, argv, list);
    args.assign(list.cbegin(), list.cend());
    return bad;
}

// Which options may come more than once.
enum class Repeats {
    Refused, // none: a second time is a bad call
    OfFlags, // a flag says the same again; an option with a value comes once
};

// What a program accepts beyond its options.
struct ArgumentRules {
    // How many names (files) may follow, -1 for any number. "--" ends the
    // options; in a program that takes no names whatever follows it is one
    // too many, and a lone "-" is an unknown option there. Otherwise a lone
    // "-" is a name.
    int maxNames = 0;
    Repeats repeats = Repeats::Refused;
    // Checks an option's value where it is given, so that a bad value and a
    // bad argument behind it are reported in the order given: throws
    // UsageError for a value the option does not take. Gets the option's long
    // name without dashes.
    std::function<void(const QString& name, const QString& value)> checkValue = nullptr;
};

// An argument a program does not accept, and why, in German.
struct RefusedArgument {
    QString argument;
    QString message;
};

// A program's command line read by QCommandLineParser under our rules and
// with our German messages. Options are "--name", "--name VALUE" or
// "--name=VALUE"; an option with a value name takes a value, one without is a
// flag. An option with a one-letter name as well, {"h", "help"}, is "-h" too;
// messages name it by its long name. No other "-x" is known, and short
// options do not combine ("-hv").
class ToolCommandLine {
public:
    ToolCommandLine(const QList<QCommandLineOption>& options, ArgumentRules rules);

    // Reads the arguments after the program's name. Throws UsageError at the
    // first argument refused, in the order given: an unknown option, an
    // option given twice (where the repeats are refused), a value on a flag, an
    // option's missing value, a value that checkValue refuses, a name too
    // many.
    void Read(const QStringList& arguments);

    // As Read, but keeps going: every refused argument is left out, the rest
    // is read. Gives the first refused one, nothing when all were accepted.
    std::optional<RefusedArgument> ReadAccepted(const QStringList& arguments);

    bool IsSet(const QString& name) const { return parser_.isSet(name); }
    QString Value(const QString& name) const { return parser_.value(name); }
    QStringList Names() const { return parser_.positionalArguments(); }

    // The "Optionen:" part of a help text: each option with its value name
    // and its description (lines split by '\n'), the descriptions in one
    // column two blanks behind the longest option; "--" last for a program
    // that takes names.
    QString OptionsHelp() const;

private:
    const QCommandLineOption* Find(const QString& name) const;
    // The first refused argument in the order given; with `accepted`, goes
    // on to the end and collects the arguments that are not refused.
    std::optional<RefusedArgument> FirstRefused(const QStringList& arguments,
                                                QStringList* accepted) const;
    void Parse(const QStringList& accepted);

    QList<QCommandLineOption> options_;
    ArgumentRules rules_;
    QCommandLineParser parser_;
};

// Writes all of the text to standard output as UTF-8 and flushes it. Throws
// FileError when it does not get there: an answer piped into a full disk or a
// closed pipe must not end with 0.
void WriteAnswer(const QString& text);
// First thing in main, before Qt opens descriptors of its own: a standard
// stream that was closed (">&-") gets /dev/null, so that no file or event
// descriptor the program opens later takes its number and receives what was
// meant for it; output onto a closed standard output is refused then.
void GuardStandardStreams();
// First thing in main of a program that paints: every thread allocates from
// the one heap. Qt paints large pictures in threads of its own, and each new
// thread's heap would take 64 MB of address space; under a limit of it a
// painting thread then cannot start, and Qt waits for it for ever.
void ShareOneHeapBetweenThreads();
// Writes all of `bytes` onto standard output; a non-blocking one that is
// full is waited for. Throws FileError: `message` and the German reason, the
// reason alone as its Reason().
void WriteStandardOutput(std::string_view bytes, const QString& message);

// Writes the line and a line break to standard error.
void PrintError(const QString& line);

// Reports a bad call of the program on standard error: "program: message",
// then where help is. Returns ExitBadArguments.
int RefuseCall(std::string_view program, const QString& message);

// Runs a program's work and returns its exit code. What goes wrong becomes a
// message on standard error behind the program's name, and an exit code:
//   UsageError          the message and where help is, ExitBadArguments;
//   FileError           its message, ExitFailed;
//   std::bad_alloc      "Nicht genug Arbeitsspeicher.", ExitFailed;
//   any other exception "Unerwarteter Fehler: ...", ExitFailed.
int RunTool(std::string_view program, const std::function<int()>& body);

} // namespace kelvoran
