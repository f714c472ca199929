/*
 * Reads and writes the view choices that outlast a run, each under its own key in the group
 * "Ansicht". Every getter and setter opens a QSettings of its own through ProgramSettings and
 * drops it when the statement ends, so nothing is cached here and a getter sees what the last
 * setter stored. A key that was never written gives the default its getter carries.
 */
#include "view_settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace kelvoran {

namespace {

const QString MapShownKey = QStringLiteral("Ansicht/Systemkarte");
const QString NotesShownKey = QStringLiteral("Ansicht/Notizen");
const QString MainWindowGeometryKey = QStringLiteral("Ansicht/Hauptfenster");
const QString SplitterSizesKey = QStringLiteral("Ansicht/Kartenteiler");

} // namespace

// The application's name has to be set before the first call and stay as it is, since it decides
// where the values are looked up.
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

bool NotesShownSetting() {
    return ProgramSettings()->value(NotesShownKey, false).toBool();
}

void SetNotesShownSetting(bool shown) {
    ProgramSettings()->setValue(NotesShownKey, shown);
}

QList<int> SplitterSizesSetting() {
    const QVariantList stored = ProgramSettings()->value(SplitterSizesKey).toList();
    QList<int> sizes;
    // An entry that is no number becomes 0 and so fails the check below, as does the empty list of
    // a key never written. Stored heights of 600 and 0, a hidden map, give 2000 and 1000 instead.
    for (const QVariant& size : stored)
        sizes.append(size.toInt());
    // Anything else than two heights that both show is no position.
    if (sizes.size() != 2 || sizes[0] <= 0 || sizes[1] <= 0)
        return {2000, 1000};
    return sizes;
}

void SetSplitterSizesSetting(const QList<int>& sizes) {
    QVariantList stored;
    for (const int size : sizes)
        stored.append(size);
    ProgramSettings()->setValue(SplitterSizesKey, stored);
}

QByteArray MainWindowGeometrySetting() {
    return ProgramSettings()->value(MainWindowGeometryKey).toByteArray();
}

void SetMainWindowGeometrySetting(const QByteArray& geometry) {
    ProgramSettings()->setValue(MainWindowGeometryKey, geometry);
}

} // namespace kelvoran
