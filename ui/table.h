#pragma once

#include "dialogs.h"
#include "generator/dice.h"
#include "generator/system_sheet.h"
#include "storage/system_file.h"

#include <QMdiSubWindow>

#include <cstdint>
#include <optional>

namespace kelvoran {

class SheetTableModel;
class SheetView;
class TMDIHost;

// A system window: one star system in the main window's area. Owns its sheet
// (with FileName, the name counters and Modified) and runs the generator and
// the file operations on it.
class TTable final : public QMdiSubWindow, public SaveTarget {
    Q_OBJECT
public:
    TTable(TMDIHost& host, Dialogs& dialogs);
    ~TTable() override;

    SheetView* StringGrid1;

    SystemSheet& Sheet() { return sheet_; }
    const SystemSheet& Sheet() const { return sheet_; }
    SheetTableModel& Model() { return *model_; }
    bool Modified() const { return sheet_.Modified; }
    QString FileName() const { return FileNameOf(sheet_); }

    // Rolls a new system into the sheet after asking "Aktuelle Daten
    // verwerfen?" when it holds data; false when the user kept it. Without a
    // seed the dice are seeded from the clock.
    bool GenerateSystem(std::optional<std::uint64_t> seed = std::nullopt);
    // Save and Save as; false when the user cancelled the save dialog. Throw
    // FileError, leaving Modified as it was.
    bool SaveSystem();
    bool SaveSystemAs();
    bool WriteSystemFile(const QString& path);
    // Reads a file into this new window. A file that is rejected or cannot be
    // read is reported, and the window closes again; false then.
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

    // SaveTarget
    std::optional<QString> AskSavePath() override;
    void SetCaption(const QString& caption) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void FormActivate();
    void FormClose();

    TMDIHost& host_;
    Dialogs& dialogs_;
    SystemSheet sheet_;
    SheetTableModel* model_;
    SeededSource source_;
    bool shown_ = false;
    bool closeAgreed_ = false;
    bool closed_ = false;
};

} // namespace kelvoran
