#pragma once

// The parts the JSON files of systems and of sectors share, for storage/'s
// own sources only (they need RapidJSON's headers): the cells of a row as
// UTF-8 texts and back into Windows-1252 bytes, the writer that puts each
// list entry and each row on a line of its own, and where in a text a parse
// error lies.

#include "generator/system_sheet.h"
#include "windows1252.h"

#include <QByteArray>
#include <QString>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelvoran::json_parts {

inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// A row's line holds at most this many characters: the writer drops what
// lies beyond, and the reader never hands on more.
inline constexpr std::size_t MaxLine = 254;

// The bytes RapidJSON's writers make, gathered in a small buffer and
// appended to the QByteArray a chunk at a time.
class ByteArrayStream {
public:
    using Ch = char;
    explicit ByteArrayStream(QByteArray& out) : out_(out) {}
    ByteArrayStream(const ByteArrayStream&) = delete;
    ByteArrayStream& operator=(const ByteArrayStream&) = delete;
    // What is still in the buffer is lost unless flushed: flushing may run
    // out of memory, which a destructor must not throw.
    ~ByteArrayStream() = default;

    void Put(char c) {
        if (used_ == buffer_.size())
            Flush();
        buffer_[used_++] = c;
    }
    void Flush() {
        out_.append(buffer_.data(), static_cast<qsizetype>(used_));
        used_ = 0;
    }

private:
    QByteArray& out_;
    std::array<char, 1 << 16> buffer_{};
    std::size_t used_ = 0;
};

// Cells as JSON values: texts in UTF-8, numbers where a cell wholly holds
// one, null for an empty cell.
class CellValues {
public:
    template <typename Writer> void Text(Writer& writer, std::string_view cell) {
        const std::string_view text = Utf8(cell);
        writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    }

    template <typename Writer> void TextOrNull(Writer& writer, std::string_view cell) {
        if (cell.empty())
            writer.Null();
        else
            Text(writer, cell);
    }

    // A cell as a number where it wholly holds a decimal one, as text
    // otherwise, null when empty: a hand-edited sheet keeps what it says.
    template <typename Writer>
    void Number(Writer& writer, std::string_view cell, std::string_view unit = {}) {
        if (cell.empty()) {
            writer.Null();
            return;
        }
        std::string_view digits = cell;
        if (!unit.empty() && digits.size() > unit.size() &&
            digits.substr(digits.size() - unit.size()) == unit)
            digits.remove_suffix(unit.size());
        int value = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        const bool whole = result.ec == std::errc{} &&
                           result.ptr == digits.data() + digits.size() &&
                           !(digits.size() > 1 && digits.front() == '0') && digits.front() != '+';
        if (whole)
            writer.Int(value);
        else
            Text(writer, cell);
    }

private:
    // Most cells are ASCII and go out as they stand.
    std::string_view Utf8(std::string_view cell) {
        if (std::all_of(cell.begin(), cell.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return cell;
        utf8_.clear();
        AppendWindows1252AsUtf8(cell, utf8_);
        return utf8_;
    }

    std::string utf8_;
};

template <typename Writer> void WriteKey(Writer& writer, const char* key) {
    writer.Key(key, static_cast<rapidjson::SizeType>(std::char_traits<char>::length(key)));
}

// The export: each entry of the system's lists and each row on a line of
// its own, the lines indented by `indent` blanks a level. A body is written
// compact, its keys on its line: indenting every key would make the file
// several times its system file.
class JsonWriter {
public:
    explicit JsonWriter(QByteArray& out, unsigned indent = 2) : stream_(out), pretty_(stream_) {
        pretty_.SetIndent(' ', indent);
    }

    rapidjson::PrettyWriter<ByteArrayStream>& Pretty() { return pretty_; }
    // The last bytes into the QByteArray.
    void Finish() { stream_.Flush(); }
    CellValues& Values() { return values_; }

    // The list of write(writer, item) for each item, an item a line.
    template <typename Items, typename Write> void Lines(const Items& items, Write write) {
        pretty_.StartArray();
        for (const auto& item : items) {
            part_.Clear();
            compact_.Reset(part_);
            write(compact_, item);
            pretty_.RawValue(part_.GetString(), part_.GetSize(), rapidjson::kObjectType);
        }
        pretty_.EndArray();
    }

    // The row's 16 cells as they stand, on one line, written compact as the
    // bodies are: a blank after each comma would cost a tenth of the file.
    void Row(const SystemSheet& sheet, int row) {
        std::array<std::string_view, ColumnCount> cells;
        sheet.RowTexts(row, cells);
        part_.Clear();
        compact_.Reset(part_);
        compact_.StartArray();
        for (const std::string_view cell : cells)
            values_.Text(compact_, cell);
        compact_.EndArray();
        pretty_.RawValue(part_.GetString(), part_.GetSize(), rapidjson::kArrayType);
    }

    void Numbers(std::span<const int> numbers) {
        pretty_.SetFormatOptions(rapidjson::kFormatSingleLineArray);
        pretty_.StartArray();
        for (const int number : numbers)
            pretty_.Int(number);
        pretty_.EndArray();
        pretty_.SetFormatOptions(rapidjson::kFormatDefault);
    }

private:
    ByteArrayStream stream_;
    rapidjson::PrettyWriter<ByteArrayStream> pretty_;
    rapidjson::StringBuffer part_;
    rapidjson::Writer<rapidjson::StringBuffer> compact_;
    CellValues values_;
};

// Where a parse error lies, as an editor shows it: lines counted from 1,
// ended by LF, CR LF or a lone CR; columns counted from 1 in characters
// (Unicode code points, so "ä" or "€" is one column however many UTF-8
// bytes it takes). Fed the bytes before the error, in as many parts as
// they come; a leading byte order mark is not fed.
class TextPosition {
public:
    void Feed(std::string_view bytes) {
        for (const char byte : bytes) {
            if (byte == '\r' || (byte == '\n' && !afterCr_)) {
                ++line_;
                column_ = 1;
            } else if (byte != '\n' && (static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
                // A UTF-8 continuation byte belongs to the character before it.
                ++column_;
            }
            afterCr_ = byte == '\r';
        }
    }

    QString Text() const { return QStringLiteral("(Zeile %1, Spalte %2)").arg(line_).arg(column_); }

private:
    qsizetype line_ = 1;
    qsizetype column_ = 1;
    bool afterCr_ = false; // a LF now ends the line the CR ended
};

// What a cell may not hold because its system file could not keep it: ";"
// would split the cell, CR and LF the line, and Ctrl-Z ends the file for
// the reader, so that every row after it would be lost. Typing refuses the
// same characters.
inline bool SplitsTheFile(char32_t c) {
    return BreakInFile(c) != FileBreak::None;
}

// The row being read, as Windows-1252 bytes, and the first reason it cannot
// be kept. A row's faults are told in the order the cells come, but a row of
// more than 16 cells is told as that, whatever its cells hold.
class RowBuilder {
public:
    void Begin(int line) {
        line_ = line;
        cells_ = 0;
        bytes_.clear();
        fault_.clear();
        tooLong_ = false;
    }

    void NotText() {
        if (fault_.isEmpty())
            fault_ = QStringLiteral("Zeile %1, Zelle %2 ist kein Text").arg(line_).arg(cells_ + 1);
        ++cells_;
    }

    void Text(std::string_view utf8) {
        if (cells_ < ColumnCount && fault_.isEmpty())
            Encode(utf8);
        ++cells_;
    }

    // Adds the row to the sheet; the reason it cannot, or "".
    QString End(SystemSheet& sheet, int& cursor) {
        if (cells_ > ColumnCount)
            return QStringLiteral("Zeile %1 hat mehr als %2 Zellen").arg(line_).arg(ColumnCount);
        if (!fault_.isEmpty())
            return fault_;
        std::array<std::string_view, ColumnCount> views;
        std::size_t at = 0;
        std::size_t texts = 0;
        // The line's characters up to its last text: the separators after
        // it are dropped on writing, when the line is full, and still read.
        std::size_t line = 0;
        for (std::size_t c = 0; c < static_cast<std::size_t>(cells_); ++c) {
            const auto length = static_cast<unsigned char>(bytes_[at]);
            views[c] = std::string_view(bytes_).substr(at + 1, length);
            at += 1 + length;
            texts += length;
            if (length > 0)
                line = texts + c;
        }
        if (tooLong_ || line > MaxLine)
            return TooLong();
        sheet.SetRowTexts(std::span(views.data(), static_cast<std::size_t>(cells_)), cursor);
        sheet.NextRow(cursor);
        return {};
    }

    // The first reason the row cannot be kept, a cell too long for any
    // line where it has no other.
    QString FaultOrTooLong() const { return fault_.isEmpty() ? TooLong() : fault_; }

private:
    QString TooLong() const {
        return QStringLiteral("Zeile %1 ist l\u00e4nger als eine Zeile der Systemdatei "
                              "(%2 Zeichen)")
            .arg(line_)
            .arg(MaxLine);
    }

    // The cell's bytes after a byte of their length; a cell too long for its
    // line is cut at 255 bytes, the row is then refused as too long anyway.
    void Encode(std::string_view utf8) {
        const std::size_t lengthAt = bytes_.size();
        bytes_.push_back('\0');
        bool splits = false;
        bool foreign = false;
        std::size_t length = 0;
        for (std::size_t i = 0; i < utf8.size();) {
            // RapidJSON has checked that the bytes are UTF-8.
            const auto lead = static_cast<unsigned char>(utf8[i]);
            char32_t c = lead;
            std::size_t size = 1;
            if (lead >= 0xF0) {
                c = lead & 0x07U;
                size = 4;
            } else if (lead >= 0xE0) {
                c = lead & 0x0FU;
                size = 3;
            } else if (lead >= 0xC0) {
                c = lead & 0x1FU;
                size = 2;
            }
            for (std::size_t k = 1; k < size; ++k)
                c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3FU);
            i += size;
            splits = splits || SplitsTheFile(c);
            const std::optional<unsigned char> byte =
                c < 0x80 ? std::optional<unsigned char>(static_cast<unsigned char>(c))
                         : UnicodeToWindows1252(c);
            if (!byte) {
                foreign = true;
            } else if (length < MaxCellLength) {
                bytes_.push_back(static_cast<char>(*byte));
                ++length;
            } else {
                length = MaxCellLength + 1; // more than a line holds
            }
        }
        if (splits)
            fault_ = QStringLiteral("Zeile %1, Zelle %2 enth\u00e4lt \u201e;\u201c oder einen "
                                    "Zeilenumbruch, den eine Systemdatei nicht halten kann")
                         .arg(line_)
                         .arg(cells_ + 1);
        else if (foreign)
            fault_ = QStringLiteral("Zeile %1, Zelle %2 enth\u00e4lt Zeichen au\u00dferhalb "
                                    "von Windows-1252")
                         .arg(line_)
                         .arg(cells_ + 1);
        tooLong_ = tooLong_ || length > MaxCellLength;
        bytes_[lengthAt] = static_cast<char>(std::min(length, MaxCellLength));
    }

    int line_ = 0;
    int cells_ = 0;
    std::string bytes_;
    QString fault_;
    bool tooLong_ = false; // a cell longer than any line
};

// Where the byte at `offset` of `text` lies, "(Zeile 3, Spalte 7)".
inline QString PositionIn(std::string_view text, std::size_t offset) {
    TextPosition position;
    position.Feed(text.substr(0, offset));
    return position.Text();
}

} // namespace kelvoran::json_parts
