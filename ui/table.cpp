#include "table.h"

#include "button_style.h"
#include "document/system_document.h"
#include "formats/file_formats.h"
#include "notes_panel.h"
#include "pictures.h"
#include "recent_files.h"
#include "render/map_painter.h"
#include "render/system_pages.h"
#include "sector_io.h"
#include "sheet_editor.h"
#include "sheet_model.h"
#include "sheet_view.h"
#include "storage/players_view.h"
#include "storage/system_file.h"
#include "storage/system_json.h"
#include "system_map.h"
#include "view_settings.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QSplitter>
#include <QStyle>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace kelvoran {

QString CaptionForPath(const QString& path) {
    const qsizetype last = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(last + 1);
}

namespace {
// Shown where the caption goes, "*" while the document is modified. Qt reads
// a doubled mark as the text "[*]", which a file's name may hold.
const QString ModifiedMark = QStringLiteral("[*]");
const QString MarkAsText = QStringLiteral("[*][*]");
} // namespace

QString TitleOfCaption(const QString& caption) {
    return QString(caption).replace(ModifiedMark, MarkAsText) + ModifiedMark;
}

QString CaptionOfTitle(const QString& title) {
    QString caption = title;
    if (caption.endsWith(ModifiedMark))
        caption.chop(ModifiedMark.size());
    return caption.replace(MarkAsText, ModifiedMark);
}

bool MayReplaceFile(Dialogs& dialogs, const QString& path) {
    const QFileInfo file(path);
    if (!file.exists() || file.isDir())
        return true;
    return dialogs.ShowMessage(MessageKind::Confirmation, ReplaceFileQuestion(CaptionForPath(path)),
                               MessageButtons::YesNo) == Answer::Yes;
}

bool SaveChangesAgreed(Dialogs& dialogs, const QString& caption,
                       const std::function<bool()>& save) {
    switch (dialogs.ShowMessage(MessageKind::Confirmation, SaveChangesQuestion(caption),
                                MessageButtons::YesNoCancel)) {
    case Answer::Yes:
        try {
            return save();
        } catch (...) {
            ShowCurrentFailure(dialogs);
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

namespace {
// What a window needs beyond its sheet to be shown: Qt's own records of the
// grid's rows, the threads it paints with, the map. Qt's code does not take
// running out of memory (a thread it cannot start leaves its painting
// waiting for ever), so a file that leaves less is refused as too large.
std::size_t RoomToShow(const SystemSheet& sheet) {
    return (std::size_t{256} << 20) + std::size_t{32} * static_cast<std::size_t>(sheet.RowCount());
}
} // namespace

std::optional<QString> ReadDocumentFile(SystemDocument& document, const QString& path) {
    const FileFormat& format = ReadFormatOfPath(path);
    // A system's JSON holds its notes and marks as well; a system file has
    // them beside it.
    JsonSystem system;
    if (QFile file(path); &format == FormatNamed(u"json") && file.open(QIODevice::ReadOnly))
        system = SystemFromJson(file, path);
    else
        system.sheet = format.read(path);
    try {
        RequireMemoryRoom(RoomToShow(system.sheet));
    } catch (const std::bad_alloc&) {
        throw TooLargeError(path);
    }
    if (&format != &SystemFileFormat()) {
        document.Load(std::move(system.sheet), std::move(system.notes), QString());
        return std::nullopt;
    }
    return kelvoran::ReadSystemFile(document, path);
}

TTable::TTable(Dialogs& dialogs, QWidget* parent)
    : TTable(dialogs, std::make_unique<SystemDocument>(), parent) {}

TTable::TTable(Dialogs& dialogs, std::unique_ptr<SystemDocument> document, QWidget* parent)
    : TTable(dialogs, *document, parent) {
    // Its own document goes with the window, after the grid and the map that
    // show it: the window's children are deleted in the order they were made.
    document.release()->setParent(this);
}

TTable::TTable(Dialogs& dialogs, SystemDocument& document, QWidget* parent)
    : QMdiSubWindow(parent), dialogs_(dialogs), document_(&document) {
    setAttribute(Qt::WA_DeleteOnClose); // released once its close event has returned
    SetCaption(QStringLiteral("Table"));
    setWindowIcon(TablePicture());
    resize(232, 267);

    // The model is made after the splitter with the grid, so that it
    // outlives the grid and the map when the window's children are deleted
    // in the order they were made.
    NotesSplitter = new QSplitter(Qt::Horizontal, this);
    NotesSplitter->setObjectName(QStringLiteral("Notizteiler"));
    NotesSplitter->setChildrenCollapsible(false);
    Splitter = new QSplitter(Qt::Vertical, NotesSplitter);
    Splitter->setChildrenCollapsible(false);
    StringGrid1 = new SheetView(Splitter);
    model_ = new SheetTableModel(document, this);
    StringGrid1->setModel(model_);
    // The header texts fit from the start, in an empty window too; rolls and
    // reads fit the columns again to what they bring.
    StringGrid1->resizeColumnsToContents();
    // Every change of the sheet, typed, rolled or read, redraws the map.
    Map = new SystemMapView(document, Splitter);
    Splitter->addWidget(StringGrid1);
    Splitter->addWidget(Map);
    // The map takes about a third of the height at first, or the share the
    // user gave it last, and keeps it as the window grows.
    Splitter->setStretchFactor(0, 2);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes(SplitterSizesSetting());
    // Remembered once a drag ends, not at every step of it.
    connect(Splitter, &QSplitter::splitterMoved, this, [this] { splitterMoved_ = true; });
    Splitter->handle(1)->installEventFilter(this);
    Notes = new NotesPanel(document, NotesSplitter);
    NotesSplitter->addWidget(Splitter);
    NotesSplitter->addWidget(Notes);
    NotesSplitter->setStretchFactor(0, 3);
    NotesSplitter->setStretchFactor(1, 1);
    Notes->hide();
    setWidget(NotesSplitter);

    QHeaderView* header = StringGrid1->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    ColumnMenu = new QMenu(this);
    ColumnMenu->setObjectName(QStringLiteral("Spaltenmenue"));
    SpalteVerborgen = ColumnMenu->addAction(QStringLiteral("Spalte nur für die Spielleitung"));
    SpalteVerborgen->setCheckable(true);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& pos) {
        menuColumn_ = header->logicalIndexAt(pos);
        if (menuColumn_ < 0 || players_)
            return;
        SpalteVerborgen->setChecked(document_->Notes().ColumnHidden(menuColumn_));
        ColumnMenu->popup(header->mapToGlobal(pos));
    });
    connect(SpalteVerborgen, &QAction::triggered, this, [this](bool hidden) {
        if (menuColumn_ >= 0 && !players_)
            document_->SetColumnHidden(menuColumn_, hidden, QStringLiteral("Nur Spielleitung"));
    });

    editor_ = new SheetEditor(*model_, *StringGrid1, this);
    setWindowModified(document.Modified());
    connect(&document, &SystemDocument::ModifiedChanged, this, &QWidget::setWindowModified);
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, Map,
            [this](const QModelIndex& current) {
                // Model row r is sheet row r + 1.
                Map->SetHighlightedRow(current.isValid() ? current.row() + 1 : 0);
                Notes->SetRow(current.isValid() ? current.row() + 1 : 0);
            });
    // Rows inserted or removed above move the current row without telling.
    connect(&document, &SystemDocument::Changed, Notes, [this] {
        const QModelIndex current = StringGrid1->currentIndex();
        Notes->SetRow(current.isValid() ? current.row() + 1 : 0);
        if (players_)
            ShowPlayersRowsAndColumns();
    });
    connect(Map, &SystemMapView::RowClicked, this, &TTable::SelectRow);
    // A refusal beeps; the status bar says why.
    const auto sayRefusal = [this](CellRefusal why) { emit StatusMessage(RefusalMessage(why)); };
    connect(model_, &SheetTableModel::TextRefused, this, sayRefusal);
    connect(StringGrid1->Delegate(), &CellDelegate::TextRefused, this, sayRefusal);
    connect(editor_, &SheetEditor::Done, this, &TTable::StatusMessage);
    connect(Map, &SystemMapView::StatusMessage, this, &TTable::StatusMessage);
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                if (!(oldState & Qt::WindowActive) && (newState & Qt::WindowActive))
                    FormActivate();
                // Restored from maximised or minimised: it comes back wide
                // enough for the columns.
                constexpr Qt::WindowStates shrunk = Qt::WindowMinimized | Qt::WindowMaximized;
                if ((oldState & shrunk) && !(newState & shrunk))
                    WidenToColumns(Place::MayMove);
            });
}

const SystemSheet& TTable::Sheet() const {
    return document_->Sheet();
}

bool TTable::Modified() const {
    return document_->Modified();
}

const QString& TTable::FileName() const {
    return document_->FilePath();
}

QString TTable::Caption() const {
    return CaptionOfTitle(windowTitle());
}

void TTable::SetCaption(const QString& caption) {
    setWindowTitle(TitleOfCaption(caption));
}

void TTable::SetSaveElsewhere(std::function<bool(bool as)> save) {
    saveElsewhere_ = std::move(save);
}

bool TTable::eventFilter(QObject* object, QEvent* event) {
    if (object == Splitter->handle(1) && event->type() == QEvent::MouseButtonRelease &&
        splitterMoved_) {
        splitterMoved_ = false;
        // A hidden map has no height to remember.
        if (Map->isVisible())
            SetSplitterSizesSetting(Splitter->sizes());
    }
    return QMdiSubWindow::eventFilter(object, event);
}

QSize TTable::ColumnsSize() const {
    // The grid's columns side by side, its frame, and room for the scroll
    // bar that a long system brings.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, StringGrid1);
    int grid =
        StringGrid1->horizontalHeader()->length() + 2 * StringGrid1->frameWidth() + scrollBar;
    if (!StringGrid1->verticalHeader()->isHidden())
        grid += StringGrid1->verticalHeader()->width();
    if (!Notes->isHidden())
        grid += Notes->sizeHint().width() + NotesSplitter->handleWidth();
    const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    return {grid + 2 * frame, height()};
}

void TTable::WidenToColumns(Place place) {
    const QMdiArea* area = mdiArea();
    if (!area || isMinimized() || isMaximized())
        return;
    const QRect bounds = area->viewport()->rect();
    QRect wanted = geometry();
    const int room = place == Place::Keep ? bounds.right() - wanted.left() + 1 : bounds.width();
    const int width = std::min(std::max(wanted.width(), ColumnsSize().width()), room);
    if (width <= wanted.width())
        return;
    wanted.setWidth(width);
    if (wanted.right() > bounds.right())
        wanted.moveRight(bounds.right());
    if (wanted.left() < bounds.left())
        wanted.moveLeft(bounds.left());
    setGeometry(wanted);
}

bool TTable::event(QEvent* event) {
    // Qt polishes a widget once, before it is first shown.
    if (event->type() == QEvent::Polish)
        FormShow();
    return QMdiSubWindow::event(event);
}

// The window may be shown first after its document was filled: a main window
// that is shown only after an Open, or a window opened on a document held
// elsewhere. So nothing here touches the document; a new one comes empty,
// unnamed and not modified.
void TTable::FormShow() {
    SwitchOffButtonPictures();
}

// A closed window is hidden until it is deleted.
void TTable::FormActivate() {
    if (!isHidden())
        emit Activated();
}

void TTable::closeEvent(QCloseEvent* event) {
    if (isHidden()) {
        event->accept();
        return;
    }
    CommitOpenEditor();
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        FormClose();
}

bool TTable::FormCloseQuery() {
    CommitOpenEditor();
    return !Modified() || saveElsewhere_ ||
           SaveChangesAgreed(dialogs_, Caption(), [this] { return SaveSystem(); });
}

// What closing does once it was agreed, without the question.
void TTable::CloseAgreed() {
    hide();
    FormClose();
    deleteLater();
}

void TTable::FormClose() {
    emit Closed();
    // Qt deletes the window (WA_DeleteOnClose) after this event has returned.
}

void TTable::CommitOpenEditor() {
    StringGrid1->CommitOpenEditor();
}

void TTable::CopySeed() {
    // The seed rolls the rows the players' view hides again.
    const std::optional<std::uint64_t> seed = players_ ? std::nullopt : document_->Seed();
    if (!seed)
        return;
    QGuiApplication::clipboard()->setText(QString::number(*seed));
    emit StatusMessage(QStringLiteral("Startwert kopiert: %1").arg(*seed));
}

bool TTable::GenerateSystem(std::optional<std::uint64_t> seed) {
    CommitOpenEditor();
    if (Sheet().RowCount() > 2 && dialogs_.ShowMessage(MessageKind::Confirmation, DiscardQuestion(),
                                                       MessageButtons::OkCancel) != Answer::Ok)
        return false;
    CommitOpenEditor();
    kelvoran::GenerateSystem(*document_, seed);
    StringGrid1->resizeColumnsToContents();
    return true;
}

bool TTable::SaveSystem() {
    CommitOpenEditor();
    if (saveElsewhere_)
        return saveElsewhere_(false);
    if (FileName().isEmpty())
        return SaveSystemAs();
    return WriteSystemFile(FileName());
}

bool TTable::SaveSystemAs() {
    CommitOpenEditor();
    if (saveElsewhere_)
        return saveElsewhere_(true);
    std::optional<QString> path;
    // No to replacing a file goes back to the dialog for another name, with
    // the name typed still there to be changed.
    do {
        path = dialogs_.AskSavePath(path.value_or(QString()));
        if (!path)
            return false;
    } while (!MayReplaceFile(dialogs_, *path));
    // Both stay even when writing fails.
    document_->SetFilePath(*path);
    SetCaption(CaptionForPath(*path));
    return WriteSystemFile(*path);
}

bool TTable::WriteSystemFile(const QString& path) {
    CommitOpenEditor();
    try {
        kelvoran::WriteSystemFile(*document_, path);
    } catch (const FileError& error) {
        // A shared folder may take no new file while the file itself may be
        // written: the only way left is into the file, which loses the old
        // one if writing fails, so the user decides.
        if (error.FailureKind() != FileError::Kind::NoSafeReplace ||
            dialogs_.ShowMessage(MessageKind::Confirmation, OverwriteInPlaceQuestion(),
                                 MessageButtons::YesNo) != Answer::Yes)
            throw;
        kelvoran::WriteSystemFile(*document_, path, WriteMode::InPlace);
    }
    emit FileUsed(path);
    emit StatusMessage(QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(path));
    return true;
}

std::optional<ExportChoice> TTable::AskOtherFilePath(
    const FormatList& formats,
    const std::function<std::optional<ExportChoice>(const ExportChoice& offered)>& ask,
    bool forPlayers) {
    CommitOpenEditor();
    // Offered under the window's name, without the system file's extension.
    QString name = Caption();
    if (name.endsWith(QStringLiteral(".KVX"), Qt::CaseInsensitive))
        name.chop(4);
    // A hex's caption, "Sektor – 0304 Name", holds names the user typed, in
    // which a "/" would offer a folder and other characters a file no stick
    // takes; a lone system's caption is its file's name and stays as it is.
    if (saveElsewhere_) {
        QStringList extensions;
        for (const FileFormat* format : formats)
            extensions.append(FormatText(format->extension));
        name = SafeOfferedName(name, extensions);
    }
    // As for the system file: No to replacing a file goes back to the dialog.
    return AskFileToWrite(
        name, ask, [this](const QString& path) { return MayReplaceFile(dialogs_, path); },
        forPlayers);
}

bool TTable::SaveMapAs() {
    const std::optional<ExportChoice> choice =
        AskOtherFilePath(MapFormats(), [this](const ExportChoice& offered) {
            std::optional<QString> chosen = dialogs_.AskMapSavePath(offered.path);
            return chosen ? std::optional<ExportChoice>({std::move(*chosen), false}) : std::nullopt;
        });
    if (!choice)
        return false;
    const QString& path = choice->path;
    // A name the dialog gave no picture's extension gets the first picture.
    const FormatList pictures = MapFormats();
    const FileFormat* format = FormatOfPath(path, pictures);
    WriteFormatFile(format ? *format : *pictures.front(), Sheet(), Caption(), path);
    RememberDialogFolder(path);
    emit StatusMessage(QStringLiteral("Karte gespeichert: ") + QDir::toNativeSeparators(path));
    return true;
}

bool TTable::ExportSystem() {
    const std::optional<ExportChoice> choice = AskOtherFilePath(
        ExportFormats(),
        [this](const ExportChoice& offered) {
            return dialogs_.AskExport(offered.path, offered.forPlayers);
        },
        players_);
    if (!choice)
        return false;
    const QString& path = choice->path;
    const bool forPlayers = choice->forPlayers;
    // Any other name gets the system for other programs, its JSON.
    const FileFormat* format = FormatOfPath(path, ExportFormats());
    WriteFormatFileFor(forPlayers ? Audience::Players : Audience::GameMaster,
                       format ? *format : *FormatNamed(u"json"), Sheet(), document_->Notes(),
                       Caption(), path);
    RememberDialogFolder(path);
    emit StatusMessage((forPlayers ? QStringLiteral("F\u00fcr Spieler exportiert: ")
                                   : QStringLiteral("Exportiert: ")) +
                       QDir::toNativeSeparators(path));
    return true;
}

void TTable::ShowPages(bool print) {
    CommitOpenEditor();
    // The preview paints from inside Qt's dialog, which no failure may pass
    // through: it is kept until the dialog is over and reported then.
    std::exception_ptr failure;
    dialogs_.ShowPagesFor(
        print,
        [this, &failure](QPrinter& printer, bool forPlayers) {
            if (failure)
                return;
            try {
                // Printed to a PDF, the pages carry the title an exported PDF has.
                printer.setDocName(SystemPdfTitle(Caption()));
                PaintThenEnd(printer, [&](QPainter& painter) {
                    if (!forPlayers) {
                        SystemPages(Sheet(), Caption(), QDate::currentDate())
                            .Paint(painter, printer);
                        return;
                    }
                    const PlayersSystem players = ForPlayers(Sheet(), document_->Notes());
                    SystemPages(players.sheet, Caption(), QDate::currentDate())
                        .Paint(painter, printer);
                });
            } catch (...) {
                failure = std::current_exception();
            }
        },
        players_);
    if (failure)
        std::rethrow_exception(failure);
}

void TTable::SetMapShown(bool shown) {
    Map->setVisible(shown);
}

void TTable::SetNotesShown(bool shown) {
    Notes->setVisible(shown);
}

void TTable::SetPlayersView(bool on) {
    if (on == players_)
        return;
    CommitOpenEditor();
    players_ = on;
    Model().SetPlayersView(on);
    Notes->SetPlayersView(on);
    Map->SetPlayersView(on);
    ShowPlayersRowsAndColumns();
    // A hidden cell left current would still be copied, and its row's
    // notes shown: the first cell the players see is current instead.
    const QModelIndex current = StringGrid1->currentIndex();
    if (!on || (current.isValid() && !StringGrid1->isRowHidden(current.row()) &&
                !StringGrid1->isColumnHidden(current.column())))
        return;
    int row = 0;
    while (row < model_->rowCount() && StringGrid1->isRowHidden(row))
        ++row;
    int column = 0;
    while (column < ColumnCount && StringGrid1->isColumnHidden(column))
        ++column;
    StringGrid1->setCurrentIndex(model_->index(row, column));
}

void TTable::ShowPlayersRowsAndColumns() {
    const SystemNotes& notes = document_->Notes();
    for (int c = 0; c < ColumnCount; ++c)
        StringGrid1->setColumnHidden(c, players_ && notes.ColumnHidden(c));
    // Only the rows that are hidden now or were before are touched: a long
    // sheet with a few marks costs a few calls.
    QHeaderView* rows = StringGrid1->verticalHeader();
    for (int r = 0; rows->hiddenSectionCount() > 0 && r < model_->rowCount(); ++r)
        if (rows->isSectionHidden(r))
            StringGrid1->setRowHidden(r, false);
    if (!players_ || (notes.Rows().empty() && !notes.SystemHidden()))
        return;
    // Model row r is sheet row r + 1; the trailing row stays.
    const std::vector<int> shown = PlayersRows(Sheet(), notes);
    int next = 1;
    for (const int row : shown) {
        for (; next < row; ++next)
            StringGrid1->setRowHidden(next - 1, true);
        next = row + 1;
    }
    for (; next < Sheet().RowCount() - 1; ++next)
        StringGrid1->setRowHidden(next - 1, true);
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

bool TTable::ReadSystemFile(const QString& path) {
    // The caption names the file before it is opened.
    SetCaption(CaptionForPath(path));
    try {
        const std::optional<QString> message = ReadDocumentFile(*document_, path);
        ShowReadFile(path);
        if (message)
            dialogs_.ShowMessage(MessageKind::Information, *message, MessageButtons::Ok);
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

void TTable::ShowReadFile(const QString& path) {
    SetCaption(CaptionForPath(path));
    StringGrid1->resizeColumnsToContents();
    emit FileUsed(path);
}

} // namespace kelvoran
