#pragma once

#include "dialogs.h"
#include "generator/dice.h"
#include "generator/system_sheet.h"

#include <QMdiSubWindow>
#include <QString>

#include <cstdint>
#include <optional>

namespace kelvoran {

class SheetTableModel;
class SheetView;

// A window's caption for a path: the path without its directories ("/" and
// "\" both count as separators).
QString CaptionForPath(const QString& path);

// A system window: one star system in the main window's area. Owns its sheet
// (through the grid's model) with FileName and Modified, and runs the
// generator and the file operations on it.
class TTable final : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TTable(Dialogs& dialogs, QWidget* parent = nullptr);

    SheetView* StringGrid1;

    const SystemSheet& Sheet() const;
    SheetTableModel& Model() { return *model_; }
    // The system holds generated or typed data that was not saved.
    bool Modified() const { return modified_; }
    // The file the window was read from or last saved to; empty until then.
    const QString& FileName() const { return fileName_; }

    // Rolls a new system after asking "Aktuelle Daten verwerfen?" when the
    // sheet holds data; false when the user kept it, and then nothing has
    // changed. Without a seed the dice are seeded from the clock.
    bool GenerateSystem(std::optional<std::uint64_t> seed = std::nullopt);
    // Save and Save as; false when the user cancelled the save dialog. Throw
    // FileError, leaving Modified as it was. Save as names the window after
    // the chosen file before writing, and the name stays if writing fails.
    bool SaveSystem();
    bool SaveSystemAs();
    // Writes the sheet to `path` and clears Modified. Throws FileError.
    bool WriteSystemFile(const QString& path);
    // Reads a file into this new window, captioned with the file's name from
    // the start. A file that is rejected or cannot be read is reported, and
    // the window closes again, showing what it showed until then; false then.
    bool ReadSystemFile(const QString& path);

    // Text still open in a cell editor counts as typed.
    void CommitOpenEditor();

    // The close question: true when the window may close. Saving failures are
    // reported here and keep the window open.
    bool FormCloseQuery();
    // Closed and waiting to be deleted.
    bool IsClosed() const { return closed_; }
    // Closes without asking again, after the main window's quit has asked.
    void CloseAgreed();

signals:
    // The window became the active one of its area.
    void Activated();
    // The window has closed; it is deleted once its close event has returned.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void FormActivate();
    void FormClose();

    Dialogs& dialogs_;
    SheetTableModel* model_;
    QString fileName_;
    bool modified_ = false;
    SeededSource source_;
    bool shown_ = false;
    bool closeAgreed_ = false;
    bool closed_ = false;
};

} // namespace kelvoran
