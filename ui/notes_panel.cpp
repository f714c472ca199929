/*
 * Shows notes as rendered Markdown, lets them be edited as plain text and carries the edits
 * straight into a document. A NoteEditor only emits what the user typed or ticked; NotesPanel
 * turns that into a change of the system or sector document, and the documents' change signals
 * lead back to Refresh, which fills the widgets anew. Two flags break this circle: updating_ in
 * the editor and refreshing_ in the panel keep changes made by the code from being taken for the
 * user's. Beside a sector, FollowHex picks the system and Attach moves the signal connections to
 * it before Refresh runs.
 */
#include "notes_panel.h"

#include "document/sector_document.h"
#include "document/system_document.h"
#include "storage/players_view.h"
#include "storage/windows1252.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kelvoran {

namespace {
// The names that go with the changes to a document: NoteChange for texts and for the notes without
// a row, MarkChange for the checkboxes.
const QString NoteChange = QStringLiteral("Notiz");
const QString MarkChange = QStringLiteral("Nur Spielleitung");
} // namespace

NoteEditor::NoteEditor(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    pages_ = new QStackedWidget(this);
    View = new QTextBrowser(pages_);
    View->setObjectName(name + QStringLiteral("Ansicht"));
    View->setOpenExternalLinks(true);
    // Mouse events of a scroll area go to its viewport, not to the view itself, so the filter for
    // clicks sits there.
    View->viewport()->installEventFilter(this);
    Text = new QPlainTextEdit(pages_);
    Text->setObjectName(name + QStringLiteral("Text"));
    pages_->addWidget(View);
    pages_->addWidget(Text);
    Edit = new QPushButton(QStringLiteral("Bearbeiten"), this);
    Edit->setObjectName(name + QStringLiteral("Bearbeiten"));
    Secret = new QCheckBox(QStringLiteral("Nur Spielleitung"), this);
    Secret->setObjectName(name + QStringLiteral("Spielleitung"));
    // Set before toggled is connected below, so no SecretToggled goes out for it.
    Secret->setChecked(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Secret);
    buttons->addStretch();
    buttons->addWidget(Edit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    connect(Edit, &QPushButton::clicked, this, [this] {
        if (Editing())
            StopEditing();
        else
            StartEditing();
    });
    // textChanged also fires when SetNote puts a text in; without updating_ that would go to the
    // document as if typed.
    connect(Text, &QPlainTextEdit::textChanged, this, [this] {
        if (!updating_)
            emit TextTyped(Text->toPlainText());
    });
    // toggled fires for the setChecked in SetNote as well, hence the same guard.
    connect(Secret, &QCheckBox::toggled, this, [this](bool checked) {
        if (!updating_)
            emit SecretToggled(checked);
    });
}

// The page in front is the only record of the mode, so it cannot disagree with what is seen.
bool NoteEditor::Editing() const {
    return pages_->currentWidget() == Text;
}

// Does nothing when read-only, so the button and the click on the view need no check of their own.
void NoteEditor::StartEditing() {
    if (readOnly_ || Editing())
        return;
    pages_->setCurrentWidget(Text);
    Edit->setText(QStringLiteral("Fertig"));
    Text->setFocus();
}

void NoteEditor::StopEditing() {
    if (!Editing())
        return;
    pages_->setCurrentWidget(View);
    Edit->setText(QStringLiteral("Bearbeiten"));
    // While editing, SetNote leaves the view at its old text, so the view has to catch up here.
    ShowRendered();
}

// Takes the text from the editor, which holds the note in both modes. An empty note leaves the
// view's document empty, so it is set again each time, which costs next to nothing.
void NoteEditor::ShowRendered() {
    const QString text = Text->toPlainText();
    // Rendering a long note is dear; it is done only when shown and changed.
    if (text == markdown_ && !View->document()->isEmpty())
        return;
    markdown_ = text;
    View->setMarkdown(text);
}

// Shows the note without emitting TextTyped or SecretToggled. An open editor stays open.
void NoteEditor::SetNote(const Note& note) {
    updating_ = true;
    const QString text = QString::fromStdString(note.text);
    // Typing told the document the editor's own text: it stays, cursor and
    // all. Undo or another row bring another text.
    if (Text->toPlainText() != text)
        Text->setPlainText(text);
    if (!Editing())
        ShowRendered();
    Secret->setChecked(note.hidden);
    updating_ = false;
}

// An open editor is closed, because with the button hidden the user could not leave it. Turning
// read-only off again leaves the note rendered.
void NoteEditor::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (readOnly)
        StopEditing();
    Edit->setVisible(!readOnly);
    Secret->setVisible(!readOnly);
}

// Sees the events of the viewport before the view does. The release counts, not the press, and
// StartEditing refuses by itself when read-only.
bool NoteEditor::eventFilter(QObject* object, QEvent* event) {
    // A click on the rendered note edits it; a link is followed instead.
    if (object == View->viewport() && event->type() == QEvent::MouseButtonRelease &&
        View->anchorAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isEmpty())
        StartEditing();
    // The base returns false, so the event still reaches the view, which follows a link on its
    // own.
    return QWidget::eventFilter(object, event);
}

NotesPanel::NotesPanel(SystemDocument& document, QWidget* parent)
    : NotesPanel(&document, nullptr, parent) {}

NotesPanel::NotesPanel(SectorDocument& sector, QWidget* parent)
    : NotesPanel(nullptr, &sector, parent) {}

// Both public constructors end here, with exactly one of the two pointers set; sector_ tells the
// two modes apart from then on.
NotesPanel::NotesPanel(SystemDocument* document, SectorDocument* sector, QWidget* parent)
    : QWidget(parent), sector_(sector) {
    setObjectName(QStringLiteral("Notizen"));
    Tabs = new QTabWidget(this);

    auto* rowPage = rowPage_ = new QWidget(Tabs);
    RowTitle = new QLabel(rowPage);
    RowTitle->setObjectName(QStringLiteral("NotizZeile"));
    // The title holds names from the sheet: as plain text, a name with markup in it is shown as
    // written instead of being formatted.
    RowTitle->setTextFormat(Qt::PlainText);
    RowSecret = new QCheckBox(QStringLiteral("Zeile nur für die Spielleitung"), rowPage);
    RowSecret->setObjectName(QStringLiteral("ZeileSpielleitung"));
    RowNote = new NoteEditor(QStringLiteral("Zeilennotiz"), rowPage);
    auto* rowLayout = new QVBoxLayout(rowPage);
    rowLayout->addWidget(RowTitle);
    rowLayout->addWidget(RowSecret);
    rowLayout->addWidget(RowNote, 1);
    Tabs->addTab(rowPage, QStringLiteral("Zeile"));

    // Kept as a member too: beside a sector, Refresh puts this page in or takes it out by its
    // pointer.
    auto* systemPage = systemPage_ = new QWidget(Tabs);
    SystemTitle = new QLabel(systemPage);
    SystemTitle->setObjectName(QStringLiteral("NotizSystem"));
    SystemTitle->setTextFormat(Qt::PlainText);
    SystemTitle->setVisible(sector_ != nullptr);
    SystemSecret = new QCheckBox(QStringLiteral("System nur für die Spielleitung"), systemPage);
    SystemSecret->setObjectName(QStringLiteral("SystemSpielleitung"));
    SystemNote = new NoteEditor(QStringLiteral("Systemnotiz"), systemPage);
    auto* systemLayout = new QVBoxLayout(systemPage);
    systemLayout->addWidget(SystemTitle);
    systemLayout->addWidget(SystemSecret);
    systemLayout->addWidget(SystemNote, 1);
    Tabs->addTab(systemPage, QStringLiteral("System"));

    // A tab only beside a sector's map, while no system is shown.
    SectorPage = new QWidget(this);
    // Until ShowPage inserts it, the page is a plain child of the panel and would appear over the
    // tabs when the panel is shown.
    SectorPage->hide();
    SectorNote = new NoteEditor(QStringLiteral("Sektornotiz"), SectorPage);
    auto* sectorLayout = new QVBoxLayout(SectorPage);
    sectorLayout->addWidget(SectorNote, 1);

    // A tab only while there are notes without a row.
    UnplacedPage = new QWidget(this);
    UnplacedPage->hide();
    Unplaced = new QListWidget(UnplacedPage);
    Unplaced->setObjectName(QStringLiteral("NotizenOhneZeile"));
    Unplaced->setWordWrap(true);
    DeleteUnplaced = new QPushButton(QStringLiteral("Löschen"), UnplacedPage);
    DeleteUnplaced->setObjectName(QStringLiteral("NotizOhneZeileLoeschen"));
    UnplacedOrigin = new QLabel(UnplacedPage);
    UnplacedOrigin->setObjectName(QStringLiteral("NotizHerkunft"));
    UnplacedOrigin->setTextFormat(Qt::PlainText);
    UnplacedOrigin->setWordWrap(true);
    auto* unplacedLayout = new QVBoxLayout(UnplacedPage);
    unplacedLayout->addWidget(Unplaced, 1);
    unplacedLayout->addWidget(UnplacedOrigin);
    unplacedLayout->addWidget(DeleteUnplaced, 0, Qt::AlignRight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Tabs);

    connect(RowNote, &NoteEditor::TextTyped, this, [this](const QString& text) {
        if (!document_)
            return;
        // A copy with one field replaced, so that editing the text keeps the mark; the mark's
        // handler keeps the text in the same way.
        Note note = document_->Notes().Row(row_).note;
        note.text = text.toStdString();
        document_->SetRowNote(row_, std::move(note), NoteChange, true);
    });
    connect(RowNote, &NoteEditor::SecretToggled, this, [this](bool hidden) {
        if (!document_)
            return;
        Note note = document_->Notes().Row(row_).note;
        note.hidden = hidden;
        document_->SetRowNote(row_, std::move(note), MarkChange);
    });
    // RowSecret is a bare checkbox without an editor's updating_, so refreshing_ has to tell the
    // user's click from the setChecked in Refresh.
    connect(RowSecret, &QCheckBox::toggled, this, [this](bool hidden) {
        if (!refreshing_ && document_)
            document_->SetRowHidden(row_, hidden, MarkChange);
    });
    connect(SystemNote, &NoteEditor::TextTyped, this, [this](const QString& text) {
        if (!document_)
            return;
        // The marks hold the system's note together with the system's own hidden mark, so all of
        // it is copied and only one part changed.
        SystemMarks marks = document_->Notes().Marks();
        marks.note.text = text.toStdString();
        SetMarks(std::move(marks), NoteChange, true);
    });
    connect(SystemNote, &NoteEditor::SecretToggled, this, [this](bool hidden) {
        if (!document_)
            return;
        SystemMarks marks = document_->Notes().Marks();
        marks.note.hidden = hidden;
        SetMarks(std::move(marks), MarkChange, false);
    });
    connect(SystemSecret, &QCheckBox::toggled, this, [this](bool hidden) {
        if (refreshing_ || !document_)
            return;
        SystemMarks marks = document_->Notes().Marks();
        marks.hidden = hidden;
        SetMarks(std::move(marks), MarkChange, false);
    });
    // Refresh also gets here: setting the tool tip or the flags of an item already in the list
    // counts as a change of it. Without refreshing_ the rebuild would write back to the document.
    connect(Unplaced, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!refreshing_ && document_)
            EditUnplaced(Unplaced->row(item), item->text());
    });
    // Not held back by refreshing_: a rebuild clears and sets the current row, and the origin has
    // to follow. The list may be older than the document's notes for a moment, so the index is
    // checked at both ends.
    connect(Unplaced, &QListWidget::currentRowChanged, this, [this](int index) {
        if (!document_)
            return;
        const std::vector<UnplacedNote>& notes = document_->Notes().Unplaced();
        UnplacedOrigin->setText(
            index >= 0 && index < static_cast<int>(notes.size())
                ? QStringLiteral("Herkunft: ") +
                      QString::fromStdString(notes[static_cast<std::size_t>(index)].origin)
                : QString());
    });
    connect(DeleteUnplaced, &QPushButton::clicked, this, [this] {
        if (!document_)
            return;
        // This is -1 without a current row, which the check below turns away.
        const int index = Unplaced->currentRow();
        std::vector<UnplacedNote> notes = document_->Notes().Unplaced();
        if (index < 0 || index >= static_cast<int>(notes.size()))
            return;
        notes.erase(notes.begin() + index);
        SetUnplaced(std::move(notes));
    });
    if (sector_) {
        connect(SectorNote, &NoteEditor::TextTyped, this, [this](const QString& text) {
            Note note = sector_->SectorNote();
            note.text = text.toStdString();
            sector_->SetSectorNote(std::move(note), NoteChange, true);
        });
        connect(SectorNote, &NoteEditor::SecretToggled, this, [this](bool hidden) {
            Note note = sector_->SectorNote();
            note.hidden = hidden;
            sector_->SetSectorNote(std::move(note), MarkChange);
        });
        connect(sector_, &SectorDocument::SectorNoteChanged, this, &NotesPanel::Refresh);
        // A document that leaves the sector may be gone soon after.
        connect(sector_, &SectorDocument::SystemLeaving, this, [this](SystemDocument* leaving) {
            // The document is let go while it is still there to disconnect from.
            if (leaving == document_)
                Attach(nullptr);
        });
        // Only the selected hex matters here. With none selected, hex_ is empty and equals no
        // coordinate.
        connect(sector_, &SectorDocument::HexChanged, this, [this](HexCoord hex) {
            if (hex == hex_)
                FollowHex();
        });
        connect(sector_, &SectorDocument::Reset, this, &NotesPanel::FollowHex);
        // removeTab does not delete the page, so Refresh can go on filling its widgets.
        Tabs->removeTab(Tabs->indexOf(rowPage_));
        // No hex is set yet and document_ is still null, so Attach goes straight to Refresh, which
        // puts in the sector's page and takes out the system's.
        FollowHex();
        return;
    }
    Attach(document);
}

// Called again with the same document it only refreshes, so an open editor stays open.
void NotesPanel::Attach(SystemDocument* document) {
    if (document == document_) {
        Refresh();
        return;
    }
    // Only the connections to the old document are in watched_; those to the sector, made in the
    // constructor, stay.
    for (const QMetaObject::Connection& connection : watched_)
        disconnect(connection);
    watched_.clear();
    // The old system's text is in its document already, so nothing is lost, and the new system's
    // note starts rendered.
    SystemNote->StopEditing();
    document_ = document;
    if (document_) {
        watched_.push_back(
            connect(document_, &SystemDocument::NotesChanged, this, &NotesPanel::Refresh));
        // Rows that come or go move the current row's notes with them; the
        // grid tells the new current row, the title follows the cells.
        watched_.push_back(
            connect(document_, &SystemDocument::Changed, this, &NotesPanel::Refresh));
    }
    Refresh();
}

void NotesPanel::SetHex(std::optional<HexCoord> hex) {
    if (hex == hex_)
        return;
    hex_ = hex;
    FollowHex();
}

// Looks the hex up anew on each call, even an unchanged one, because the system on it or the view
// may have changed.
void NotesPanel::FollowHex() {
    if (!sector_)
        return;
    SystemDocument* shown = hex_ ? sector_->SystemOf(*hex_) : nullptr;
    // The players see nothing of a hidden system, not even that it is there.
    if (shown && players_ && shown->Notes().SystemHidden())
        shown = nullptr;
    // No name stays behind once its system is not shown.
    SystemTitle->setText(shown ? QString::fromStdString(HexNumber(*hex_)) + u' ' +
                                     QString::fromStdString(sector_->HexAt(*hex_)->name)
                               : QString());
    // Has to be asked before Attach, which makes the two equal.
    if (shown != document_)
        SectorNote->StopEditing();
    Attach(shown);
}

// Does nothing when the page is already in or out as wanted, so that a refresh leaves the user's
// chosen tab in front. An index past the end is cut to the number of tabs: 5 with two tabs becomes
// 2, the end.
void NotesPanel::ShowPage(QWidget* page, const QString& title, bool shown, int index) {
    const int tab = Tabs->indexOf(page);
    if (shown && tab < 0)
        Tabs->insertTab(std::min(index, Tabs->count()), page, title);
    else if (!shown && tab >= 0)
        Tabs->removeTab(tab);
}

void NotesPanel::SetRow(int row) {
    if (row == row_)
        return;
    // What was typed is with the old row already; the next row's note starts rendered, not in an
    // editor left open.
    RowNote->StopEditing();
    row_ = row;
    Refresh();
}

// players_ is set first, since FollowHex and Refresh decide by it what to show.
void NotesPanel::SetPlayersView(bool on) {
    players_ = on;
    RowNote->SetReadOnly(on);
    SystemNote->SetReadOnly(on);
    SectorNote->SetReadOnly(on);
    RowSecret->setVisible(!on);
    SystemSecret->setVisible(!on);
    // A hidden system leaves the panel in the players' view and returns after it, so the hex has
    // to be looked up again.
    if (sector_)
        FollowHex();
    Refresh();
}

// The document takes the notes as a whole list, so one text is changed in a copy of it. An index
// outside the list changes nothing.
void NotesPanel::EditUnplaced(int index, const QString& text) {
    std::vector<UnplacedNote> notes = document_->Notes().Unplaced();
    if (index < 0 || index >= static_cast<int>(notes.size()))
        return;
    notes[static_cast<std::size_t>(index)].text = text.toStdString();
    SetUnplaced(std::move(notes));
}

// Beside a sector's map the system's notes change on the sector's history,
// which that window's "Rückgängig" undoes.
void NotesPanel::SetMarks(SystemMarks marks, const QString& name, bool typed) {
    // document_ is dereferenced on both ways: the callers check it for null first.
    if (sector_)
        sector_->SetSystemMarks(*document_, std::move(marks), name, typed);
    else
        document_->SetSystemMarks(std::move(marks), name, typed);
}

// Takes the whole new list and goes the same two ways as SetMarks, with the same need for a shown
// system.
void NotesPanel::SetUnplaced(std::vector<UnplacedNote> notes) {
    if (sector_)
        sector_->SetSystemUnplacedNotes(*document_, std::move(notes), NoteChange);
    else
        document_->SetUnplacedNotes(std::move(notes), NoteChange);
}

// Brings the widgets in line with the documents, the row and the view, and changes no document. A
// note the players may not read is replaced by an empty one before it reaches an editor.
// refreshing_ has to be reset on every way out, or later clicks would be ignored.
void NotesPanel::Refresh() {
    refreshing_ = true;
    if (sector_) {
        const Note& note = sector_->SectorNote();
        SectorNote->SetNote(players_ && note.hidden ? Note{} : note);
        // Beside a sector one of these two pages is in: the sector's without a shown system, the
        // system's with one.
        ShowPage(SectorPage, QStringLiteral("Sektor"), !document_, 0);
        ShowPage(systemPage_, QStringLiteral("System"), document_ != nullptr, 0);
    }
    if (!document_) {
        ShowPage(UnplacedPage, QStringLiteral("Ohne Zeile"), false, Tabs->count());
        refreshing_ = false;
        return;
    }
    const SystemNotes& notes = document_->Notes();
    const SystemSheet& sheet = document_->Sheet();
    // The trailing row and no row have no notes; in the players' view
    // neither has a hidden row, and the rows are numbered as they see them.
    int number = row_;
    // If PlayersRows gives 1, 3 and 4, row 3 is the players' row 2; row 2 is not found and gets 0,
    // so it counts as no row.
    if (players_) {
        const std::vector<int> shown = PlayersRows(sheet, notes);
        const auto at = std::find(shown.begin(), shown.end(), row_);
        number = at == shown.end() ? 0 : static_cast<int>(at - shown.begin()) + 1;
    }
    // With a RowCount of 5, rows 1 to 3 can pass and 4, the trailing one, cannot.
    const bool dataRow = number >= 1 && row_ < sheet.RowCount() - 1;
    if (dataRow) {
        // A column hidden from the players leaves its part out of the title, as an empty cell
        // does.
        const QString name = players_ && notes.ColumnHidden(colName)
                                 ? QString()
                                 : DecodeWindows1252(sheet.CellText(colName, row_));
        const QString type = players_ && notes.ColumnHidden(colType)
                                 ? QString()
                                 : DecodeWindows1252(sheet.CellText(colType, row_));
        // Each arg works on its own piece before that is appended, so a percent sign with a digit
        // in a name is not taken for a place to fill in.
        QString title = QStringLiteral("Zeile %1").arg(number);
        if (!name.isEmpty())
            title += QStringLiteral(" „%1“").arg(name);
        if (!type.isEmpty())
            title += QStringLiteral(" (%1)").arg(type);
        RowTitle->setText(title);
    } else {
        RowTitle->setText(QStringLiteral("Keine Zeile"));
    }
    // Both ways yield a temporary, which the reference keeps alive to the end of the function.
    const RowNotes& row = dataRow ? notes.Row(row_) : RowNotes{};
    // The players read a note only where the game master let them, and
    // nothing of a hidden system.
    const bool systemHidden = players_ && notes.SystemHidden();
    RowNote->SetNote(players_ && (row.note.hidden || systemHidden) ? Note{} : row.note);
    RowNote->setEnabled(dataRow);
    RowSecret->setEnabled(dataRow);
    // Fires toggled if the state differs, which refreshing_ silences.
    RowSecret->setChecked(row.hidden);
    const Note& system = notes.SystemNote();
    SystemNote->SetNote(players_ && (system.hidden || systemHidden) ? Note{} : system);
    SystemSecret->setChecked(notes.SystemHidden());

    // Their rows unknown, the notes without a row are the game master's.
    const std::vector<UnplacedNote>& unplaced = notes.Unplaced();
    const bool showUnplaced = !players_ && !unplaced.empty();
    ShowPage(UnplacedPage, QStringLiteral("Ohne Zeile"), showUnplaced, Tabs->count());
    if (showUnplaced) {
        // Read before clear, which drops the current row. Deleting the last of three leaves 2 for
        // a list of two, clamped to 1; -1 for none becomes 0. The list is not empty here, so the
        // upper bound is never below 0.
        const int current = Unplaced->currentRow();
        Unplaced->clear();
        for (const UnplacedNote& note : unplaced) {
            auto* item = new QListWidgetItem(QString::fromStdString(note.text), Unplaced);
            item->setToolTip(QString::fromStdString(note.origin));
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
        Unplaced->setCurrentRow(std::clamp(current, 0, static_cast<int>(unplaced.size()) - 1));
    }
    refreshing_ = false;
}

} // namespace kelvoran
