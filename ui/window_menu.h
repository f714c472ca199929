#pragma once

#include <QList>
#include <QObject>

class QAction;
class QActionGroup;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace kelvoran {

class TTable;

// The system windows of the area that are open, oldest first: a closed one
// is hidden until it is deleted, and left out.
QList<TTable*> OpenTables(const QMdiArea& area);
// Every open window of the area, system and sector windows, oldest first.
QList<QMdiSubWindow*> OpenWindows(const QMdiArea& area);

// Puts the icons of the minimised system windows in rows along the bottom of
// the area, left to right, the next row above when one is full, and above
// the other windows. Returns where the rows begin: the area's bottom edge
// when no window is minimised.
int ArrangeIcons(QMdiArea& area);

// Shortens the windows that reach into the icons' rows, beginning at
// `iconsTop`, so that they end above them.
void KeepAboveIcons(QMdiArea& area, int iconsTop);

// Keeps a maximised window above the icons of the minimised ones, which it
// would otherwise cover: it ends where their rows begin, and fills the area
// again when there are none. Follows the area's size and every window's
// state; goes with the area.
class IconRowKeeper final : public QObject {
    Q_OBJECT
public:
    explicit IconRowKeeper(QMdiArea& area);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Once the area and Qt have done their own layout.
    void Schedule();
    void Fit();

    QMdiArea& area_;
    bool scheduled_ = false;
};

// What the "Fenster" menu adds to its arrangements: closing the active
// system window, going to the next, and after a separator the list of the
// open system windows, the active one checked, as Qt's MDI example has it.
// Choosing an entry makes its window the active one.
class WindowMenu final : public QObject {
    Q_OBJECT
public:
    WindowMenu(QMenu& menu, QMdiArea& area);

    QAction* Schliessen;
    QAction* NaechstesFenster;

    // Enables the commands while a window is open.
    void Update();
    // Lists the windows as they are now; done each time the menu opens.
    void UpdateList();

private:
    void ActivateNext();
    // A system window's own close entry has the same keys, which would
    // make them reach neither; this menu's entry keeps them.
    void TakeCloseKeys(QMdiSubWindow* window);

    QMenu& menu_;
    QMdiArea& area_;
    QAction* listSeparator_;
    QActionGroup* list_;
};

} // namespace kelvoran
