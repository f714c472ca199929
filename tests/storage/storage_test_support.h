#pragma once

#include "generator/system_sheet.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvoran::testing {

// The header line every system file begins with, as Windows-1252 bytes.
inline const std::string HeaderLine =
    "Bahn;Lebenszone;Begleiter;Name;Typ;Gr\xF6\xDF"
    "e;Atmosph\xE4re;Hydrografik;Klimatyp;Bev\xF6lkerungsgrad;Siedlungstyp;Justizgrad;"
    "Kriminalit\xE4t;Service;Verf\xFCgbarkeit;Datenraster";

using Rows = std::vector<std::vector<std::string>>;

inline std::string ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open " + path.toStdString() + ">";
    return file.readAll().toStdString();
}

inline void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

// The data rows, each without its trailing empty cells, so expectations read
// like the file's lines.
inline Rows DataRows(const SystemSheet& sheet) {
    Rows rows;
    for (int r = 1; r <= sheet.RowCount() - 2; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < ColumnCount; ++c)
            row.emplace_back(sheet.CellText(c, r));
        while (!row.empty() && row.back().empty())
            row.pop_back();
        rows.push_back(row);
    }
    return rows;
}

// Appends data rows as the generator would: fill row rowCursor, NextRow.
inline void AddRows(SystemSheet& sheet, const Rows& rows) {
    int cursor = sheet.RowCount() - 1;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            sheet.SetCellText(row[c], static_cast<int>(c), cursor);
        sheet.NextRow(cursor);
    }
}

inline bool LastRowEmpty(const SystemSheet& sheet) {
    for (int c = 0; c < ColumnCount; ++c)
        if (!sheet.CellText(c, sheet.RowCount() - 1).empty())
            return false;
    return true;
}

inline QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace kelvoran::testing
