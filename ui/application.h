#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QApplication;

namespace kelvoran {

// What the command line asks of the program. Qt's own options (-platform,
// -style, ...) are not seen here: QApplication takes them out first.
struct CommandLine {
    bool help = false;
    bool version = false;
    // The first argument that looks like an option and is none of ours.
    QString unknownOption;
    // The system files to open, in the order given.
    QStringList files;
};

// The arguments after the program's name. "--" ends the options, so that a
// file whose name begins with "-" can be opened.
CommandLine ParseCommandLine(const QStringList& arguments);

// The text of --help.
QString HelpText();

// Answers --help and --version on standard output before Qt starts, which
// needs a display; gives the exit code then, nothing when the program is to
// run.
std::optional<int> AnswerWithoutWindow(int argc, char** argv);

// Creates the QApplication. Where Qt finds no display to show windows on,
// it would abort with its own English advice; the program ends instead with
// a German message on standard error and exit code 1, or with 2 for an
// unknown option, which it would refuse on a display too. What Qt says while
// it starts is held back until it has started, so that only our message
// shows when it does not.
std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv);

// Makes the system locale that Qt reports German for numbers and dates, so
// that Qt's file dialog, which asks the system locale and not the default
// one, shows sizes and dates the German way. Must run before the QApplication
// is created; the C library's number format stays "C".
void UseGermanSystemLocale();

// What the program sets up before its first window: the application title,
// Qt's German translations (when installed; the program starts without them),
// a German default locale for the file dialogs' sizes and dates, and dialog
// buttons without pictures.
void SetUpApplication(QApplication& application);

// Creates the main window and then the hidden about box, shows the main window,
// opens each file of the command line in a system window of its own as Open
// does, runs until the main window has closed, and returns the exit code. An
// unknown option is reported on standard error instead, with exit code 2.
// When the program runs already for this user and display, the files go to
// that one instead, which opens them and comes to the front, and this one
// ends with 0 without a window.
int RunProgram(QApplication& application, const QStringList& arguments = {});

} // namespace kelvoran
