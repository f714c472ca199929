#pragma once

#include "dialogs.h"
#include "formats/file_formats.h"
#include "generator/system_sheet.h"

#include <QMdiSubWindow>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QSplitter;

namespace kelvoran {

class NotesPanel;
class SheetEditor;
class SheetTableModel;
class SheetView;
class SystemDocument;
class SystemMapView;

// A window's caption for a path: the path without its directories ("/" and
// "\" both count as separators).
QString CaptionForPath(const QString& path);
// A window's caption is its title with "[*]", which Qt shows as "*" while
// the window is modified: the title of a caption, and the caption of a
// title as the user reads it, without the modified mark.
QString TitleOfCaption(const QString& caption);
QString CaptionOfTitle(const QString& title);
// Asks before a save replaces a file that is there (a folder is no file to
// replace); true when it may be written.
bool MayReplaceFile(Dialogs& dialogs, const QString& path);
// The close question of a modified window: "Änderungen in <caption>
// speichern?". Yes saves through `save` (a failure is reported and keeps the
// window), No lets it close unsaved; true when the window may close.
bool SaveChangesAgreed(Dialogs& dialogs, const QString& caption, const std::function<bool()>& save);

// Reads a file of any readable format into the document. A system file is
// kept there from now on; another format (a system's JSON) comes in as its
// rows, and the document takes no file name from it: Save writes a system
// file, never over the JSON. Throws FileError, leaving the document as it was.
// The notes come with it: from beside a system file or out of the JSON.
// Gives the message to show once when not all the notes found their rows.
std::optional<QString> ReadDocumentFile(SystemDocument& document, const QString& path);

// A system window: one star system in the main window's area. Shows one
// document (its sheet, FileName and Modified) and runs the generator and the
// file operations on it, asking the user what they need. Below the grid, in
// a splitter, the system map shows the same sheet; the map and the grid
// select together. Beside both, in another splitter, the notes panel shows
// the notes of the grid's current row and of the system. The caption is the window's title with
// "[*]", which Qt shows as "*" while the document is modified.
class TTable final : public QMdiSubWindow {
    Q_OBJECT
public:
    // A window with a new, empty document of its own.
    explicit TTable(Dialogs& dialogs, QWidget* parent = nullptr);
    // A window on a document held elsewhere, which must outlive the window.
    TTable(Dialogs& dialogs, SystemDocument& document, QWidget* parent = nullptr);
    // A window that takes the document over, to go with it.
    TTable(Dialogs& dialogs, std::unique_ptr<SystemDocument> document, QWidget* parent = nullptr);

    QSplitter* NotesSplitter; // the grid and the map, and the notes beside them
    QSplitter* Splitter;
    SheetView* StringGrid1;
    SystemMapView* Map;
    NotesPanel* Notes;
    // The column headers' menu: "Spalte nur für die Spielleitung", on the
    // column it was opened on.
    QMenu* ColumnMenu;
    QAction* SpalteVerborgen;
    int MenuColumn() const { return menuColumn_; }

    SystemDocument& Document() const { return *document_; }
    const SystemSheet& Sheet() const;
    SheetTableModel& Model() { return *model_; }
    // The edit commands on the grid's current cell, each undoable.
    SheetEditor& Editor() { return *editor_; }
    // The system holds generated or typed data that was not saved: the sheet
    // is not the one last read or written, after undo and redo as well.
    bool Modified() const;
    // The file the window was read from or last saved to; empty until then.
    const QString& FileName() const;

    // The caption as the user reads it, in the window list and in questions:
    // without the modified mark.
    QString Caption() const;
    void SetCaption(const QString& caption);

    // Rolls a new system after asking "Aktuelle Daten verwerfen?" when the
    // sheet holds data; false when the user kept it, and then nothing has
    // changed. Without a seed the window takes one from the clock; either
    // way the seed is shown (Document().Seed()), so the system can be rolled
    // again. The roll can be undone.
    bool GenerateSystem(std::optional<std::uint64_t> seed = std::nullopt);
    // Save and Save as; false when the user cancelled the save dialog. Throw
    // FileError, leaving Modified as it was. Save as asks before it replaces
    // a file that is there (No shows the save dialog again), names the window
    // after the chosen file before writing, and the name stays if writing
    // fails.
    bool SaveSystem();
    bool SaveSystemAs();
    // Writes the sheet to `path` and clears Modified. Throws FileError.
    bool WriteSystemFile(const QString& path);
    // Reads a file into this new window, captioned with the file's name from
    // the start. A file that is rejected or cannot be read is reported, and
    // the window closes again, showing what it showed until then; false then.
    bool ReadSystemFile(const QString& path);
    // The document was read from `path`: the window is captioned with the
    // file's name and fits its columns to what was read.
    void ShowReadFile(const QString& path);

    // "Karte speichern unter...": the map as a picture. Asks before it
    // replaces a file, as Save as does. False when the user cancelled the
    // dialog. Throws FileError.
    bool SaveMapAs();
    // Exportieren: the system as JSON, CSV or Markdown, or its map as a
    // picture, by the chosen file's extension; for the players where the
    // dialog's "Für Spieler" is checked. False when cancelled. Throws
    // FileError.
    bool ExportSystem();
    // Seitenansicht and Drucken: the pages through the dialogs, for the
    // players where their "Für Spieler" is chosen.
    void ShowPages(bool print);
    // Shows or hides the map below the grid.
    void SetMapShown(bool shown);
    // Shows or hides the notes panel beside the grid and the map.
    void SetNotesShown(bool shown);
    // The players' view: hidden rows and columns left out of the grid and
    // the map, hidden notes out of the panel, and nothing to edit.
    void SetPlayersView(bool on);
    bool PlayersView() const { return players_; }
    // The width that shows the grid's columns side by side (with the
    // window's frame), and the window's height.
    QSize ColumnsSize() const;
    // A window in its normal state is widened to show the columns, as far as
    // the area allows: restoring does it, and moves the window left when its
    // right edge would be cut; "Überlappend" keeps each window's place, which
    // shows the captions of those below it, and widens only to the right
    // edge.
    enum class Place { MayMove, Keep };
    void WidenToColumns(Place place);
    // Makes a sheet row the grid's current row, in the current column.
    void SelectRow(int row);

    // Text still open in a cell editor counts as typed.
    void CommitOpenEditor();
    // The seed of the window's roll to the clipboard; nothing without one.
    void CopySeed();

    // A window on a system that is part of a larger file, a sector's hex:
    // Save and Save as (`as`) save that file through `save`, and closing
    // asks nothing, since the edits stay with the file's document.
    void SetSaveElsewhere(std::function<bool(bool as)> save);

    // The close question: true when the window may close. Saving failures are
    // reported here and keep the window open.
    bool FormCloseQuery();
    // Closes without asking again, after the main window's quit has asked.
    void CloseAgreed();

signals:
    // The window became the active one of its area.
    void Activated();
    // The window has closed; it is deleted once its close event has returned.
    void Closed();
    // The window's sheet was read from or written to this file.
    void FileUsed(const QString& path);
    // What a command did or why input was refused, for the status bar.
    void StatusMessage(const QString& message);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The path for a map or an export in one of `formats`, asked under the
    // window's name; a file that is there is replaced only when the user
    // agrees.
    // "Für Spieler" starts as `forPlayers`.
    std::optional<ExportChoice> AskOtherFilePath(
        const FormatList& formats,
        const std::function<std::optional<ExportChoice>(const ExportChoice& offered)>& ask,
        bool forPlayers = false);
    void FormShow();
    void FormActivate();
    void FormClose();

    Dialogs& dialogs_;
    SystemDocument* document_;
    SheetTableModel* model_;
    SheetEditor* editor_;
    // Hides the rows and columns the players may not see, in the players'
    // view; shows them all otherwise.
    void ShowPlayersRowsAndColumns();

    bool splitterMoved_ = false;
    bool players_ = false;
    int menuColumn_ = -1;
    std::function<bool(bool as)> saveElsewhere_;
};

} // namespace kelvoran
