/*
 * Lays out the windows of an MDI area around the icons of its minimised ones, and runs the part of
 * a menu that closes, switches and lists windows. ArrangeIcons stacks the icons from the bottom up
 * and returns the top of their rows, the height KeepAboveIcons takes and IconRowKeeper fits
 * maximised windows to. IconRowKeeper turns events into one queued Fit, while WindowMenu rebuilds
 * its entries as the menu opens. The windows are asked from the area anew each time, in creation
 * order.
 */
#include "window_menu.h"

#include "edit_menu.h"
#include "table.h"

#include <QAction>
#include <QActionGroup>
#include <QChildEvent>
#include <QEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <algorithm>

namespace kelvoran {

namespace {

QList<QMdiSubWindow*> Minimised(const QMdiArea& area) {
    QList<QMdiSubWindow*> icons;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && window->isMinimized())
            icons.append(window);
    return icons;
}

} // namespace

QList<TTable*> OpenTables(const QMdiArea& area) {
    QList<TTable*> tables;
    // isHidden looks only at the window's own state, so a window that was shown still counts while
    // the area around it is not visible.
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder))
        if (auto* table = qobject_cast<TTable*>(window); table && !table->isHidden())
            tables.append(table);
    return tables;
}

QList<QMdiSubWindow*> OpenWindows(const QMdiArea& area) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder))
        if (!window->isHidden())
            windows.append(window);
    return windows;
}

int ArrangeIcons(QMdiArea& area) {
    const QRect bounds = area.viewport()->rect();
    int left = 0;
    int bottom = bounds.height();
    int top = bounds.height();
    // In an area of 500 by 400, four icons of 200 by 30 go to (0, 370) and (200, 370); the third
    // would end at 600, so it starts a row at (0, 340), the fourth follows at (200, 340), and 340
    // is returned. The row's tallest icon sets where the next row stands.
    for (QMdiSubWindow* window : Minimised(area)) {
        const QSize size = window->size();
        if (left > 0 && left + size.width() > bounds.width()) {
            left = 0;
            bottom = top;
        }
        window->move(left, bottom - size.height());
        // Tiled or cascaded windows would otherwise lie over it.
        window->raise();
        top = std::min(top, bottom - size.height());
        left += size.width();
    }
    return top;
}

void KeepAboveIcons(QMdiArea& area, int iconsTop) {
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isVisible() || window->isMinimized() || window->isMaximized())
            continue;
        QRect bounds = window->geometry();
        if (bounds.bottom() < iconsTop)
            continue;
        // QRect's bottom is the last row inside the window, hence the 1: with icons from 340 a
        // window ends at 339. The minimum height wins over that, so a window starting at 330 still
        // reaches into the icons.
        bounds.setBottom(std::max(iconsTop - 1, bounds.top() + window->minimumSizeHint().height()));
        window->setGeometry(bounds);
    }
}

// Windows come under the keeper through the viewport's ChildAdded, so it must exist before the
// first one is added.
IconRowKeeper::IconRowKeeper(QMdiArea& area) : QObject(&area), area_(area) {
    area_.viewport()->installEventFilter(this);
    connect(&area_, &QMdiArea::subWindowActivated, this, &IconRowKeeper::Schedule);
}

bool IconRowKeeper::eventFilter(QObject* object, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
        if (object == area_.viewport())
            Schedule();
        break;
    case QEvent::ChildAdded:
        if (object == area_.viewport())
            if (auto* window =
                    qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child())) {
                window->installEventFilter(this);
                connect(window, &QMdiSubWindow::windowStateChanged, this, &IconRowKeeper::Schedule);
            }
        break;
    case QEvent::Hide:
    case QEvent::Show:
    case QEvent::ChildRemoved:
        Schedule();
        break;
    default:
        break;
    }
    return QObject::eventFilter(object, event);
}

// However many events arrive together, one Fit waits in the queue; it is dropped if the keeper is
// destroyed first.
void IconRowKeeper::Schedule() {
    if (scheduled_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &IconRowKeeper::Fit, Qt::QueuedConnection);
}

void IconRowKeeper::Fit() {
    // Cleared before the work, so that a change during it can queue another run.
    scheduled_ = false;
    QList<QMdiSubWindow*> maximised;
    for (QMdiSubWindow* window : area_.subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && window->isMaximized())
            maximised.append(window);
    // Without a maximised window the icons stay where they are.
    if (maximised.isEmpty())
        return;
    const QRect bounds = area_.viewport()->rect();
    const QRect free(0, 0, bounds.width(), ArrangeIcons(area_));
    for (QMdiSubWindow* window : maximised)
        if (window->geometry() != free)
            window->setGeometry(free);
}

WindowMenu::WindowMenu(QMenu& menu, QMdiArea& area)
    : QObject(&menu), menu_(menu), area_(area), list_(new QActionGroup(this)) {
    menu_.addSeparator();
    Schliessen = menu_.addAction(QStringLiteral("&Schließen"));
    // Ctrl+F4 and Ctrl+W on every platform, as the desktops' own keys.
    Schliessen->setShortcuts(
        StandardKeys(QKeySequence::Close, {Qt::CTRL | Qt::Key_F4, Qt::CTRL | Qt::Key_W}));
    NaechstesFenster = menu_.addAction(QStringLiteral("&Nächstes Fenster"));
    NaechstesFenster->setShortcuts(StandardKeys(QKeySequence::NextChild, {Qt::CTRL | Qt::Key_Tab}));
    listSeparator_ = menu_.addSeparator();
    list_->setExclusive(true);

    connect(Schliessen, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* window = area_.currentSubWindow())
            window->close();
    });
    connect(NaechstesFenster, &QAction::triggered, this, &WindowMenu::ActivateNext);
    connect(&menu_, &QMenu::aboutToShow, this, &WindowMenu::UpdateList);
    connect(&area_, &QMdiArea::subWindowActivated, this, &WindowMenu::TakeCloseKeys);
    Update();
    UpdateList();
}

void WindowMenu::ActivateNext() {
    // In the order the windows were made, round and round; the area's own
    // order is the order of use, which would only go back and forth.
    const QList<QMdiSubWindow*> tables = OpenWindows(area_);
    if (tables.isEmpty())
        return;
    // Without a current window in the list indexOf gives -1, and the step leads to the first one;
    // from the last of three, index 2, it wraps to 0 as well.
    const qsizetype current = tables.indexOf(area_.currentSubWindow());
    QMdiSubWindow* next = tables[(current + 1) % tables.size()];
    area_.setActiveSubWindow(next);
}

// The signal passes null when no window is active. One shared key is enough to strip an entry of
// all its shortcuts, so the inner loop can stop there.
void WindowMenu::TakeCloseKeys(QMdiSubWindow* window) {
    QMenu* systemMenu = window ? window->systemMenu() : nullptr;
    if (!systemMenu)
        return;
    for (QAction* entry : systemMenu->actions())
        for (const QKeySequence& key : Schliessen->shortcuts())
            if (entry->shortcuts().contains(key)) {
                entry->setShortcuts({});
                break;
            }
}

// No signal is connected to this, so it has to be called after a window opens or closes.
void WindowMenu::Update() {
    const bool open = !OpenWindows(area_).isEmpty();
    Schliessen->setEnabled(open);
    NaechstesFenster->setEnabled(open);
}

void WindowMenu::UpdateList() {
    // Only while the menu is not open, so no entry goes while it is chosen.
    for (QAction* entry : list_->actions())
        delete entry;
    const QList<QMdiSubWindow*> tables = OpenWindows(area_);
    listSeparator_->setVisible(!tables.isEmpty());
    QMdiSubWindow* active = area_.currentSubWindow();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        QMdiSubWindow* table = tables[i];
        QString caption = CaptionOfTitle(table->windowTitle());
        // A doubled "&" is shown as one instead of marking a shortcut letter. The caption is
        // filled in last below, so a "%1" inside it is left alone.
        caption.replace(u'&', QStringLiteral("&&"));
        // The first nine are chosen by their number.
        const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(caption)
                                   : QStringLiteral("%1 %2").arg(i + 1).arg(caption);
        QAction* entry = menu_.addAction(text);
        entry->setCheckable(true);
        entry->setChecked(table == active);
        list_->addAction(entry);
        // With the window as context the connection ends when it is destroyed, so the captured
        // pointer is not used after that.
        connect(entry, &QAction::triggered, table, [this, table] {
            if (table->isMinimized())
                table->showNormal();
            area_.setActiveSubWindow(table);
        });
    }
}

} // namespace kelvoran
