#include "notes_panel.h"

#include "document/system_document.h"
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
const QString NoteChange = QStringLiteral("Notiz");
const QString MarkChange = QStringLiteral("Nur Spielleitung");
} // namespace

NoteEditor::NoteEditor(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    pages_ = new QStackedWidget(this);
    View = new QTextBrowser(pages_);
    View->setObjectName(name + QStringLiteral("Ansicht"));
    View->setOpenExternalLinks(true);
    View->viewport()->installEventFilter(this);
    Text = new QPlainTextEdit(pages_);
    Text->setObjectName(name + QStringLiteral("Text"));
    pages_->addWidget(View);
    pages_->addWidget(Text);
    Edit = new QPushButton(QStringLiteral("Bearbeiten"), this);
    Edit->setObjectName(name + QStringLiteral("Bearbeiten"));
    Secret = new QCheckBox(QStringLiteral("Nur Spielleitung"), this);
    Secret->setObjectName(name + QStringLiteral("Spielleitung"));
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
    connect(Text, &QPlainTextEdit::textChanged, this, [this] {
        if (!updating_)
            emit TextTyped(Text->toPlainText());
    });
    connect(Secret, &QCheckBox::toggled, this, [this](bool checked) {
        if (!updating_)
            emit SecretToggled(checked);
    });
}

bool NoteEditor::Editing() const {
    return pages_->currentWidget() == Text;
}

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
    ShowRendered();
}

void NoteEditor::ShowRendered() {
    const QString text = Text->toPlainText();
    // Rendering a long note is dear; it is done only when shown and changed.
    if (text == markdown_ && !View->document()->isEmpty())
        return;
    markdown_ = text;
    View->setMarkdown(text);
}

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

void NoteEditor::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (readOnly)
        StopEditing();
    Edit->setVisible(!readOnly);
    Secret->setVisible(!readOnly);
}

bool NoteEditor::eventFilter(QObject* object, QEvent* event) {
    // A click on the rendered note edits it; a link is followed instead.
    if (object == View->viewport() && event->type() == QEvent::MouseButtonRelease &&
        View->anchorAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isEmpty())
        StartEditing();
    return QWidget::eventFilter(object, event);
}

NotesPanel::NotesPanel(SystemDocument& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName(QStringLiteral("Notizen"));
    Tabs = new QTabWidget(this);

    auto* rowPage = new QWidget(Tabs);
    RowTitle = new QLabel(rowPage);
    RowTitle->setObjectName(QStringLiteral("NotizZeile"));
    RowTitle->setTextFormat(Qt::PlainText);
    RowSecret = new QCheckBox(QStringLiteral("Zeile nur für die Spielleitung"), rowPage);
    RowSecret->setObjectName(QStringLiteral("ZeileSpielleitung"));
    RowNote = new NoteEditor(QStringLiteral("Zeilennotiz"), rowPage);
    auto* rowLayout = new QVBoxLayout(rowPage);
    rowLayout->addWidget(RowTitle);
    rowLayout->addWidget(RowSecret);
    rowLayout->addWidget(RowNote, 1);
    Tabs->addTab(rowPage, QStringLiteral("Zeile"));

    auto* systemPage = new QWidget(Tabs);
    SystemSecret = new QCheckBox(QStringLiteral("System nur für die Spielleitung"), systemPage);
    SystemSecret->setObjectName(QStringLiteral("SystemSpielleitung"));
    SystemNote = new NoteEditor(QStringLiteral("Systemnotiz"), systemPage);
    auto* systemLayout = new QVBoxLayout(systemPage);
    systemLayout->addWidget(SystemSecret);
    systemLayout->addWidget(SystemNote, 1);
    Tabs->addTab(systemPage, QStringLiteral("System"));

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
        Note note = document_.Notes().Row(row_).note;
        note.text = text.toStdString();
        document_.SetRowNote(row_, std::move(note), NoteChange, true);
    });
    connect(RowNote, &NoteEditor::SecretToggled, this, [this](bool hidden) {
        Note note = document_.Notes().Row(row_).note;
        note.hidden = hidden;
        document_.SetRowNote(row_, std::move(note), MarkChange);
    });
    connect(RowSecret, &QCheckBox::toggled, this, [this](bool hidden) {
        if (!refreshing_)
            document_.SetRowHidden(row_, hidden, MarkChange);
    });
    connect(SystemNote, &NoteEditor::TextTyped, this, [this](const QString& text) {
        Note note = document_.Notes().SystemNote();
        note.text = text.toStdString();
        document_.SetSystemNote(std::move(note), NoteChange, true);
    });
    connect(SystemNote, &NoteEditor::SecretToggled, this, [this](bool hidden) {
        Note note = document_.Notes().SystemNote();
        note.hidden = hidden;
        document_.SetSystemNote(std::move(note), MarkChange);
    });
    connect(SystemSecret, &QCheckBox::toggled, this, [this](bool hidden) {
        if (!refreshing_)
            document_.SetSystemHidden(hidden, MarkChange);
    });
    connect(Unplaced, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!refreshing_)
            EditUnplaced(Unplaced->row(item), item->text());
    });
    connect(Unplaced, &QListWidget::currentRowChanged, this, [this](int index) {
        const std::vector<UnplacedNote>& notes = document_.Notes().Unplaced();
        UnplacedOrigin->setText(
            index >= 0 && index < static_cast<int>(notes.size())
                ? QStringLiteral("Herkunft: ") +
                      QString::fromStdString(notes[static_cast<std::size_t>(index)].origin)
                : QString());
    });
    connect(DeleteUnplaced, &QPushButton::clicked, this, [this] {
        const int index = Unplaced->currentRow();
        std::vector<UnplacedNote> notes = document_.Notes().Unplaced();
        if (index < 0 || index >= static_cast<int>(notes.size()))
            return;
        notes.erase(notes.begin() + index);
        document_.SetUnplacedNotes(std::move(notes), NoteChange);
    });
    connect(&document_, &SystemDocument::NotesChanged, this, &NotesPanel::Refresh);
    // Rows that come or go move the current row's notes with them; the grid
    // tells the new current row, the title follows the cells.
    connect(&document_, &SystemDocument::Changed, this, &NotesPanel::Refresh);
    Refresh();
}

void NotesPanel::SetRow(int row) {
    if (row == row_)
        return;
    RowNote->StopEditing();
    row_ = row;
    Refresh();
}

void NotesPanel::SetPlayersView(bool on) {
    players_ = on;
    RowNote->SetReadOnly(on);
    SystemNote->SetReadOnly(on);
    RowSecret->setVisible(!on);
    SystemSecret->setVisible(!on);
    Refresh();
}

void NotesPanel::EditUnplaced(int index, const QString& text) {
    std::vector<UnplacedNote> notes = document_.Notes().Unplaced();
    if (index < 0 || index >= static_cast<int>(notes.size()))
        return;
    notes[static_cast<std::size_t>(index)].text = text.toStdString();
    document_.SetUnplacedNotes(std::move(notes), NoteChange);
}

void NotesPanel::Refresh() {
    refreshing_ = true;
    const SystemNotes& notes = document_.Notes();
    const SystemSheet& sheet = document_.Sheet();
    // The trailing row and no row have no notes.
    const bool dataRow = row_ >= 1 && row_ < sheet.RowCount() - 1;
    if (dataRow) {
        const QString name = DecodeWindows1252(sheet.CellText(colName, row_));
        const QString type = DecodeWindows1252(sheet.CellText(colType, row_));
        QString title = QStringLiteral("Zeile %1").arg(row_);
        if (!name.isEmpty())
            title += QStringLiteral(" „%1“").arg(name);
        if (!type.isEmpty())
            title += QStringLiteral(" (%1)").arg(type);
        RowTitle->setText(title);
    } else {
        RowTitle->setText(QStringLiteral("Keine Zeile"));
    }
    const RowNotes& row = dataRow ? notes.Row(row_) : RowNotes{};
    // The players read a note only where the game master let them, and
    // nothing of a hidden system.
    const bool systemHidden = players_ && notes.SystemHidden();
    RowNote->SetNote(players_ && (row.note.hidden || systemHidden) ? Note{} : row.note);
    RowNote->setEnabled(dataRow);
    RowSecret->setEnabled(dataRow);
    RowSecret->setChecked(row.hidden);
    const Note& system = notes.SystemNote();
    SystemNote->SetNote(players_ && (system.hidden || systemHidden) ? Note{} : system);
    SystemSecret->setChecked(notes.SystemHidden());

    // Their rows unknown, the notes without a row are the game master's.
    const std::vector<UnplacedNote>& unplaced = notes.Unplaced();
    const bool showUnplaced = !players_ && !unplaced.empty();
    const int tab = Tabs->indexOf(UnplacedPage);
    if (showUnplaced && tab < 0)
        Tabs->addTab(UnplacedPage, QStringLiteral("Ohne Zeile"));
    else if (!showUnplaced && tab >= 0)
        Tabs->removeTab(tab);
    if (showUnplaced) {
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
