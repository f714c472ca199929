#include "application.h"

#include "about_box.h"
#include "button_style.h"
#include "mdi_host.h"
#include "qt_dialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kelvoran {

void SetUpApplication(QApplication& application) {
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
