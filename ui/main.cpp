#include "application.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv) {
    // Past a file-size limit a save fails with its own German message; the
    // signal would end the program, and the user's unsaved work, without one.
    std::signal(SIGXFSZ, SIG_IGN);
    kelvoran::UseGermanSystemLocale();
    QApplication application(argc, argv);
    kelvoran::SetUpApplication(application);
    return kelvoran::RunProgram(application);
}
