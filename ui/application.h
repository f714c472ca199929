#pragma once

class QApplication;

namespace kelvoran {

// What the program sets up before its first window: the application title,
// Qt's German translations (when installed; the program starts without them),
// a German default locale for the file dialogs' sizes and dates, and dialog
// buttons without pictures.
void SetUpApplication(QApplication& application);

// Creates the main window and then the hidden about box, runs until the main
// window has closed, and returns the exit code.
int RunProgram(QApplication& application);

} // namespace kelvoran
