#pragma once

#include "cell_text.h"
#include "document/system_document.h"
#include "generator/system_sheet.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <vector>

namespace kelvoran {

// Shows a system document's sheet to a QTableView. Row 0 of the sheet, the
// header row, is the horizontal header; model row r is sheet row r + 1, so
// the trailing empty row is the model's last row. The model follows the
// document, whoever changes it; what is typed goes to the document as an
// undoable change.
class SheetTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Shows a document of its own, empty or holding `sheet`.
    explicit SheetTableModel(QObject* parent = nullptr);
    explicit SheetTableModel(SystemSheet sheet, QObject* parent = nullptr);
    // Shows `document`, which must outlive the model.
    explicit SheetTableModel(SystemDocument& document, QObject* parent = nullptr);

    // True for the cells of a row that has a note with text (in the players'
    // view one that is not hidden): the grid marks
    // the row, the texts of its cells stay as they are.
    static constexpr int NoteMarkRole = Qt::UserRole + 1;
    // True for the cells of a row or a column marked "Nur Spielleitung" (and
    // of the rows hidden with such a row, or with the whole system), and for
    // the header of such a column, outside the players' view (in it they are
    // not shown): the grid draws them muted, so that the game master sees
    // what the players will not. Their tooltip says why.
    static constexpr int HiddenMarkRole = Qt::UserRole + 2;

    SystemDocument& Document() const { return *document_; }
    // The players' view: no cell is editable, nothing typed or pasted
    // reaches the document, and only the notes the players may read are
    // marked.
    void SetPlayersView(bool on);
    bool ReadOnly() const { return readOnly_; }
    const SystemSheet& Sheet() const { return document_->Sheet(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Typing: see Type, named "Eingabe".
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Writes a text into the cell, as an undoable change called `name`.
    // Refuses, with a beep, what the system file could not hold. Typing into
    // the trailing empty row makes it a data row, followed by a new empty row.
    bool Type(const QModelIndex& index, const QString& text, const QString& name);

signals:
    // A text was refused (after the beep), and why.
    void TextRefused(kelvoran::CellRefusal why);
    // A cell was given another text.
    void TextTyped();

private:
    void Observe();
    // Tells the views of rows whose note mark came or went.
    void UpdateNoteMarks();
    bool Marked(const Note& note) const {
        return !note.text.empty() && !(readOnly_ && note.hidden);
    }
    bool HiddenMarked(int sheetRow, int column) const;
    bool ColumnMarked(int column) const;

    SystemDocument* document_;
    bool readOnly_ = false;
    std::vector<int> markedRows_;     // sheet rows with a note, ascending
    std::vector<int> hiddenRows_;     // sheet rows the players do not see, ascending
    std::uint16_t hiddenColumns_ = 0; // bit c for column c, as marked
};

} // namespace kelvoran
