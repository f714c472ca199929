#pragma once

#include <QObject>

class QMdiArea;
class QMenuBar;

namespace kelvoran {

// Keeps Tab and Shift+Tab in the system window the user works in while the
// keyboard is in the main window's menu bar, where it stays when the widget
// it came from is gone (a cell's editor that a command closed). From there
// the keys would follow the main window's chain of widgets to the first
// system window and make it the active one; only Ctrl+Tab and the Fenster
// menu change windows. Owned by the menu bar it watches.
class MenuBarKeys final : public QObject {
    Q_OBJECT
public:
    MenuBarKeys(QMenuBar& menuBar, QMdiArea& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenuBar& menuBar_;
    QMdiArea& area_;
};

} // namespace kelvoran
