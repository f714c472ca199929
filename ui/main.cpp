#include "application.h"

#include <QApplication>

int main(int argc, char** argv) {
    kelvoran::UseGermanSystemLocale();
    QApplication application(argc, argv);
    kelvoran::SetUpApplication(application);
    return kelvoran::RunProgram(application);
}
