#include "application.h"
#include "tools/command_line.h"

#include <QApplication>

#include <csignal>
#include <memory>

int main(int argc, char** argv) {
    kelvoran::ShareOneHeapBetweenThreads();
    // Past a file-size limit a save fails with its own German message; the
    // signal would end the program, and the user's unsaved work, without one.
    std::signal(SIGXFSZ, SIG_IGN);
    if (const auto answered = kelvoran::AnswerWithoutWindow(argc, argv))
        return *answered;
    kelvoran::UseGermanSystemLocale();
    const std::unique_ptr<QApplication> application = kelvoran::CreateApplication(argc, argv);
    kelvoran::SetUpApplication(*application);
    // Qt has taken out its own options by now.
    return kelvoran::RunProgram(*application, QApplication::arguments().mid(1));
}
