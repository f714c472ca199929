/*
 * Cuts a system or a sector down to what is not hidden. KeptRows works out which data rows remain,
 * and SheetOfRows and NotesOfRows both renumber by that one ascending list, so a row of the new
 * sheet and its note come from the same source row. The sector's version runs the system's version
 * for each system that is not hidden, then keeps the routes whose two ends are still there. The
 * inputs are only read.
 */
#include "players_view.h"

#include "generator/system_reading.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace kelvoran {

namespace {

// Rows marked hidden and those they take along, by row; the data rows only.
std::vector<bool> HiddenRows(const SystemSheet& sheet, const SystemNotes& notes) {
    const SystemReading reading = ReadSystem(sheet);
    // One slot more than there are data rows, so that row numbers index it directly; slot 0 stands
    // for the header and stays false.
    std::vector<bool> hidden(static_cast<std::size_t>(reading.dataRows) + 1, false);
    const auto hide = [&hidden](int row) { hidden[static_cast<std::size_t>(row)] = true; };
    const auto isHidden = [&hidden](int row) { return hidden[static_cast<std::size_t>(row)]; };
    // Marks on rows outside the data rows are passed over, as they would index past the end of the
    // vector.
    for (const SystemNotes::Entry& entry : notes.Rows())
        if (entry.notes.hidden && entry.row >= 1 && entry.row <= reading.dataRows)
            hide(entry.row);
    const auto hideStations = [&](const Body& body) {
        for (const Body& station : body.stations)
            hide(station.row);
    };
    // Hiding runs downwards, so one pass is enough. If body row 3 is hidden and has station 4 and
    // satellite 5 with station 6, rows 3 to 6 all go.
    for (const Orbit& orbit : reading.orbits) {
        const bool bodyHidden = isHidden(orbit.body.row);
        if (bodyHidden)
            hideStations(orbit.body);
        for (const Body& satellite : orbit.body.satellites) {
            if (bodyHidden)
                hide(satellite.row);
            // Asked after the body's mark has been passed on, so this covers a satellite hidden by
            // itself and one hidden through its body.
            if (isHidden(satellite.row))
                hideStations(satellite);
        }
    }
    return hidden;
}

std::vector<int> KeptRows(const SystemSheet& sheet, const SystemNotes& notes) {
    if (notes.SystemHidden())
        return {};
    const std::vector<bool> hidden = HiddenRows(sheet, notes);
    std::vector<int> rows;
    rows.reserve(hidden.size());
    // Counting upwards keeps the list ascending, which the walk in NotesOfRows depends on.
    for (int row = 1; row < static_cast<int>(hidden.size()); ++row)
        if (!hidden[static_cast<std::size_t>(row)])
            rows.push_back(row);
    return rows;
}

SystemSheet SheetOfRows(const SystemSheet& sheet, const SystemNotes& notes,
                        const std::vector<int>& rows) {
    SystemSheet players;
    // Two rows more than are kept: the header, row 0, and the last row, which is not filled here.
    // Kept rows 2 and 5 give a sheet of 4 rows, with 2 shown as row 1 and 5 as row 2.
    players.SetRowCount(static_cast<int>(rows.size()) + 2);
    std::array<std::string_view, ColumnCount> texts;
    sheet.RowTexts(0, texts);
    players.SetRowTexts(texts, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        sheet.RowTexts(rows[i], texts);
        // Blanked anew for each row, since RowTexts has just refilled the array. The header was
        // copied before this, with all its texts.
        for (int c = 0; c < ColumnCount; ++c)
            if (notes.ColumnHidden(c))
                texts[static_cast<std::size_t>(c)] = {};
        players.SetRowTexts(texts, static_cast<int>(i) + 1);
    }
    return players;
}

std::optional<Note> PublicNote(const Note& note) {
    if (note.hidden || note.text.empty())
        return std::nullopt;
    return Note{note.text, false};
}

SystemNotes NotesOfRows(const SystemNotes& notes, const std::vector<int>& rows) {
    SystemNotes players;
    // The list of rows is empty for a hidden system, but its own note could still be public and
    // would come through without this return.
    if (notes.SystemHidden())
        return players;
    if (std::optional<Note> note = PublicNote(notes.SystemNote())) {
        SystemMarks marks;
        marks.note = std::move(*note);
        players.SetMarks(std::move(marks));
    }
    // Both lists are in row order: one walk places every public note.
    std::size_t at = 0;
    for (const SystemNotes::Entry& entry : notes.Rows()) {
        // With kept rows 2 and 5 and notes on 2, 3 and 5, the note on 2 lands on row 1, the one on
        // 3 is skipped, and the one on 5 lands on row 2.
        while (at < rows.size() && rows[at] < entry.row)
            ++at;
        if (at == rows.size())
            break;
        if (rows[at] != entry.row)
            continue;
        if (std::optional<Note> note = PublicNote(entry.notes.note))
            players.SetRow(static_cast<int>(at) + 1, RowNotes{std::move(*note), false});
    }
    return players;
}

} // namespace

PlayersSystem ForPlayers(const SystemSheet& sheet, const SystemNotes& notes) {
    PlayersSystem players;
    players.sourceRows = KeptRows(sheet, notes);
    players.sheet = SheetOfRows(sheet, notes, players.sourceRows);
    players.notes = NotesOfRows(notes, players.sourceRows);
    return players;
}

SystemSheet PlayersSheet(const SystemSheet& sheet, const SystemNotes& notes) {
    return SheetOfRows(sheet, notes, KeptRows(sheet, notes));
}

SystemNotes PlayersNotes(const SystemSheet& sheet, const SystemNotes& notes) {
    return NotesOfRows(notes, KeptRows(sheet, notes));
}

std::vector<int> PlayersRows(const SystemSheet& sheet, const SystemNotes& notes) {
    return KeptRows(sheet, notes);
}

PlayersSector ForPlayers(const Sector& sector, const SectorNotes& notes) {
    PlayersSector players;
    // Copied field by field to leave the seed out; copying the whole Sector would bring it along.
    players.sector.name = sector.name;
    players.sector.width = sector.width;
    players.sector.height = sector.height;
    players.sector.density = sector.density;
    players.sector.routeKinds = sector.routeKinds;
    if (std::optional<Note> note = PublicNote(notes.note))
        players.notes.note = std::move(*note);
    players.sector.systems.reserve(sector.systems.size());
    for (const SectorSystem& system : sector.systems) {
        const SystemNotes& systemNotes = notes.Of(system.hex);
        if (systemNotes.SystemHidden())
            continue;
        PlayersSystem shown = ForPlayers(system.sheet, systemNotes);
        // The nullopt stands in the place of the system's seed.
        players.sector.systems.push_back(
            SectorSystem{system.hex, system.name, std::nullopt, std::move(shown.sheet)});
        players.notes.Set(system.hex, std::move(shown.notes));
    }
    // Has to follow the loop above, because SystemAt is asked of the players' sector, which holds
    // only the systems added so far.
    for (const Route& route : sector.routes)
        if (players.sector.SystemAt(route.from) && players.sector.SystemAt(route.to))
            players.sector.routes.push_back(route);
    return players;
}

} // namespace kelvoran
