#pragma once

#include "scripted_dialogs.h"
#include "ui/mdi_host.h"
#include "ui/sheet_model.h"
#include "ui/sheet_view.h"
#include "ui/table.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>

// Readable failure messages for Qt's texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace kelvoran {

// Lets the deferred release of closed windows happen.
inline void FlushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

inline std::string ToStd(const QString& text) {
    return text.toStdString();
}

// A main window with scripted dialogs and a folder for files.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        host = std::make_unique<TMDIHost>(dialogs);
        host->resize(800, 600);
        host->show();
    }

    void TearDown() override {
        host.reset();
        FlushDeferredDeletes();
        EXPECT_TRUE(dialogs.AllUsed()) << "dialog answers left over";
    }

    TTable* NewWindow() {
        host->New->trigger();
        return host->ActiveTable();
    }

    // As the user does it, with the window's own button: the area minimises
    // only its active window.
    void Minimise(TTable* table) const {
        host->MdiArea->setActiveSubWindow(table);
        table->showMinimized();
        EXPECT_TRUE(table->isMinimized()) << ToStd(table->Caption());
    }

    QString PathOf(const QString& name) const { return folder.filePath(name); }

    QString WriteFile(const QString& name, const QByteArray& bytes) const {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << ToStd(path);
        return file.readAll();
    }

    QStringList Captions() const {
        QStringList captions;
        for (TTable* table : host->Tables())
            captions.append(table->Caption());
        return captions;
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TMDIHost> host;
    QTemporaryDir folder;
};

// The header line of every file the program writes.
inline QByteArray HeaderLine() {
    return QByteArrayLiteral("Bahn;Lebenszone;Begleiter;Name;Typ;Gr\xF6\xDF"
                             "e;Atmosph\xE4re;Hydrografik;Klimatyp;Bev\xF6lkerungsgrad;"
                             "Siedlungstyp;Justizgrad;Kriminalit\xE4t;Service;Verf\xFCgbarkeit;"
                             "Datenraster\r\n");
}

// A cell edit closed with Return reaches the sheet a moment later. (Qt
// Test's QTRY macros report to Qt Test, not to GoogleTest.)
inline void ExpectCellSoon(const SystemSheet& sheet, int column, int row,
                           const std::string& expected) {
    (void)QTest::qWaitFor([&] { return sheet.CellText(column, row) == expected; }, 10000);
    EXPECT_EQ(sheet.CellText(column, row), expected);
}

// Types text as key presses; QTest::keyClicks knows ASCII keys only.
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// Types into a cell of the grid as a user would: the first key opens the
// editor, the rest go to it. With `finish`, Return closes the editor.
inline QLineEdit* TypeIntoCell(SheetView& view, int modelRow, int column, const QString& text,
                               bool finish) {
    view.setFocus();
    view.setCurrentIndex(view.model()->index(modelRow, column));
    TypeText(&view, text.left(1));
    auto* editor = qobject_cast<QLineEdit*>(view.Delegate()->OpenEditor());
    if (!editor) {
        ADD_FAILURE() << "typing opened no editor";
        return nullptr;
    }
    TypeText(editor, text.mid(1));
    if (finish) {
        QTest::keyClick(editor, Qt::Key_Return);
        return nullptr;
    }
    return editor;
}

} // namespace kelvoran
