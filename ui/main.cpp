#include "application.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    kelvoran::SetUpApplication(application);
    return kelvoran::RunProgram(application);
}
