#pragma once

#include "generator/sector.h"
#include "storage/system_notes.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;

namespace kelvoran {

class SectorDocument;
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
//
// Beside a sector window's map it follows the selected hex instead: an
// occupied hex shows its system's own note and marks (and the notes that
// lost their rows), no hex or an empty one the sector's own note. A system
// has no current row there: the row's page is not shown.
class NotesPanel final : public QWidget {
    Q_OBJECT
public:
    explicit NotesPanel(SystemDocument& document, QWidget* parent = nullptr);
    explicit NotesPanel(SectorDocument& sector, QWidget* parent = nullptr);

    // The sheet row whose note is shown (0 for none).
    void SetRow(int row);
    int Row() const { return row_; }
    // Beside a sector's map: the selected hex, nothing for none.
    void SetHex(std::optional<HexCoord> hex);
    // The system whose notes are shown; null beside a sector's map while
    // its own note is.
    SystemDocument* Document() const { return document_; }
    // The players' view: no secret note, no marks, nothing to edit. Beside
    // a sector's map a hidden system is not there, as an empty hex.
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
    // Beside a sector's map only.
    QLabel* SystemTitle; // "0304 Name"
    QWidget* SectorPage;
    NoteEditor* SectorNote;

    QSize sizeHint() const override { return {260, 300}; }

private:
    NotesPanel(SystemDocument* document, SectorDocument* sector, QWidget* parent);
    void Refresh();
    void EditUnplaced(int index, const QString& text);
    // The shown system's note and marks, its notes without a row.
    void SetMarks(SystemMarks marks, const QString& name, bool typed);
    void SetUnplaced(std::vector<UnplacedNote> notes);
    // Shows the notes of `document` (null for none), following its changes.
    void Attach(SystemDocument* document);
    // Beside a sector's map: the document of the selected hex, where the
    // view shows its system.
    void FollowHex();
    // Puts the page into the tabs at `index`, or takes it out.
    void ShowPage(QWidget* page, const QString& title, bool shown, int index);

    QPointer<SystemDocument> document_;
    SectorDocument* sector_ = nullptr;
    std::vector<QMetaObject::Connection> watched_;
    QWidget* rowPage_;
    QWidget* systemPage_;
    std::optional<HexCoord> hex_;
    int row_ = 0;
    bool players_ = false;
    bool refreshing_ = false;
};

} // namespace kelvoran
