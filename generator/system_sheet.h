#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {

// The 16 columns of a system sheet.
enum Column : int {
    colOrbit = 0,
    colLifeZone = 1,
    colCompanion = 2,
    colName = 3,
    colType = 4,
    colSize = 5,
    colAtmosphere = 6,
    colHydrography = 7,
    colClimate = 8,
    colPopulation = 9,
    colSettlement = 10,
    colJustice = 11,
    colCrime = 12,
    colService = 13,
    colAvailability = 14,
    colDataGrid = 15,
};

inline constexpr int ColumnCount = 16;

// A cell holds at most this many characters (bytes of Windows-1252).
inline constexpr std::size_t MaxCellLength = 255;

// The header texts of row 0, as Windows-1252 bytes ("Größe" is "Gr\xF6\xDF" "e").
extern const std::array<std::string_view, ColumnCount> HeaderTexts;

// Told about every change of a sheet, so that a view can follow it. The sheet
// works the same with no observer at all.
class SheetObserver {
public:
    virtual ~SheetObserver() = default;
    // Around every change of RowCount (growth by NextRow or SetRowCount,
    // shrinking by DiscardSystem or SetRowCount).
    virtual void RowCountAboutToChange(int oldCount, int newCount) = 0;
    virtual void RowCountChanged(int oldCount, int newCount) = 0;
    // After a cell's text was written.
    virtual void CellChanged(int column, int row) = 0;
    // Generation asks for finished rows to show at once.
    virtual void RepaintRequested() = 0;
};

// One star system: a table of text cells, 16 columns, row 0 the header row,
// then the data rows, then one trailing empty row where the next record goes.
// Texts are Windows-1252 byte strings exactly as the system file holds them;
// conversion to Unicode happens only where text meets the screen.
class SystemSheet {
public:
    SystemSheet();

    SystemSheet(const SystemSheet&) = delete;
    SystemSheet& operator=(const SystemSheet&) = delete;

    // Rows, the header row and the trailing empty row included; at least 2.
    int RowCount() const { return rowCount_; }
    // Grows with empty rows or drops rows from the end; never below 2.
    void SetRowCount(int count);

    // Cells are addressed column first, then row. Writes outside the sheet are
    // ignored, reads outside it give the empty text. Texts longer than
    // MaxCellLength are cut to it.
    void SetCellText(std::string_view text, int column, int row);
    const std::string& CellText(int column, int row) const;
    // Writes the value as decimal text.
    void SetCellInt(int value, int column, int row);
    // The cell read as a 16-bit signed integer; anything that is not wholly a
    // decimal integer in that range reads 0.
    std::int16_t CellInt(int column, int row) const;

    // Advances the cursor and adds an empty row.
    void NextRow(int& rowCursor);

    // Asks (when there are data rows), then empties every row but the header,
    // sets RowCount to 2 and the six counters to 0. False when the user keeps
    // the data; then nothing has changed. Modified is neither read nor changed.
    bool DiscardSystem();

    // Writes the header texts into row 0.
    void WriteHeaderTexts();

    // Asks the window showing the sheet, if any, to repaint at once.
    void RequestRepaint();

    void SetObserver(SheetObserver* observer) { observer_ = observer; }
    SheetObserver* Observer() const { return observer_; }

    // The question of DiscardSystem ("Aktuelle Daten verwerfen?", OK or
    // Cancel); true means discard. Without one, DiscardSystem proceeds.
    std::function<bool()> ConfirmDiscard;

    // Last numbers used in the numbered names of one generation run.
    int StarCounter = 0;
    int GasGiantCounter = 0;
    int BeltCounter = 0;
    int PlanetCounter = 0;
    int CompanionCounter = 0;
    int StationCounter = 0;

    // The sheet holds data that has not been saved.
    bool Modified = false;
    // The system file the sheet was loaded from or saved to, as the operating
    // system gives the path; empty when it never was.
    std::string FileName;

private:
    using Row = std::array<std::string, ColumnCount>;
    // Rows live in chunks of fixed size, so growing a large sheet never moves
    // the rows it already has.
    static constexpr int ChunkShift = 8;
    static constexpr int ChunkRows = 1 << ChunkShift;
    using Chunk = std::array<Row, ChunkRows>;

    Row& RowAt(int row) {
        return (*chunks_[static_cast<std::size_t>(row >> ChunkShift)])[static_cast<std::size_t>(
            row & (ChunkRows - 1))];
    }
    const Row& RowAt(int row) const {
        return (*chunks_[static_cast<std::size_t>(row >> ChunkShift)])[static_cast<std::size_t>(
            row & (ChunkRows - 1))];
    }

    // Rows past rowCount_ are kept, empty, so a sheet reused for many systems
    // does not allocate again.
    std::vector<std::unique_ptr<Chunk>> chunks_;
    int rowCount_ = 0;
    SheetObserver* observer_ = nullptr;
};

// Increments the counter and returns the prefix followed by it in decimal.
std::string NumberedName(std::string_view prefix, int& counter);

// Reads a text as CellInt does.
std::int16_t ParseCellInt(std::string_view text);

} // namespace kelvoran
