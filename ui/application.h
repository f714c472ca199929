#pragma once

class QApplication;

namespace kelvoran {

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

// Creates the main window and then the hidden about box, runs until the main
// window has closed, and returns the exit code.
int RunProgram(QApplication& application);

} // namespace kelvoran
