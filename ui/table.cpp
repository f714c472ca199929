#include "table.h"

#include "button_style.h"
#include "generator/generator.h"
#include "mdi_host.h"
#include "pictures.h"
#include "sheet_model.h"
#include "sheet_view.h"

#include <QCloseEvent>

namespace kelvoran {

TTable::TTable(TMDIHost& host, Dialogs& dialogs)
    : host_(host), dialogs_(dialogs), model_(new SheetTableModel(sheet_, this)) {
    setAttribute(Qt::WA_DeleteOnClose); // released once its close event has returned
    setWindowTitle(QStringLiteral("Table"));
    setWindowIcon(TablePicture());
    resize(232, 267);

    StringGrid1 = new SheetView(sheet_, this);
    StringGrid1->setModel(model_);
    setWidget(StringGrid1);

    model_->OnRepaintRequested = [this] { StringGrid1->viewport()->repaint(); };
    sheet_.ConfirmDiscard = [this] {
        return dialogs_.ShowMessage(MessageKind::Confirmation, DiscardQuestion(),
                                    MessageButtons::OkCancel) == Answer::Ok;
    };

    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                if (!(oldState & Qt::WindowActive) && (newState & Qt::WindowActive))
                    FormActivate();
            });
}

TTable::~TTable() {
    // Activation may change while the area takes the window away.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr);
    // Grid and model go before the sheet they show.
    delete StringGrid1;
    delete model_;
}

void TTable::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TTable::FormShow() {
    sheet_.WriteHeaderTexts();
    sheet_.Modified = false;
    SwitchOffButtonPictures();
    SetFileName(sheet_, QString());
    sheet_.DiscardSystem();
}

void TTable::FormActivate() {
    if (!closed_)
        host_.SetActiveTable(this);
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
    if (!sheet_.Modified)
        return true;
    switch (dialogs_.ShowMessage(MessageKind::Confirmation, SaveChangesQuestion(windowTitle()),
                                 MessageButtons::YesNoCancel)) {
    case Answer::Yes:
        try {
            return SaveSystem();
        } catch (const FileError& error) {
            ShowError(dialogs_, error.Message());
        } catch (const std::exception& error) {
            ShowError(dialogs_, QString::fromLocal8Bit(error.what()));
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
    host_.SystemWindowClosed(this);
    // Qt deletes the window (WA_DeleteOnClose) after this event has returned.
}

void TTable::CommitOpenEditor() {
    StringGrid1->CommitOpenEditor();
}

bool TTable::GenerateSystem(std::optional<std::uint64_t> seed) {
    CommitOpenEditor();
    Generator generator(sheet_, source_);
    return generator.GenerateSystem(seed);
}

bool TTable::SaveSystem() {
    CommitOpenEditor();
    return kelvoran::SaveSystem(sheet_, *this);
}

bool TTable::SaveSystemAs() {
    CommitOpenEditor();
    return kelvoran::SaveSystemAs(sheet_, *this);
}

bool TTable::WriteSystemFile(const QString& path) {
    CommitOpenEditor();
    kelvoran::WriteSystemFile(sheet_, path);
    return true;
}

bool TTable::ReadSystemFile(const QString& path) {
    // The caption names the file before it is opened.
    SetCaption(CaptionForPath(path));
    ReadResult result = ReadResult::Accepted;
    QString failure;
    try {
        // One reset instead of a signal for every cell of a big file.
        model_->ChangeWholesale([&] { result = kelvoran::ReadSystemFile(sheet_, path); });
    } catch (const FileError& error) {
        failure = error.Message();
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    if (failure.isEmpty() && result == ReadResult::InvalidFormat)
        failure = QString::fromUtf8(InvalidFormatMessage.data(),
                                    static_cast<qsizetype>(InvalidFormatMessage.size()));
    if (failure.isEmpty())
        return true;
    ShowError(dialogs_, failure);
    // A window left open with the file's name would overwrite the file with
    // whatever part was read on the next Save: it goes, as for a rejected file.
    // A new window does not count as modified, so this asks nothing.
    close();
    return false;
}

std::optional<QString> TTable::AskSavePath() {
    return dialogs_.AskSavePath();
}

void TTable::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

} // namespace kelvoran
