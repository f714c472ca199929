#include "view_settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QString>

#include <memory>

namespace kelvoran {

namespace {

const QString MapShownKey = QStringLiteral("Ansicht/Systemkarte");
const QString MainWindowGeometryKey = QStringLiteral("Ansicht/Hauptfenster");

} // namespace

std::unique_ptr<QSettings> ProgramSettings() {
    const QString application = QCoreApplication::applicationName();
    // Without an organisation QSettings would file the settings under
    // "Unknown Organization" and report an error: they go in a folder of the
    // program's own name.
    QString organisation = QCoreApplication::organizationName();
    if (organisation.isEmpty())
        organisation = application;
    return std::make_unique<QSettings>(QSettings::UserScope, organisation, application);
}

bool MapShownSetting() {
    return ProgramSettings()->value(MapShownKey, true).toBool();
}

void SetMapShownSetting(bool shown) {
    ProgramSettings()->setValue(MapShownKey, shown);
}

QByteArray MainWindowGeometrySetting() {
    return ProgramSettings()->value(MainWindowGeometryKey).toByteArray();
}

void SetMainWindowGeometrySetting(const QByteArray& geometry) {
    ProgramSettings()->setValue(MainWindowGeometryKey, geometry);
}

} // namespace kelvoran
