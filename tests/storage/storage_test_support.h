/*
 * Moves test data between the forms the storage tests compare: byte strings and files, rows of
 * text and sheets, a sheet and its saved bytes. The row helpers share one layout: row 0 is the
 * header, the last row is the empty one still open for input, and the data lies between. Rows put
 * in by AddRows thus come back from DataRows, less their trailing empty cells. A Python process
 * checks JSON files against a schema.
 */
#pragma once

#include "generator/system_sheet.h"
#include "storage/system_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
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
    // A failed open gives a text in place of the content, so a comparison fails and shows the
    // path. Without the Text flag, CR and LF come back as stored.
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open " + path.toStdString() + ">";
    return file.readAll().toStdString();
}

// Returns void because the ASSERT macros need it; a failed one leaves this function, not the
// calling test.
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
    // Skips the header and the last row: a RowCount of 5 gives rows 1 to 3, a RowCount of 2 gives
    // none.
    for (int r = 1; r <= sheet.RowCount() - 2; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < ColumnCount; ++c)
            row.emplace_back(sheet.CellText(c, r));
        // An empty cell between filled ones stays, and a wholly empty row is kept as {}.
        while (!row.empty() && row.back().empty())
            row.pop_back();
        rows.push_back(row);
    }
    return rows;
}

// Appends data rows as the generator would: fill row rowCursor, NextRow.
inline void AddRows(SystemSheet& sheet, const Rows& rows) {
    // Nothing else here changes cursor, so NextRow has to move it on. An empty entry fills no cell
    // but still takes a row.
    int cursor = sheet.RowCount() - 1;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            sheet.SetCellText(row[c], static_cast<int>(c), cursor);
        sheet.NextRow(cursor);
    }
}

// The system file's bytes for a sheet, as saving writes them.
inline QByteArray ToKvx(const SystemSheet& sheet) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteSystemText(sheet, buffer);
    return buffer.data();
}

inline bool LastRowEmpty(const SystemSheet& sheet) {
    for (int c = 0; c < ColumnCount; ++c)
        if (!sheet.CellText(c, sheet.RowCount() - 1).empty())
            return false;
    return true;
}

// Hidden and system entries are listed too, so a leftover file shows up; the name order allows
// comparison with a fixed list.
inline QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Debian's python3-jsonschema run over the files with the schema in the
// repository (resources/`schema`): "" when each file is valid (with `refused`: each invalid),
// what went wrong otherwise; nullopt where python3-jsonschema is missing.
inline std::optional<std::string> SchemaCheck(const QString& schema, const QStringList& files,
                                              bool refused = false) {
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    // A missing interpreter, a failed import and a probe running over 30 seconds all end in
    // nullopt.
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import jsonschema")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return std::nullopt;
    QProcess check;
    // With `refused`, a ValidationError moves on to the next file, and a file that validates ends
    // the script through sys.exit, which prints its text to stderr and exits with 1. Other errors,
    // such as unparsable JSON, end it in both modes.
    const QString script =
        QStringLiteral("import json, sys, jsonschema\n"
                       "schema = json.load(open(sys.argv[1]))\n"
                       "jsonschema.Draft202012Validator.check_schema(schema)\n"
                       "refused = sys.argv[2] == 'refused'\n"
                       "for name in sys.argv[3:]:\n"
                       "    try:\n"
                       "        jsonschema.validate(json.load(open(name, encoding='utf-8')),\n"
                       "                            schema, cls=jsonschema.Draft202012Validator)\n"
                       "    except jsonschema.ValidationError:\n"
                       "        if refused:\n"
                       "            continue\n"
                       "        raise\n"
                       "    if refused:\n"
                       "        sys.exit(name + ' is valid')\n");
    check.start(python, QStringList{QStringLiteral("-c"), script,
                                    QStringLiteral(KELVORAN_SOURCE_DIR "/resources/") + schema,
                                    refused ? QStringLiteral("refused") : QStringLiteral("valid")} +
                            files);
    if (!check.waitForFinished(60000))
        return "python3 did not finish";
    if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
        return "exit " + std::to_string(check.exitCode()) + ": " +
               check.readAllStandardError().toStdString();
    return std::string();
}

inline const char* const NoJsonSchema =
    "python3-jsonschema is not installed (scripts/install-deps.sh installs it)";

} // namespace kelvoran::testing
