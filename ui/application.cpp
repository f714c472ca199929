#include "application.h"

#include "about_box.h"
#include "button_style.h"
#include "mdi_host.h"
#include "qt_dialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace kelvoran {

void UseGermanSystemLocale() {
    // The C library takes the user's locale now: when Qt sets it again from
    // the environment changed below and de_DE is not installed, that call
    // fails and leaves this one (X11 titles depend on its character set).
    std::setlocale(LC_ALL, "");
    // LC_ALL would override the categories set here; its value goes on for
    // the others.
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        qputenv("LANG", all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_NUMERIC", "de_DE.UTF-8");
    qputenv("LC_TIME", "de_DE.UTF-8");
}

void SetUpApplication(QApplication& application) {
    // Qt sets the C library's locale from the environment; number parsing and
    // printing in C and C++ code must not turn to decimal commas.
    std::setlocale(LC_NUMERIC, "C");

    QApplication::setApplicationName(QStringLiteral("Kelvoran Creator"));

    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    auto* translator = new QTranslator(&application);
    if (translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;

    SwitchOffButtonPictures();
}

int RunProgram(QApplication& application) {
    QtDialogs dialogs;
    TMDIHost host(dialogs);
    dialogs.SetParent(&host);
    TAboutBox aboutBox;
    // The program ends when the main window closes, open about box or not.
    aboutBox.setAttribute(Qt::WA_QuitOnClose, false);
    host.SetAboutBox(&aboutBox);
    host.showMaximized();
    application.exec();
    return 0;
}

} // namespace kelvoran
