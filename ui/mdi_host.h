#pragma once

#include "dialogs.h"
#include "table.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolButton;

namespace kelvoran {

class TAboutBox;

// The main window: the menu, the speed bar, the status bar and the area in
// which the system windows live. Runs the file and generation commands on the
// system window that was activated last.
class TMDIHost final : public QMainWindow {
    Q_OBJECT
public:
    explicit TMDIHost(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TMDIHost() override;

    // Shown by About; created after the main window, owned by the program.
    void SetAboutBox(TAboutBox* aboutBox) { aboutBox_ = aboutBox; }

    QMenuBar* MainMenu;
    QMenu* Projekt;
    QAction* New;
    QAction* Open;
    QAction* Save;
    QAction* Speichernunter1;
    QAction* N1;
    QAction* About;
    QAction* N2;
    QAction* Quit;
    QStatusBar* Statusbar;
    QLabel* Status;
    QFrame* Speedbar;
    QToolButton* ButtonNew;
    QToolButton* ButtonOpen;
    QToolButton* ButtonSave;
    QToolButton* ButtonAuto;
    QMenu* Fenster1;
    QAction* Nebeneinander1;
    QAction* berlappend1;
    QAction* SymboleAnordnen1;
    QMdiArea* MdiArea;

    // The system window activated last; none before the first and after the
    // one it named has closed.
    TTable* ActiveTable() const { return activeTable_; }
    int TableCount() const { return tableCount_; }
    int SystemNumber() const { return systemNumber_; }
    // The open system windows, oldest first.
    QList<TTable*> Tables() const;

    // Creates, counts and shows a new system window captioned "System " and
    // the current SystemNumber; it becomes ActiveTable.
    TTable* OpenSystemWindow();
    void SystemWindowClosed(TTable* table);
    void SetActiveTable(TTable* table);

    void NewClick();
    void ButtonNewClick();
    void OpenClick();
    void ButtonOpenClick();
    void SaveClick();
    void ButtonSaveClick();
    void Speichernunter1Click();
    void ButtonAutoClick();
    void AboutClick();
    void QuitClick();
    void Nebeneinander1Click();
    void berlappend1Click();
    void SymboleAnordnen1Click();

protected:
    void showEvent(QShowEvent* event) override;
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

    Dialogs& dialogs_;
    TAboutBox* aboutBox_ = nullptr;
    QPointer<TTable> activeTable_;
    int tableCount_ = 0;
    int systemNumber_ = 0;
    bool shown_ = false;
};

} // namespace kelvoran
