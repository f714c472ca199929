#include "ui/window_menu.h"
#include "ui_fixture.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QSplitter>

namespace kelvoran {
namespace {

class WindowSizes : public HostTest {};

// The area goes back through the windows in the order they were used, not
// in the order they were made or stacked.
TEST_F(WindowSizes, ClosingTheActiveWindowActivatesTheOneUsedBefore) {
    TTable* first = NewWindow();
    TTable* second = NewWindow();
    TTable* third = NewWindow();
    host->MdiArea->setActiveSubWindow(first);
    host->MdiArea->setActiveSubWindow(second);
    ASSERT_TRUE(second->close());
    FlushDeferredDeletes();
    EXPECT_EQ(host->ActiveTable(), first) << ToStd(host->ActiveTable()->Caption());
    host->FensterListe->NaechstesFenster->trigger();
    EXPECT_EQ(host->ActiveTable(), third);
    ASSERT_TRUE(third->close());
    FlushDeferredDeletes();
    EXPECT_EQ(host->ActiveTable(), first);
}

// A window shows its sixteen columns side by side where the area is wide
// enough: the grid's visible part is at least as wide as the columns.
void ExpectAllColumnsShown(TTable* table) {
    QCoreApplication::processEvents();
    const SheetView& grid = *table->StringGrid1;
    EXPECT_GE(grid.viewport()->width(), grid.horizontalHeader()->length())
        << ToStd(table->Caption()) << " is " << table->width() << " wide";
}

TEST_F(WindowSizes, CascadedWindowsShowTheSixteenColumns) {
    host->resize(1900, 1000);
    QCoreApplication::processEvents();
    NewWindow();
    NewWindow();
    NewWindow();
    host->berlappend1->trigger();
    const QRect area = host->MdiArea->viewport()->rect();
    for (TTable* table : host->Tables()) {
        EXPECT_FALSE(table->isMaximized());
        EXPECT_TRUE(area.contains(table->geometry())) << ToStd(table->Caption());
        ExpectAllColumnsShown(table);
    }
}

TEST_F(WindowSizes, ARestoredWindowShowsTheSixteenColumns) {
    host->resize(1900, 1000);
    QCoreApplication::processEvents();
    TTable* table = NewWindow();
    ASSERT_TRUE(table->GenerateSystem(10));
    ASSERT_TRUE(table->isMaximized());
    table->showNormal();
    EXPECT_TRUE(host->MdiArea->viewport()->rect().contains(table->geometry()));
    ExpectAllColumnsShown(table);
}

// In a narrow area the windows stay inside it and scroll instead.
TEST_F(WindowSizes, ANarrowAreaKeepsTheWindowsInside) {
    host->resize(500, 400);
    QCoreApplication::processEvents();
    NewWindow();
    NewWindow();
    host->berlappend1->trigger();
    const QRect area = host->MdiArea->viewport()->rect();
    for (TTable* table : host->Tables())
        EXPECT_LE(table->geometry().right(), area.right()) << ToStd(table->Caption());
}

// A maximised window ends above the icons of the minimised ones, which stay
// inside the area and uncovered, also after the main window was resized.
TEST_F(WindowSizes, AMaximisedWindowLeavesTheIconsInSight) {
    TTable* icon = NewWindow();
    TTable* other = NewWindow();
    Minimise(icon);
    other->showMaximized();
    host->MdiArea->setActiveSubWindow(other);
    for (const QSize size : {QSize(800, 600), QSize(1000, 700)}) {
        host->resize(size);
        QCoreApplication::processEvents();
        ASSERT_TRUE(other->isMaximized());
        ASSERT_TRUE(icon->isMinimized());
        const QRect area = host->MdiArea->viewport()->rect();
        const QRect iconBounds = icon->geometry();
        EXPECT_TRUE(icon->isVisible());
        EXPECT_TRUE(area.contains(iconBounds));
        EXPECT_FALSE(other->geometry().intersects(iconBounds));
        EXPECT_EQ(other->geometry().top(), 0);
        EXPECT_EQ(other->geometry().width(), area.width());
        EXPECT_EQ(other->geometry().bottom() + 1, iconBounds.top()) << "it takes the rest";
    }
    // Without icons it fills the area again.
    ASSERT_TRUE(icon->close());
    FlushDeferredDeletes();
    QCoreApplication::processEvents();
    EXPECT_EQ(other->geometry(), host->MdiArea->viewport()->rect());
}

// Drags the handle between the grid and the map by `dy` pixels.
void DragSplitter(QSplitter& splitter, int dy) {
    QWidget* handle = splitter.handle(1);
    const QPoint start = handle->rect().center();
    const QPoint end = start + QPoint(0, dy);
    QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(end), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
}

double MapShare(const TTable& table) {
    const QList<int> sizes = table.Splitter->sizes();
    return static_cast<double>(sizes[1]) / (sizes[0] + sizes[1]);
}

TEST_F(WindowSizes, TheSplitterComesBackInANewMainWindow) {
    TTable* table = NewWindow();
    QCoreApplication::processEvents();
    const double before = MapShare(*table);
    DragSplitter(*table->Splitter, -table->Splitter->height() / 4);
    const double moved = MapShare(*table);
    ASSERT_GT(moved, before + 0.1) << "the drag moved the handle";

    TMDIHost again(dialogs);
    again.resize(host->size());
    again.show();
    again.New->trigger();
    TTable* later = again.ActiveTable();
    ASSERT_NE(later, nullptr);
    QCoreApplication::processEvents();
    EXPECT_NEAR(MapShare(*later), moved, 0.02);
    // A window made after the drag in the same run takes it too.
    EXPECT_NEAR(MapShare(*NewWindow()), moved, 0.02);
}

} // namespace
} // namespace kelvoran
