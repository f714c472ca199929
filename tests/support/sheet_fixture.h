#pragma once

// Small sheets written in the tests themselves, a row as its system file
// line: cells joined by ";".

#include "generator/system_sheet.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace kelvoran::testing {

// The header row, then the given rows, then the trailing empty row.
inline SystemSheet SheetOf(const std::vector<std::string_view>& lines) {
    SystemSheet sheet;
    sheet.SetRowCount(static_cast<int>(lines.size()) + 2);
    int row = 1;
    for (std::string_view line : lines) {
        std::vector<std::string_view> cells;
        for (std::size_t start = 0;;) {
            const std::size_t end = line.find(';', start);
            cells.push_back(line.substr(start, end - start));
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
        sheet.SetRowTexts(cells, row++);
    }
    return sheet;
}

inline SystemSheet SheetOf(std::initializer_list<std::string_view> lines) {
    return SheetOf(std::vector<std::string_view>(lines));
}

} // namespace kelvoran::testing
