#include "players_view.h"

#include "generator/system_reading.h"

#include <array>
#include <span>
#include <string_view>

namespace kelvoran {

namespace {

// Marks the rows of a body and of everything the reading places under it.
void MarkBody(const Body& body, std::vector<char>& hidden) {
    hidden[static_cast<std::size_t>(body.row)] = 1;
    for (const Body& station : body.stations)
        MarkBody(station, hidden);
    for (const Body& satellite : body.satellites)
        MarkBody(satellite, hidden);
}

// Looks for hidden rows among a body and what it holds.
void HideUnder(const Body& body, const SystemNotes& notes, std::vector<char>& hidden) {
    if (notes.Row(body.row).hidden) {
        MarkBody(body, hidden);
        return;
    }
    for (const Body& station : body.stations)
        HideUnder(station, notes, hidden);
    for (const Body& satellite : body.satellites)
        HideUnder(satellite, notes, hidden);
}

bool NoteShown(const Note& note) {
    return !note.hidden && !note.text.empty();
}

} // namespace

std::vector<int> PlayersRows(const SystemSheet& sheet, const SystemNotes& notes) {
    const int dataRows = sheet.RowCount() - 2;
    std::vector<int> rows;
    if (notes.Rows().empty()) {
        rows.reserve(static_cast<std::size_t>(dataRows));
        for (int row = 1; row <= dataRows; ++row)
            rows.push_back(row);
        return rows;
    }
    std::vector<char> hidden(static_cast<std::size_t>(sheet.RowCount()), 0);
    for (const SystemNotes::Entry& entry : notes.Rows())
        if (entry.notes.hidden && entry.row >= 1 && entry.row <= dataRows)
            hidden[static_cast<std::size_t>(entry.row)] = 1;
    const SystemReading reading = ReadSystem(sheet);
    for (const Body& star : reading.centralStars)
        HideUnder(star, notes, hidden);
    for (const Orbit& orbit : reading.orbits)
        HideUnder(orbit.body, notes, hidden);
    for (int row = 1; row <= dataRows; ++row)
        if (!hidden[static_cast<std::size_t>(row)])
            rows.push_back(row);
    return rows;
}

SystemSheet PlayersSheet(const SystemSheet& sheet, const SystemNotes& notes) {
    const std::vector<int> rows = PlayersRows(sheet, notes);
    SystemSheet players;
    players.SetRowCount(static_cast<int>(rows.size()) + 2);
    std::array<std::string_view, ColumnCount> texts{};
    const auto copy = [&](int from, int to) {
        sheet.RowTexts(from, texts);
        for (int c = 0; c < ColumnCount; ++c)
            if (notes.ColumnHidden(c))
                texts[static_cast<std::size_t>(c)] = {};
        players.SetRowTexts(texts, to);
    };
    copy(0, 0);
    int to = 1;
    for (const int row : rows)
        copy(row, to++);
    return players;
}

SystemNotes PlayersNotes(const SystemNotes& notes) {
    SystemNotes players;
    SystemMarks marks;
    if (NoteShown(notes.SystemNote()))
        marks.note = notes.SystemNote();
    players.SetMarks(marks);
    for (const SystemNotes::Entry& entry : notes.Rows())
        if (!entry.notes.hidden && NoteShown(entry.notes.note))
            players.SetRow(entry.row, RowNotes{entry.notes.note, false});
    return players;
}

SystemNotes PlayersNotes(const SystemSheet& sheet, const SystemNotes& notes) {
    const SystemNotes shown = PlayersNotes(notes);
    SystemNotes players;
    players.SetMarks(shown.Marks());
    const std::vector<int> rows = PlayersRows(sheet, notes);
    int to = 1;
    for (const int row : rows) {
        if (const RowNotes& entry = shown.Row(row); !entry.IsDefault())
            players.SetRow(to, entry);
        ++to;
    }
    return players;
}

} // namespace kelvoran
