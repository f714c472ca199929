/*
 * Turns a command line into checked options and names, and a tool's outcome into output and an
 * exit code. A call is walked by FirstRefused under the tool's own rules first, and only then
 * handed to Qt's parser, from which the header's accessors answer. Refusals travel as UsageError
 * and failed output as FileError; RunTool catches both around the tool's body and picks the exit
 * code. GuardStandardStreams must run before the output functions, because it leaves behind the
 * flag by which they recognise a standard output that was closed at the start.
 */
#include "command_line.h"

#include "storage/system_file.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>

namespace kelvoran {

QString Quoted(const QString& text) {
    return QStringLiteral("\u201e%1\u201c").arg(text);
}

// On a bad argument the ones before it are already in args; the number returned is its index in
// argv, so 0 can safely mean that none was bad.
int ExactArguments(int argc, char** argv, QStringList& args) {
    for (int i = 1; i < argc; ++i) {
        const QString arg = QFile::decodeName(argv[i]);
        // Decoding replaces bytes it cannot read, so only a round trip that gives the same bytes
        // proves that the text still names the same file.
        if (QFile::encodeName(arg) != QByteArray(argv[i]))
            return i;
        args.append(arg);
    }
    return 0;
}

ToolCommandLine::ToolCommandLine(const QList<QCommandLineOption>& options, ArgumentRules rules)
    : options_(options), rules_(rules) {
    parser_.addOptions(options_);
}

// The pointer leads into options_ and stays good as long as this object does; null means that no
// option has the name.
const QCommandLineOption* ToolCommandLine::Find(const QString& name) const {
    for (const QCommandLineOption& option : options_)
        if (option.names().contains(name))
            return &option;
    return nullptr;
}

namespace {

// The name an option goes by in messages and for checkValue: its first name
// of more than one letter.
QString LongName(const QCommandLineOption& option) {
    for (const QString& name : option.names())
        if (name.size() > 1)
            return name;
    return option.names().constFirst();
}

} // namespace

// Walks the arguments as the parser does, so that what it refuses is named in
// the order given and in German: the parser's own messages are English unless
// a translation is installed, and it neither counts options nor names.
std::optional<RefusedArgument> ToolCommandLine::FirstRefused(const QStringList& arguments,
                                                             QStringList* accepted) const {
    std::optional<RefusedArgument> refused;
    QStringList seen;
    qsizetype names = 0;
    bool optionsEnded = false;
    const bool takesNames = rules_.maxNames != 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Without a list to fill, the first refusal settles the result, so a checkValue for a
        // later option is not called.
        if (!accepted && refused)
            break;
        auto refuse = [&](const QString& message) {
            if (!refused)
                refused = RefusedArgument{argument, message};
        };
        // A lone "-" counts as a name where names are taken. Elsewhere it goes down the option
        // branch, where its empty name makes it an unknown option.
        const bool isOption =
            !optionsEnded && argument.startsWith(u'-') && (argument.size() > 1 || !takesNames);
        if (!isOption) {
            // With -1 the first test fails and nothing is counted. With 0 the first name is
            // already too many, including one behind "--".
            if (rules_.maxNames >= 0 && ++names > rules_.maxNames) {
                refuse(QStringLiteral("Unerwartetes Argument %1.").arg(Quoted(argument)));
                continue;
            }
        } else if (argument == u"--") {
            // In a program that takes no names, whatever follows is one too many.
            optionsEnded = true;
        } else {
            const bool isLong = argument.startsWith(u"--");
            // The first "=" divides name and value: in "--format=a=b" eq is 8, the name is the 6
            // characters from position 2, and the value is "a=b".
            const qsizetype eq = argument.indexOf(u'=');
            const bool hasValue = isLong && eq > 0;
            // A short option must be exactly two characters long. "-hv" and "-x=1" therefore give
            // an empty name, which is refused as unknown below.
            const QString given = isLong ? argument.mid(2, hasValue ? eq - 2 : -1)
                                         : (argument.size() == 2 ? argument.mid(1) : QString());
            // "-x" only for a one-letter name, "--x" only for a longer one.
            const QCommandLineOption* option =
                given.isEmpty() || (given.size() == 1) == isLong ? nullptr : Find(given);
            if (!option) {
                refuse(QStringLiteral("Unbekannte Option %1.").arg(Quoted(argument)));
                continue;
            }
            const QString name = LongName(*option);
            const QString dashed = QStringLiteral("--") + name;
            const bool once = rules_.repeats == Repeats::Refused || !option->valueName().isEmpty();
            // seen holds long names, so "-h" followed by "--help" counts as the same option given
            // twice.
            if (once && seen.contains(name)) {
                refuse(QStringLiteral("Die Option %1 ist mehrfach angegeben.").arg(dashed));
                continue;
            }
            if (option->valueName().isEmpty()) {
                // An "=" with nothing behind it is still a value: "--help=" is refused too.
                if (hasValue) {
                    refuse(QStringLiteral("Die Option %1 nimmt keinen Wert.").arg(dashed));
                    continue;
                }
            } else if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    refuse(QStringLiteral("Die Option %1 braucht einen Wert.").arg(dashed));
                    continue;
                }
                // The next argument is the value, whatever it looks like.
                seen.append(name);
                // A UsageError thrown here leaves the walk at once, in ReadAccepted as well as in
                // Read.
                if (rules_.checkValue)
                    rules_.checkValue(name, arguments[i + 1]);
                if (accepted)
                    *accepted << argument << arguments[i + 1];
                // Steps over the value, so that one such as "--" or "-x" is not taken for an
                // option of its own.
                ++i;
                continue;
            }
            seen.append(name);
            if (hasValue && rules_.checkValue)
                rules_.checkValue(name, argument.mid(eq + 1));
        }
        // "--" is passed on as well; without it the parser would read later names that begin with
        // "-" as options.
        if (accepted)
            accepted->append(argument);
    }
    return refused;
}

void ToolCommandLine::Parse(const QStringList& accepted) {
    // What is given holds nothing the parser could refuse; the parser skips
    // the first argument, the program's name.
    if (!parser_.parse(QStringList{QStringLiteral("-")} + accepted))
        throw UsageError{parser_.errorText()};
}

void ToolCommandLine::Read(const QStringList& arguments) {
    if (const std::optional<RefusedArgument> refused = FirstRefused(arguments, nullptr))
        throw UsageError{refused->message};
    Parse(arguments);
}

std::optional<RefusedArgument> ToolCommandLine::ReadAccepted(const QStringList& arguments) {
    QStringList accepted;
    std::optional<RefusedArgument> refused = FirstRefused(arguments, &accepted);
    Parse(accepted);
    return refused;
}

QString ToolCommandLine::OptionsHelp() const {
    QList<std::pair<QString, QString>> rows;
    for (const QCommandLineOption& option : options_) {
        QString left;
        for (const QString& name : option.names())
            if (name.size() == 1)
                left += u'-' + name + QStringLiteral(", ");
        left += QStringLiteral("--") + LongName(option);
        if (!option.valueName().isEmpty())
            left += u' ' + option.valueName();
        rows.append({left, option.description()});
    }
    if (rules_.maxNames != 0)
        rows.append({QStringLiteral("--"),
                     QStringLiteral("Alles Weitere sind Dateinamen, auch wenn sie mit "
                                    "\u201e-\u201c beginnen.")});
    qsizetype width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    // Continuation lines start under the description: with "--format FORM" (13 characters) as the
    // longest entry, both begin after 2 + 13 + 2 = 17 blanks or characters.
    const QString indent(2 + width + 2, u' ');
    QString text = QStringLiteral("Optionen:\n");
    for (const auto& [left, description] : rows) {
        text += QStringLiteral("  ") + left.leftJustified(width + 2) +
                description.split(u'\n').join(u'\n' + indent) + u'\n';
    }
    return text;
}

namespace {

// Once /dev/null stands in for a closed standard output, writes to it succeed; this flag is then
// the only sign that the output goes nowhere.
bool standardOutputClosed = false;

[[noreturn]] void FailStandardOutput(const QString& message, int error) {
    const QString reason = ReasonForErrno(error);
    throw FileError(message + reason, reason);
}

} // namespace

void GuardStandardStreams() {
    // The ascending order matters: open() takes the lowest free number, and the streams below the
    // current one are already filled by then.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (fd == STDOUT_FILENO)
            standardOutputClosed = true;
        // The lowest free number is this one.
        ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
}

void WriteStandardOutput(std::string_view bytes, const QString& message) {
    if (standardOutputClosed)
        FailStandardOutput(message, EBADF);
    while (!bytes.empty()) {
        // write() may take only part of the bytes; the loop drops what was taken and offers the
        // rest again.
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        // A write that returns 0 sets no errno, so a leftover value is not trusted and EIO stands
        // in for it.
        const int error = n == 0 ? EIO : errno;
        if (error == EINTR)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            // Someone else made the output non-blocking: wait until it takes more.
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            // Waits without a time limit. An error on the descriptor also ends the wait, and the
            // next write then reports its actual cause.
            if (poll(&out, 1, -1) >= 0 || errno == EINTR)
                continue;
            FailStandardOutput(message, errno);
        }
        FailStandardOutput(message, error);
    }
}

void WriteAnswer(const QString& text) {
    if (standardOutputClosed)
        FailStandardOutput(QStringLiteral("Die Standardausgabe konnte nicht geschrieben werden: "),
                           EBADF);
    const QByteArray bytes = text.toUtf8();
    // Cleared so that an error left over from an earlier call cannot be given as the reason.
    errno = 0;
    // fwrite may only fill the buffer, so a full disk can first show in fflush; success needs
    // both.
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) ==
            static_cast<std::size_t>(bytes.size()) &&
        std::fflush(stdout) == 0)
        return;
    const QString reason = ReasonForErrno(errno);
    throw FileError(
        QStringLiteral("Die Standardausgabe konnte nicht geschrieben werden: ") + reason, reason);
}

void ShareOneHeapBetweenThreads() {
    // Limits glibc's malloc to a single arena. The price is that threads allocating at the same
    // time wait for one another.
    mallopt(M_ARENA_MAX, 1);
}

void PrintError(const QString& line) {
    // The line break is joined on first, so that message and break go out in one call.
    const QByteArray text = (line + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
}

namespace {

QString ProgramName(std::string_view program) {
    return QString::fromUtf8(program.data(), static_cast<qsizetype>(program.size()));
}

} // namespace

int RefuseCall(std::string_view program, const QString& message) {
    const QString name = ProgramName(program);
    PrintError(name + QStringLiteral(": ") + message);
    PrintError(QStringLiteral("Hilfe: ") + name + QStringLiteral(" --help"));
    return ExitBadArguments;
}

// The handler for bad_alloc has to stand before the one for std::exception, its base class, which
// would otherwise catch it and build a text. Only a UsageError returns from its handler; the
// others fall through to ExitFailed.
int RunTool(std::string_view program, const std::function<int()>& body) {
    try {
        return body();
    } catch (const UsageError& e) {
        return RefuseCall(program, e.message);
    } catch (const FileError& e) {
        PrintError(ProgramName(program) + QStringLiteral(": ") + e.Message());
    } catch (const std::bad_alloc&) {
        // Without building a text: the memory may still be short.
        std::fwrite(program.data(), 1, program.size(), stderr);
        std::fputs(": ", stderr);
        std::fputs(OutOfMemoryText, stderr);
        std::fputc('\n', stderr);
    } catch (const std::exception& e) {
        PrintError(ProgramName(program) + QStringLiteral(": Unerwarteter Fehler: ") +
                   QString::fromLocal8Bit(e.what()));
    }
    return ExitFailed;
}

} // namespace kelvoran
