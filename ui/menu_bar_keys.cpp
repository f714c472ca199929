#include "menu_bar_keys.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QWidget>

namespace kelvoran {

MenuBarKeys::MenuBarKeys(QMenuBar& menuBar, QMdiArea& area)
    : QObject(&menuBar), menuBar_(menuBar), area_(area) {
    menuBar_.installEventFilter(this);
}

bool MenuBarKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &menuBar_ || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // While a menu's title is highlighted the menu bar is being worked with
    // by the keyboard, and it keeps its keys.
    if (menuBar_.activeAction())
        return false;
    QMdiSubWindow* current = area_.currentSubWindow();
    if (!current || !current->isVisible())
        return false;
    // The widget in the window that had the keyboard last, or else the first
    // that takes it by Tab: the grid of a system window.
    QWidget* target = current->focusWidget();
    if (!target || target == current || !target->isVisible()) {
        target = current;
        for (QWidget* child : current->findChildren<QWidget*>())
            if ((child->focusPolicy() & Qt::TabFocus) && child->isVisible() && child->isEnabled()) {
                target = child;
                break;
            }
    }
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace kelvoran
