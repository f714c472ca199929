#include "table.h"

#include "button_style.h"
#include "generator/generator.h"
#include "pictures.h"
#include "sheet_model.h"
#include "sheet_view.h"
#include "storage/system_file.h"

#include <QCloseEvent>

#include <algorithm>
#include <utility>

namespace kelvoran {

QString CaptionForPath(const QString& path) {
    const qsizetype last = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(last + 1);
}

TTable::TTable(Dialogs& dialogs, QWidget* parent) : QMdiSubWindow(parent), dialogs_(dialogs) {
    setAttribute(Qt::WA_DeleteOnClose); // released once its close event has returned
    setWindowTitle(QStringLiteral("Table"));
    setWindowIcon(TablePicture());
    resize(232, 267);

    // The model is made after the grid, so that it outlives the grid when
    // the window's children are deleted in the order they were made.
    StringGrid1 = new SheetView(this);
    model_ = new SheetTableModel(this);
    StringGrid1->setModel(model_);
    setWidget(StringGrid1);

    connect(model_, &SheetTableModel::TextTyped, this, [this] { modified_ = true; });
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                if (!(oldState & Qt::WindowActive) && (newState & Qt::WindowActive))
                    FormActivate();
            });
}

const SystemSheet& TTable::Sheet() const {
    return model_->Sheet();
}

void TTable::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// The window may be shown only after it was given a system (a main window
// that is shown after an Open): nothing here may touch the sheet, its name or
// Modified, which the constructor set up.
void TTable::FormShow() {
    SwitchOffButtonPictures();
}

void TTable::FormActivate() {
    if (!closed_)
        emit Activated();
}

void TTable::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    CommitOpenEditor();
    if (!closeAgreed_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        FormClose();
}

bool TTable::FormCloseQuery() {
    CommitOpenEditor();
    if (!modified_)
        return true;
    switch (dialogs_.ShowMessage(MessageKind::Confirmation, SaveChangesQuestion(windowTitle()),
                                 MessageButtons::YesNoCancel)) {
    case Answer::Yes:
        try {
            return SaveSystem();
        } catch (...) {
            ShowCurrentFailure(dialogs_);
        }
        return false;
    case Answer::No:
        return true;
    case Answer::Ok:
    case Answer::Cancel:
        break;
    }
    return false;
}

void TTable::CloseAgreed() {
    closeAgreed_ = true;
    close();
}

void TTable::FormClose() {
    closed_ = true;
    emit Closed();
    // Qt deletes the window (WA_DeleteOnClose) after this event has returned.
}

void TTable::CommitOpenEditor() {
    StringGrid1->CommitOpenEditor();
}

bool TTable::GenerateSystem(std::optional<std::uint64_t> seed) {
    CommitOpenEditor();
    if (Sheet().RowCount() > 2 && dialogs_.ShowMessage(MessageKind::Confirmation, DiscardQuestion(),
                                                       MessageButtons::OkCancel) != Answer::Ok)
        return false;
    SystemSheet rolled;
    Generator generator(rolled, source_);
    generator.GenerateSystem(seed);
    model_->ShowRolledSheet(std::move(rolled));
    modified_ = true;
    return true;
}

bool TTable::SaveSystem() {
    CommitOpenEditor();
    if (fileName_.isEmpty())
        return SaveSystemAs();
    return WriteSystemFile(fileName_);
}

bool TTable::SaveSystemAs() {
    CommitOpenEditor();
    const std::optional<QString> path = dialogs_.AskSavePath();
    if (!path)
        return false;
    // Both stay even when writing fails.
    fileName_ = *path;
    setWindowTitle(CaptionForPath(*path));
    return WriteSystemFile(*path);
}

bool TTable::WriteSystemFile(const QString& path) {
    CommitOpenEditor();
    try {
        kelvoran::WriteSystemFile(Sheet(), path);
    } catch (const FileError& error) {
        // A shared folder may take no new file while the file itself may be
        // written: the only way left is into the file, which loses the old
        // one if writing fails, so the user decides.
        if (error.FailureKind() != FileError::Kind::NoSafeReplace ||
            dialogs_.ShowMessage(MessageKind::Confirmation, OverwriteInPlaceQuestion(),
                                 MessageButtons::YesNo) != Answer::Yes)
            throw;
        kelvoran::WriteSystemFile(Sheet(), path, WriteMode::InPlace);
    }
    modified_ = false;
    return true;
}

bool TTable::ReadSystemFile(const QString& path) {
    // The caption names the file before it is opened.
    setWindowTitle(CaptionForPath(path));
    try {
        // The file arrives whole or not at all, and reaches the grid in one
        // reset instead of a signal for every cell of a big file.
        model_->SetSheet(kelvoran::ReadSystemFile(path));
        fileName_ = path;
        modified_ = false;
        return true;
    } catch (...) {
        ShowCurrentFailure(dialogs_);
    }
    // A window left open with the file's name would overwrite the file with
    // what it shows on the next Save: it goes, as for a rejected file. A new
    // window does not count as modified, so this asks nothing.
    close();
    return false;
}

} // namespace kelvoran
