#pragma once

#include "dialogs.h"
#include "generator/sector.h"
#include "table.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolButton;

namespace kelvoran {

class EditMenu;
class SectorDocument;
class SectorWindow;
class RecentFilesMenu;
class TAboutBox;
class WindowMenu;

// The main window: the menu, the speed bar, the status bar and the area in
// which the system windows live. Runs the file and generation commands on the
// system window that was activated last.
class TMDIHost final : public QMainWindow {
    Q_OBJECT
public:
    explicit TMDIHost(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TMDIHost() override;

    // Shown by About; created after the main window, owned by the program.
    void SetAboutBox(TAboutBox* aboutBox);

    QMenuBar* MainMenu;
    QMenu* Projekt;
    QAction* New;
    QAction* NeuerSektor;       // after New
    QAction* SektorAusOrdner;   // after NeuerSektor
    QAction* SystemeAlsDateien; // after SektorAusOrdner; on a sector window
    QAction* Open;
    RecentFilesMenu* ZuletztGeoeffnet; // after Open
    QAction* Save;
    QAction* Speichernunter1;
    QAction* KarteSpeichernUnter;
    QAction* Exportieren;
    QAction* Seitenansicht;
    QAction* Drucken;
    QAction* N1;
    QAction* About;
    QAction* N2;
    QAction* Quit;
    EditMenu* Bearbeiten; // after Projekt
    QStatusBar* Statusbar;
    QLabel* Status;    // "Startwert: N"
    QMenu* StatusMenu; // the bar's menu: copies the seed
    QFrame* Speedbar;
    QToolButton* ButtonNew;
    QToolButton* ButtonOpen;
    QToolButton* ButtonSave;
    QToolButton* ButtonAuto;
    QMenu* Ansicht;
    QAction* Systemkarte; // checkable; remembered between runs
    QAction* GanzeKarte;  // the whole map of the active sector window
    QAction* Notizen;     // checkable; remembered between runs
    // Checkable; every window at once. Not remembered: a program started
    // again shows the game master's view, never hides a system from them.
    QAction* Spieleransicht;
    QMenu* Fenster1;
    QAction* Nebeneinander1;
    QAction* berlappend1;
    QAction* SymboleAnordnen1;
    WindowMenu* FensterListe; // closing, the next window, the open windows
    QMdiArea* MdiArea;

    // The area's current system window, the one the commands act on: the one
    // activated last (also while the program is not the active application),
    // none before the first and after the last has closed.
    TTable* ActiveTable() const;
    // The open system windows, as the area has them.
    int TableCount() const;
    int SystemNumber() const { return systemNumber_; }
    // The open system windows, oldest first (see OpenTables).
    QList<TTable*> Tables() const;

    // The area's current sector window, as ActiveTable; none while a system
    // window is the current one.
    SectorWindow* ActiveSector() const;
    // The open sector windows, oldest first.
    QList<SectorWindow*> SectorWindows() const;
    // Shows a sector in a new sector window, which becomes the active one.
    SectorWindow* OpenSectorWindow(std::unique_ptr<SectorDocument> document);
    // Opens a sector file as OpenSystemFile opens a system file (which hands
    // sector files on to here): an open one comes to the front, one that
    // fails is reported with no window and nothing else changed.
    void OpenSectorFile(const QString& path);
    // The open sector window of that file, if there is one.
    SectorWindow* SectorOfFile(const QString& path) const;
    // The system of a sector's hex in a system window, captioned "Sektorname
    // – XXYY Name"; a second open brings the window there to the front.
    TTable* OpenSectorSystem(SectorWindow& sector, HexCoord hex);

    // Creates and shows a new system window captioned "System " and the
    // current SystemNumber; it becomes ActiveTable.
    TTable* OpenSystemWindow();
    // Opens the file in a new system window, as Open does once its dialog has
    // a path; also the way files named on the command line and the recent
    // files are opened. A file that is open already brings its window to the
    // front instead. The file is read before its window is made: a file that
    // fails is reported with no window for it, and the windows stay as they
    // were, the active one active.
    void OpenSystemFile(const QString& path);
    // The open system window of that file, if there is one.
    TTable* TableOfFile(const QString& path) const;
    // Makes it the active window, restored when it was minimised.
    void BringToFront(TTable* table);
    void SystemWindowClosed();
    // Save, Auto and the map's export are enabled while a system window is
    // open; the edit commands follow the active window, and the status bar
    // shows the seed of its roll.
    void UpdateActions();
    // For a few seconds in the status bar, over the seed, which then shows
    // again.
    void ShowStatusMessage(const QString& message);
    static constexpr int StatusMessageTimeout = 4000; // ms

    // Menu entries and speed buttons that do the same share their handler.
    void NewClick();
    // "Neuer Sektor...": asks for name, size, density and seed and shows the
    // rolled sector.
    void NeuerSektorClick();
    // "Sektor aus Ordner...": a new sector window of a folder's system files.
    void SektorAusOrdnerClick();
    void OpenClick();
    void SaveClick();
    void Speichernunter1Click();
    void KarteSpeichernUnterClick();
    void ExportierenClick();
    // Shows or hides the map in every system window, and remembers it.
    void SystemkarteClick(bool checked);
    // Shows or hides the notes panel in every system window, and remembers it.
    void NotizenClick(bool checked);
    // The players' view in every system window: the edit commands are off.
    void SpieleransichtClick(bool checked);
    void ButtonAutoClick();
    void AboutClick();
    void QuitClick();
    void Nebeneinander1Click();
    void berlappend1Click();
    void SymboleAnordnen1Click();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void CreateMenu();
    void CreateSpeedbar();
    void CreateStatusbar();
    QToolButton* AddSpeedButton(int left, const QIcon& picture, const QString& hint);
    // Runs one command; whatever it throws is shown in a "Fehler" dialog and
    // ends the command, and never reaches Qt's event loop.
    void RunCommand(const std::function<void()>& command);
    // OpenSystemWindow on a document that was filled before.
    TTable* OpenSystemWindow(std::unique_ptr<SystemDocument> document);
    // Connects and shows a system window made for the area.
    void AddSystemWindow(TTable* table);
    // Makes it the active window, restored when it was minimised.
    void BringWindowToFront(QMdiSubWindow* window);

    Dialogs& dialogs_;
    QPointer<TAboutBox> aboutBox_;
    int systemNumber_ = 0;
    int sectorNumber_ = 0;
};

} // namespace kelvoran
