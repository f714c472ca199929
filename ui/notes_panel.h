#pragma once

#include "storage/system_notes.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;

namespace kelvoran {

class SystemDocument;

// One note: shown as rendered Markdown, edited as plain text after a click
// on it or on "Bearbeiten", with its "Nur Spielleitung" mark. Every key typed
// is told at once, so the note in the document is never behind the editor.
class NoteEditor final : public QWidget {
    Q_OBJECT
public:
    // `name` goes before the object names of its parts ("Zeilennotiz" gives
    // "ZeilennotizText", "ZeilennotizAnsicht", ...).
    NoteEditor(const QString& name, QWidget* parent = nullptr);

    // The note to show; an open editor keeps its cursor where the text is
    // the one it holds.
    void SetNote(const Note& note);
    // Read-only: shown, never edited, and its mark not shown.
    void SetReadOnly(bool readOnly);
    bool Editing() const;
    void StartEditing();
    void StopEditing();

    QTextBrowser* View;
    QPlainTextEdit* Text;
    QPushButton* Edit; // "Bearbeiten", while editing "Fertig"
    QCheckBox* Secret; // "Nur Spielleitung"

signals:
    void TextTyped(const QString& text);
    void SecretToggled(bool hidden);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void ShowRendered();

    QStackedWidget* pages_;
    QString markdown_; // what the view shows
    bool updating_ = false;
    bool readOnly_ = false;
};

// The notes panel beside a system window's grid and map: the note of the
// grid's current row and the row's mark, the system's own note and mark,
// and the notes that lost their rows, when there are any. Every edit goes to
// the document as an undoable change; typing into one note is one step.
class NotesPanel final : public QWidget {
    Q_OBJECT
public:
    explicit NotesPanel(SystemDocument& document, QWidget* parent = nullptr);

    // The sheet row whose note is shown (0 for none).
    void SetRow(int row);
    int Row() const { return row_; }
    // The players' view: no secret note, no marks, nothing to edit.
    void SetPlayersView(bool on);

    QTabWidget* Tabs;
    QLabel* RowTitle;
    QCheckBox* RowSecret; // "Zeile nur für die Spielleitung"
    NoteEditor* RowNote;
    QCheckBox* SystemSecret; // "System nur für die Spielleitung"
    NoteEditor* SystemNote;
    QWidget* UnplacedPage;
    QListWidget* Unplaced;
    QLabel* UnplacedOrigin; // where the selected note came from
    QPushButton* DeleteUnplaced;

    QSize sizeHint() const override { return {260, 300}; }

private:
    void Refresh();
    void EditUnplaced(int index, const QString& text);

    SystemDocument& document_;
    int row_ = 0;
    bool players_ = false;
    bool refreshing_ = false;
};

} // namespace kelvoran
