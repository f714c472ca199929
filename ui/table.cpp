#include "table.h"

#include "button_style.h"
#include "generator/generator.h"
#include "generator/system_reading.h"
#include "map_export.h"
#include "pictures.h"
#include "sheet_editor.h"
#include "sheet_model.h"
#include "sheet_view.h"
#include "storage/system_file.h"
#include "storage/system_json.h"
#include "storage/table_export.h"
#include "system_map.h"
#include "system_pages.h"

#include <QCloseEvent>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QSplitter>

#include <algorithm>
#include <cerrno>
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

    // The model is made after the splitter with the grid, so that it
    // outlives the grid and the map when the window's children are deleted
    // in the order they were made.
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setChildrenCollapsible(false);
    StringGrid1 = new SheetView(Splitter);
    model_ = new SheetTableModel(this);
    StringGrid1->setModel(model_);
    Map = new SystemMapView(model_->Sheet(), Splitter);
    Splitter->addWidget(StringGrid1);
    Splitter->addWidget(Map);
    // The map takes about a third of the height, and keeps it as the window
    // grows.
    Splitter->setStretchFactor(0, 2);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({2000, 1000});
    setWidget(Splitter);

    editor_ = new SheetEditor(*model_, *StringGrid1, this);
    // Every change of the sheet, typed, rolled or read, redraws the map.
    const auto redraw = [this] { Map->SheetChanged(); };
    connect(model_, &QAbstractItemModel::dataChanged, Map,
            [this](const QModelIndex& first, const QModelIndex& last) {
                // Model row r is sheet row r + 1.
                Map->CellsChanged(first.row() + 1, last.row() + 1);
            });
    connect(model_, &QAbstractItemModel::rowsInserted, Map, redraw);
    connect(model_, &QAbstractItemModel::rowsRemoved, Map, redraw);
    connect(model_, &QAbstractItemModel::modelReset, Map, redraw);
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, Map,
            [this](const QModelIndex& current) {
                // Model row r is sheet row r + 1.
                Map->SetHighlightedRow(current.isValid() ? current.row() + 1 : 0);
            });
    connect(Map, &SystemMapView::RowClicked, this, &TTable::SelectRow);
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                if (!(oldState & Qt::WindowActive) && (newState & Qt::WindowActive))
                    FormActivate();
            });
}

const SystemSheet& TTable::Sheet() const {
    return model_->Sheet();
}

bool TTable::Modified() const {
    return editor_->Modified();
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
    if (!Modified())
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
    // The window picks the clock's seed itself, to show it.
    const std::uint64_t used = seed.value_or(ClockSeed());
    SystemSheet rolled;
    Generator generator(rolled, source_);
    generator.GenerateSystem(used);
    editor_->ShowRoll(std::move(rolled), used);
    StringGrid1->resizeColumnsToContents();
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
    std::optional<QString> path;
    // No to replacing a file goes back to the dialog for another name.
    do {
        path = dialogs_.AskSavePath();
        if (!path)
            return false;
    } while (!MayReplace(*path));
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
    editor_->MarkSaved();
    emit FileUsed(path);
    return true;
}

bool TTable::MayReplace(const QString& path) {
    // A folder is no file to replace: writing to it fails with its own error.
    const QFileInfo file(path);
    if (!file.exists() || file.isDir())
        return true;
    return dialogs_.ShowMessage(MessageKind::Confirmation,
                                ReplaceFileQuestion(CaptionForPath(path)),
                                MessageButtons::YesNo) == Answer::Yes;
}

std::optional<QString>
TTable::AskOtherFilePath(std::optional<QString> (Dialogs::*ask)(const QString& name)) {
    CommitOpenEditor();
    // Offered under the window's name, without the system file's extension.
    QString name = windowTitle();
    if (name.endsWith(QStringLiteral(".KVX"), Qt::CaseInsensitive))
        name.chop(4);
    std::optional<QString> path;
    // As for the system file: No to replacing a file goes back to the dialog.
    do {
        path = (dialogs_.*ask)(name);
        if (!path)
            return std::nullopt;
    } while (!MayReplace(*path));
    return path;
}

bool TTable::SaveMapAs() {
    const std::optional<QString> path = AskOtherFilePath(&Dialogs::AskMapSavePath);
    if (!path)
        return false;
    WriteMapFile(ReadSystem(Sheet()), *path, MapFormatOfPath(*path).value_or(MapFormat::Png),
                 windowTitle());
    return true;
}

bool TTable::ExportSystem() {
    const std::optional<QString> path = AskOtherFilePath(&Dialogs::AskExportPath);
    if (!path)
        return false;
    const QString suffix = QFileInfo(*path).suffix().toLower();
    if (const std::optional<MapFormat> picture = MapFormatOfPath(*path)) {
        WriteMapFile(ReadSystem(Sheet()), *path, *picture, windowTitle());
        return true;
    }
    QByteArray bytes;
    if (suffix == u"pdf")
        bytes = SystemPdf(Sheet(), windowTitle(), QDate::currentDate());
    else if (suffix == u"csv")
        bytes = QByteArray::fromStdString(SystemCsv(Sheet()));
    else if (suffix == u"md")
        bytes = QByteArray::fromStdString(SystemMarkdown(Sheet(), windowTitle()));
    else
        bytes = SystemJson(Sheet());
    WritePictureFile(bytes, *path);
    return true;
}

void TTable::ShowPages(bool print) {
    CommitOpenEditor();
    dialogs_.ShowPages(print, [this](QPrinter& printer) {
        QPainter painter(&printer);
        SystemPages(Sheet(), windowTitle(), QDate::currentDate()).Paint(painter, printer);
    });
}

void TTable::SetMapShown(bool shown) {
    Map->setVisible(shown);
}

void TTable::SelectRow(int row) {
    CommitOpenEditor();
    const QModelIndex current = StringGrid1->currentIndex();
    const QModelIndex index =
        model_->index(row - 1, current.isValid() ? current.column() : colName);
    if (!index.isValid())
        return;
    StringGrid1->setCurrentIndex(index);
    StringGrid1->scrollTo(index);
}

namespace {

SystemSheet ReadSystemJson(const QString& path) {
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        throw FileError(QStringLiteral("Die Datei %1 konnte nicht ge\u00f6ffnet werden: %2")
                            .arg(path, ReasonForErrno(error != 0 ? error : ENOENT)));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(
            QStringLiteral("Die Datei %1 konnte nicht gelesen werden: Lesefehler").arg(path));
    return SheetFromJson(bytes, path);
}

} // namespace

bool TTable::ReadSystemFile(const QString& path) {
    // The caption names the file before it is opened.
    setWindowTitle(CaptionForPath(path));
    try {
        // A system's JSON comes in as its rows. The window takes no file name
        // from it: Save writes a system file, never over the JSON.
        if (QFileInfo(path).suffix().compare(u"json", Qt::CaseInsensitive) == 0) {
            model_->SetSheet(ReadSystemJson(path));
            fileName_.clear();
            editor_->Forget();
            StringGrid1->resizeColumnsToContents();
            emit FileUsed(path);
            return true;
        }
        // The file arrives whole or not at all, and reaches the grid in one
        // reset instead of a signal for every cell of a big file.
        model_->SetSheet(kelvoran::ReadSystemFile(path));
        fileName_ = path;
        editor_->Forget();
        StringGrid1->resizeColumnsToContents();
        emit FileUsed(path);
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
