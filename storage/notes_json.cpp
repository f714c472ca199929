/*
 * Builds the label telling where an unplaced note came from; hidden row 7 without name or type
 * gives "Zeile 7, Zeile nur für die Spielleitung".
 */
#include "notes_json.h"

namespace kelvoran::notes_json {

std::string RowOrigin(int row, std::string_view name, std::string_view type, bool hiddenRow) {
    std::string origin = "Zeile " + std::to_string(row);
    if (!name.empty())
        origin.append(" \u201e").append(name).append("\u201c");
    if (!type.empty())
        origin.append(" (").append(type).append(")");
    if (hiddenRow)
        origin += ", Zeile nur f\u00fcr die Spielleitung";
    return origin;
}

} // namespace kelvoran::notes_json
