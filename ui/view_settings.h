#pragma once

#include <QByteArray>
#include <QList>
#include <QSettings>

#include <memory>

namespace kelvoran {

// The program's settings: under the application's name, and the
// organisation's where one is set.
std::unique_ptr<QSettings> ProgramSettings();

// What the program remembers between runs, per user: how the windows show
// their systems. Kept by QSettings under the application's name (and the
// organisation's, where one is set).

// Whether the system windows show the map below the grid; yes at first.
bool MapShownSetting();
void SetMapShownSetting(bool shown);

// Whether the system windows show the notes panel beside the grid and the
// map; no at first.
bool NotesShownSetting();
void SetNotesShownSetting(bool shown);

// Where the system windows put the line between the grid and the map: the
// heights of the two, as QSplitter::sizes gives them, which only count by
// their share; two thirds for the grid at first.
QList<int> SplitterSizesSetting();
void SetSplitterSizesSetting(const QList<int>& sizes);

// Where the main window was and how it was shown when it last closed, as
// QWidget::saveGeometry gives it; empty at first.
QByteArray MainWindowGeometrySetting();
void SetMainWindowGeometrySetting(const QByteArray& geometry);

} // namespace kelvoran
