/*
 * Turns a sheet into CSV or a Markdown table, both in UTF-8, by appending cell after cell to one
 * output string. Sheet cells are Windows-1252 bytes and pass through a lookup table, while text
 * that is UTF-8 already is copied. CSV fields share one routine for quoting and the formula guard,
 * which gets the matching conversion as a function pointer. Markdown cells are escaped character
 * by character instead.
 */
#include "table_export.h"

#include "windows1252.h"

#include <array>

namespace kelvoran {

namespace {

// The UTF-8 bytes of each Windows-1252 byte, looked up, not converted: a
// large sheet turns every one of its bytes.
struct Utf8Table {
    std::array<std::array<char, 3>, 256> bytes{};
    std::array<std::uint8_t, 256> size{};
};

const Utf8Table& Utf8OfWindows1252() {
    // Built on the first call and shared by the later ones; the language makes this initialisation
    // thread-safe.
    static const Utf8Table table = [] {
        Utf8Table t;
        for (int b = 0; b < 256; ++b) {
            const char16_t c = Windows1252ToUnicode(static_cast<unsigned char>(b));
            auto& out = t.bytes[static_cast<std::size_t>(b)];
            std::uint8_t n = 0;
            // One to three bytes hold whatever a single char16_t gives here. The euro sign, byte
            // 0x80, is U+20AC and becomes E2 82 AC; "ä", byte 0xE4, is U+00E4 and becomes C3 A4.
            if (c < 0x80) {
                out[n++] = static_cast<char>(c);
            } else if (c < 0x800) {
                out[n++] = static_cast<char>(0xC0 | (c >> 6));
                out[n++] = static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out[n++] = static_cast<char>(0xE0 | (c >> 12));
                out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out[n++] = static_cast<char>(0x80 | (c & 0x3F));
            }
            t.size[static_cast<std::size_t>(b)] = n;
        }
        return t;
    }();
    return table;
}

void AppendUtf8(std::string& out, std::string_view cell) {
    const Utf8Table& table = Utf8OfWindows1252();
    for (const char c : cell) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out.push_back(c);
        else
            out.append(table.bytes[b].data(), table.size[b]);
    }
}

bool NeedsQuotes(std::string_view cell) {
    return cell.find_first_of(";\"\r\n") != std::string_view::npos;
}

bool IsNumber(std::string_view cell) {
    if (!cell.empty() && (cell.front() == '-' || cell.front() == '+'))
        cell.remove_prefix(1);
    // Digits, in groups split by a point or a comma: "1.000", "2,5".
    bool digit = false;
    // `digit` tells whether the last character was a digit, so a separator needs one before it and
    // the text must end in one. "-2,5" passes; "1.", ",5", "1,,2", a lone sign and the empty text
    // do not.
    for (const char c : cell) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if ((c == '.' || c == ',') && digit)
            digit = false;
        else
            return false;
    }
    return digit;
}

// A spreadsheet may take a field that begins so for a formula; a quote
// before it keeps it text. The sheet's own
// values stay as they are: "-" for nothing, and numbers, signed or not.
bool NeedsFormulaGuard(std::string_view cell) {
    if (cell.empty() || std::string_view("=+-@\t\r").find(cell.front()) == std::string_view::npos)
        return false;
    // "-5" stays as it is, while "-5+A1" is no number and gets the guard.
    return cell != "-" && !IsNumber(cell);
}

void AppendText(std::string& out, std::string_view text) {
    out.append(text);
}

// The field's text goes out through `append`, which turns it into UTF-8.
void AppendGuardedField(std::string& out, std::string_view cell,
                        void (*append)(std::string&, std::string_view)) {
    const bool guard = NeedsFormulaGuard(cell);
    if (!NeedsQuotes(cell)) {
        if (guard)
            out.push_back('\'');
        append(out, cell);
        return;
    }
    // The guard goes inside the quotes, as part of the field's text: =A1;B becomes "'=A1;B".
    out.push_back('"');
    if (guard)
        out.push_back('\'');
    std::size_t start = 0;
    // Each piece ends with the quote it found, and a second one follows, so a"b is written as
    // "a""b". Cutting at a quote splits no character, as its byte does not occur inside a longer
    // UTF-8 sequence.
    for (std::size_t quote; (quote = cell.find('"', start)) != std::string_view::npos;
         start = quote + 1) {
        append(out, cell.substr(start, quote + 1 - start));
        out.push_back('"');
    }
    append(out, cell.substr(start));
    out.push_back('"');
}

// Markdown passes HTML through: a text's own "<", ">" and "&" are shown, not
// taken for markup.
bool AppendHtmlEscape(std::string& out, char c) {
    switch (c) {
    case '<':
        out += "&lt;";
        return true;
    case '>':
        out += "&gt;";
        return true;
    case '&':
        out += "&amp;";
        return true;
    default:
        return false;
    }
}

void AppendMarkdownCell(std::string& out, std::string_view cell) {
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        if (AppendHtmlEscape(out, c))
            continue;
        // A bare "|" would end the table cell, and a bare "\" could escape what follows it.
        if (c == '|' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one break, so the LF is skipped. A real line break would end the
            // table row.
            if (c == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n')
                ++i;
            out += "<br>";
        } else {
            AppendUtf8(out, cell.substr(i, 1));
        }
    }
}

} // namespace

void AppendCsvField(std::string& out, std::string_view cell) {
    AppendGuardedField(out, cell, AppendUtf8);
}

// For text that is UTF-8 already: the table lookup of AppendCsvField would encode its non-ASCII
// bytes a second time.
void AppendCsvFieldUtf8(std::string& out, std::string_view text) {
    AppendGuardedField(out, text, AppendText);
}

std::string SystemCsv(const SystemSheet& sheet) {
    // The byte order mark lets spreadsheet programs recognise the file as UTF-8.
    std::string out = "\xEF\xBB\xBF";
    // 64 bytes a row is only an estimate; longer rows make the string grow as usual.
    out.reserve(static_cast<std::size_t>(sheet.RowCount()) * 64);
    std::array<std::string_view, ColumnCount> cells;
    for (int row = 0; row <= sheet.RowCount() - 2; ++row) {
        sheet.RowTexts(row, cells);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0)
                out.push_back(';');
            AppendCsvField(out, cells[c]);
        }
        out += "\r\n";
    }
    return out;
}

std::string SystemMarkdown(const SystemSheet& sheet, const QString& title) {
    // The title comes as UTF-8 from Qt, so its bytes are copied without the Windows-1252 table;
    // bytes of a multi-byte character match none of the escaped ones.
    std::string out = "# ";
    // A title is one line.
    for (const char c : title.simplified().toUtf8())
        if (!AppendHtmlEscape(out, c))
            out.push_back(c);
    out += "\n\n";
    std::array<std::string_view, ColumnCount> cells;
    for (int row = 0; row <= sheet.RowCount() - 2; ++row) {
        sheet.RowTexts(row, cells);
        out.push_back('|');
        for (const std::string_view cell : cells) {
            out.push_back(' ');
            AppendMarkdownCell(out, cell);
            out += " |";
        }
        out.push_back('\n');
        // Markdown takes the lines for a table only with this delimiter row right after the
        // header, with as many cells as the header has.
        if (row == 0) {
            out.push_back('|');
            for (std::size_t c = 0; c < cells.size(); ++c)
                out += " --- |";
            out.push_back('\n');
        }
    }
    return out;
}

} // namespace kelvoran
