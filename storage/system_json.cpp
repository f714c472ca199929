#include "system_json.h"

#include "generator/system_reading.h"
#include "system_file.h"
#include "windows1252.h"

#include <QIODevice>

#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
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
#include <utility>
#include <vector>

namespace kelvoran {

namespace {

constexpr auto FormatName = "kelvoran-system";
constexpr int FormatVersion = 1;
// A row's line holds at most this many characters: the writer drops what
// lies beyond, and the reader never hands on more.
constexpr std::size_t MaxLine = 254;
// Our own files nest eight levels at most (a station of a moon of a planet
// in its orbit); a file nested far deeper is no export of ours, and the
// limit keeps the reader's stack small whatever the input.
constexpr std::size_t MaxDepth = 64;

const char* KindName(BodyKind kind) {
    switch (kind) {
    case BodyKind::CentralStar:
        return "centralStar";
    case BodyKind::OrbitingStar:
        return "orbitingStar";
    case BodyKind::ClearedOrbit:
        return "clearedOrbit";
    case BodyKind::EmptyOrbit:
        return "emptyOrbit";
    case BodyKind::GasGiant:
        return "gasGiant";
    case BodyKind::AsteroidBelt:
        return "asteroidBelt";
    case BodyKind::Planet:
        return "planet";
    case BodyKind::Moon:
        return "moon";
    case BodyKind::Ring:
        return "ring";
    case BodyKind::Station:
        return "station";
    }
    return "unknown";
}

const char* ReasonName(UnplacedReason reason) {
    switch (reason) {
    case UnplacedReason::Blank:
        return "blank";
    case UnplacedReason::UnknownKind:
        return "unknownKind";
    case UnplacedReason::NoParent:
        return "noParent";
    }
    return "unknown";
}

bool IsStar(BodyKind kind) {
    return kind == BodyKind::CentralStar || kind == BodyKind::OrbitingStar;
}
bool IsWorld(BodyKind kind) {
    return kind == BodyKind::Planet || kind == BodyKind::Moon;
}
bool HasRatings(BodyKind kind) {
    return IsWorld(kind) || kind == BodyKind::Station;
}
bool IsSatellite(BodyKind kind) {
    return kind == BodyKind::Moon || kind == BodyKind::Ring;
}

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
        for (const char byte : cell) {
            const char16_t u = Windows1252ToUnicode(static_cast<unsigned char>(byte));
            if (u < 0x80) {
                utf8_.push_back(static_cast<char>(u));
            } else if (u < 0x800) {
                utf8_.push_back(static_cast<char>(0xC0 | (u >> 6)));
                utf8_.push_back(static_cast<char>(0x80 | (u & 0x3F)));
            } else {
                utf8_.push_back(static_cast<char>(0xE0 | (u >> 12)));
                utf8_.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
                utf8_.push_back(static_cast<char>(0x80 | (u & 0x3F)));
            }
        }
        return utf8_;
    }

    std::string utf8_;
};

template <typename Writer> void WriteKey(Writer& writer, const char* key) {
    writer.Key(key, static_cast<rapidjson::SizeType>(std::char_traits<char>::length(key)));
}

// One body with its stations and satellites, the keys by its kind.
template <typename Writer> void WriteBody(Writer& w, CellValues& values, const Body& body) {
    const CellRow& cells = body.cells;
    w.StartObject();
    WriteKey(w, "row");
    w.Int(body.row);
    WriteKey(w, "kind");
    w.String(KindName(body.kind));
    WriteKey(w, "name");
    values.TextOrNull(w, body.Name());
    WriteKey(w, "type");
    values.TextOrNull(w, body.Type());
    if (IsStar(body.kind)) {
        WriteKey(w, "starType");
        values.TextOrNull(w, body.Size());
    }
    if (body.kind == BodyKind::GasGiant) {
        WriteKey(w, "sizeClass");
        values.TextOrNull(w, body.Size());
    }
    if (IsWorld(body.kind)) {
        WriteKey(w, "size");
        values.Number(w, body.Size());
        WriteKey(w, "atmosphere");
        values.TextOrNull(w, cells.Cell(colAtmosphere));
        WriteKey(w, "hydrography");
        values.Number(w, cells.Cell(colHydrography), "%");
        WriteKey(w, "climate");
        values.Number(w, cells.Cell(colClimate));
    }
    if (HasRatings(body.kind)) {
        WriteKey(w, "population");
        values.Number(w, cells.Cell(colPopulation));
        WriteKey(w, "settlement");
        values.TextOrNull(w, cells.Cell(colSettlement));
        WriteKey(w, "justice");
        values.Number(w, cells.Cell(colJustice));
        WriteKey(w, "crime");
        values.Number(w, cells.Cell(colCrime));
        WriteKey(w, "service");
        values.Number(w, cells.Cell(colService));
        WriteKey(w, "availability");
        values.Number(w, cells.Cell(colAvailability));
        WriteKey(w, "dataGrid");
        values.TextOrNull(w, cells.Cell(colDataGrid));
    }
    if (IsSatellite(body.kind)) {
        WriteKey(w, "distance");
        values.Number(w, cells.Cell(colCompanion));
    }
    WriteKey(w, "stations");
    w.StartArray();
    for (const Body& station : body.stations)
        WriteBody(w, values, station);
    w.EndArray();
    WriteKey(w, "satellites");
    w.StartArray();
    for (const Body& satellite : body.satellites)
        WriteBody(w, values, satellite);
    w.EndArray();
    w.EndObject();
}

template <typename Writer> void WriteOrbit(Writer& w, CellValues& values, const Orbit& orbit) {
    w.StartObject();
    WriteKey(w, "orbit");
    w.Int(orbit.number);
    WriteKey(w, "lifeZone");
    w.Bool(orbit.inLifeZone);
    WriteKey(w, "body");
    WriteBody(w, values, orbit.body);
    w.EndObject();
}

template <typename Writer> void WriteOther(Writer& w, const OtherRow& other) {
    w.StartObject();
    WriteKey(w, "row");
    w.Int(other.row);
    WriteKey(w, "reason");
    w.String(ReasonName(other.reason));
    w.EndObject();
}

// The export: indented, with each entry of the system's lists and each row
// on a line of its own. A body is written compact, its keys on its line:
// indenting every key would make the file several times its system file.
class JsonWriter {
public:
    explicit JsonWriter(QByteArray& out) : stream_(out), pretty_(stream_) {
        pretty_.SetIndent(' ', 2);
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

[[noreturn]] void Refuse(const QString& name, const QString& reason) {
    const QString message =
        QStringLiteral("Die Datei %1 ist keine g\u00fcltige Kelvoran-JSON-Datei: %2")
            .arg(name, reason);
    throw FileError(message, reason, FileError::Kind::InvalidFormat);
}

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

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// A file's bytes for RapidJSON's reader, a buffer at a time: the reader
// never holds more of the file than that.
class DeviceStream {
public:
    using Ch = char;
    explicit DeviceStream(QIODevice& device) : device_(device), sequential_(device.isSequential()) {
        Fill();
        if (std::string_view(buffer_.data(), size_).starts_with(ByteOrderMark))
            at_ = skip_ = ByteOrderMark.size();
    }

    // A pipe cannot be read again to find where a fault lies: its place is
    // kept as it goes, up to the buffer before the current one (a fault lies
    // at most a value's length before where reading stopped). Empty for a
    // device that can be read again.
    std::optional<QString> PlaceInSequence(std::size_t offset) const {
        if (!sequential_)
            return std::nullopt;
        TextPosition position = beforePrevious_;
        if (offset >= previousStart_) {
            const std::size_t inPrevious = offset - previousStart_;
            position.Feed(std::string_view(previous_).substr(0, inPrevious));
            if (offset > start_)
                position.Feed(std::string_view(buffer_.data() + skip_, size_ - skip_)
                                  .substr(0, offset - start_));
        }
        return position.Text();
    }

    char Peek() {
        if (at_ == size_)
            Fill();
        return at_ < size_ ? buffer_[at_] : '\0';
    }
    char Take() {
        const char c = Peek();
        if (at_ < size_) {
            ++at_;
            ++taken_;
        }
        return c;
    }
    std::size_t Tell() const { return taken_; }
    bool Failed() const { return failed_; }

    // Only for writing, which this stream is not.
    char* PutBegin() { return nullptr; }
    void Put(char) {}
    void Flush() {}
    std::size_t PutEnd(char*) { return 0; }

private:
    void Fill() {
        if (sequential_) {
            beforePrevious_.Feed(previous_);
            previous_.assign(buffer_.data() + skip_, size_ - skip_);
            previousStart_ = start_;
            start_ += size_ - skip_;
        }
        at_ = size_ = skip_ = 0;
        if (ended_)
            return;
        const qint64 read = device_.read(buffer_.data(), static_cast<qint64>(buffer_.size()));
        if (read <= 0) {
            ended_ = true;
            failed_ = read < 0;
            return;
        }
        size_ = static_cast<std::size_t>(read);
    }

    QIODevice& device_;
    std::array<char, 1 << 16> buffer_{};
    std::size_t size_ = 0;
    std::size_t at_ = 0;
    std::size_t taken_ = 0; // bytes the reader took, the mark not counted
    bool ended_ = false;
    bool failed_ = false;
    // Of a pipe: the place after the bytes before the previous buffer, that
    // buffer, and where it and the current one begin (the mark not counted).
    const bool sequential_;
    std::size_t skip_ = 0; // the mark at the start of the first buffer
    TextPosition beforePrevious_;
    std::string previous_;
    std::size_t previousStart_ = 0;
    std::size_t start_ = 0;
};

// RapidJSON gathers a whole string, and a number read as text, before it
// hands it on: a single string of a gigabyte would take a gigabyte more. No
// value of our files is longer than a cell with every character written as
// an escape ("\u20ac"), so the input ends for the reader past that, and
// TooLong() says why.
constexpr std::size_t MaxValueBytes = 6 * MaxCellLength;

template <typename Inner> class BoundedValues {
public:
    using Ch = char;
    explicit BoundedValues(Inner& inner) : inner_(inner) {}

    char Peek() { return tooLong_ ? '\0' : inner_.Peek(); }
    char Take() {
        if (tooLong_)
            return '\0';
        const char c = inner_.Take();
        if (inString_) {
            if (escaped_)
                escaped_ = false;
            else if (c == '\\')
                escaped_ = true;
            else if (c == '"')
                inString_ = false;
        } else if (c == '"') {
            inString_ = true;
            length_ = 0;
        } else if (!IsNumberByte(c)) {
            length_ = 0;
        }
        tooLong_ = ++length_ > MaxValueBytes + 2; // with its quotes
        return c;
    }
    std::size_t Tell() const { return inner_.Tell(); }
    bool TooLong() const { return tooLong_; }

    // Only for writing, which this stream is not.
    char* PutBegin() { return nullptr; }
    void Put(char) {}
    void Flush() {}
    std::size_t PutEnd(char*) { return 0; }

private:
    static bool IsNumberByte(char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    }

    Inner& inner_;
    std::size_t length_ = 0; // of the string or number being read
    bool inString_ = false;
    bool escaped_ = false;
    bool tooLong_ = false;
};

QString NotOurs(const QString& lack) {
    return QStringLiteral("nicht im Format \u201e%1\u201c (%2)")
        .arg(QLatin1String(FormatName), lack);
}

// What a cell may not hold because its system file could not keep it, as
// typing refuses it.
bool SplitsTheFile(char32_t c) {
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

// RapidJSON's events, read straight into the sheet: the rows cell by cell,
// of the rest only what tells our files from others. Nothing of the file is
// kept but the sheet it makes. A fault is noted and reading goes on, so that
// a file that is no JSON at all is told as such wherever the fault lies.
class SheetHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, SheetHandler> {
public:
    enum class Value : std::uint8_t { Object, Array, Text, Number, Other };

    bool Null() { return OnValue(Value::Other); }
    bool Bool(bool) { return OnValue(Value::Other); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        return OnValue(Value::Number, std::string_view(text, length));
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return OnValue(Value::Text, std::string_view(text, length));
    }
    bool StartObject() { return Open(Value::Object); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(Value::Array); }
    bool EndArray(rapidjson::SizeType) {
        if (frames_.back() == Frame::Row && rowFault_.isEmpty())
            rowFault_ = row_.End(sheet_, cursor_);
        return Close();
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view key(text, length);
        if (frames_.back() == Frame::Root)
            rootKey_ = RootKeyOf(key);
        else if (frames_.back() == Frame::System)
            listKey_ = ListOf(key);
        return true;
    }

    bool TooDeep() const { return tooDeep_; }

    // Why the file is refused when a value was too long to be read: in a
    // row, the row's own first fault; elsewhere `elsewhere`.
    QString TooLongValue(const QString& elsewhere) const {
        if (!frames_.empty() && frames_.back() == Frame::Row)
            return rowFault_.isEmpty() ? row_.FaultOrTooLong() : rowFault_;
        return elsewhere;
    }

    // The sheet, or the reason the file is not one of ours.
    SystemSheet Result(const QString& name) {
        if (!rootIsObject_ || !format_)
            Refuse(name,
                   QStringLiteral("nicht im Format \u201e%1\u201c").arg(QLatin1String(FormatName)));
        CheckVersion(name);
        if (!systemIsObject_)
            Refuse(name, NotOurs(QStringLiteral("die Gliederung \u201esystem\u201c fehlt")));
        for (std::size_t k = 0; k < Lists.size(); ++k)
            if (!lists_[k])
                Refuse(name, NotOurs(QStringLiteral("die Liste \u201esystem.%1\u201c fehlt")
                                         .arg(QLatin1StringView(Lists[k]))));
        CheckHeader(name);
        if (!rowsIsArray_)
            Refuse(name, QStringLiteral("die Liste \u201erows\u201c fehlt"));
        if (!rowFault_.isEmpty())
            Refuse(name, rowFault_);
        sheet_.ShrinkToFit();
        return std::move(sheet_);
    }

private:
    // What an open object or array is to us.
    enum class Frame : std::uint8_t { Root, System, Header, Rows, Row, Ignored };
    enum class RootKey : std::uint8_t { Format, Version, System, Header, Rows, Other };
    static constexpr std::array<const char*, 4> Lists = {"centralStars", "lifeZone", "orbits",
                                                         "otherRows"};

    static RootKey RootKeyOf(std::string_view key) {
        if (key == "format")
            return RootKey::Format;
        if (key == "version")
            return RootKey::Version;
        if (key == "system")
            return RootKey::System;
        if (key == "header")
            return RootKey::Header;
        if (key == "rows")
            return RootKey::Rows;
        return RootKey::Other;
    }
    static int ListOf(std::string_view key) {
        for (std::size_t k = 0; k < Lists.size(); ++k)
            if (key == Lists[k])
                return static_cast<int>(k);
        return -1;
    }

    bool Open(Value value) {
        if (frames_.size() >= MaxDepth) {
            tooDeep_ = true;
            return false;
        }
        const Frame parent = frames_.empty() ? Frame::Ignored : frames_.back();
        OnValue(value);
        Frame frame = Frame::Ignored;
        if (frames_.empty() && value == Value::Object)
            frame = Frame::Root;
        else if (parent == Frame::Root && rootKey_ == RootKey::System && value == Value::Object)
            frame = Frame::System;
        else if (parent == Frame::Root && rootKey_ == RootKey::Header && value == Value::Array)
            frame = Frame::Header;
        else if (parent == Frame::Root && rootKey_ == RootKey::Rows && value == Value::Array)
            frame = Frame::Rows;
        else if (parent == Frame::Rows && value == Value::Array)
            frame = Frame::Row;
        frames_.push_back(frame);
        return true;
    }

    bool Close() {
        frames_.pop_back();
        return true;
    }

    // A value begins where the open frames say; a later key of the same
    // name replaces what an earlier one gave, as in any JSON reader.
    bool OnValue(Value value, std::string_view text = {}) {
        if (frames_.empty()) {
            rootIsObject_ = value == Value::Object;
            return true;
        }
        switch (frames_.back()) {
        case Frame::Root:
            OnRootValue(value, text);
            break;
        case Frame::System:
            if (listKey_ >= 0)
                lists_[static_cast<std::size_t>(listKey_)] = value == Value::Array;
            break;
        case Frame::Header:
            if (headerCells_++ < ColumnCount)
                header_.push_back(value == Value::Text ? std::optional<std::string>(text)
                                                       : std::nullopt);
            break;
        case Frame::Rows:
            ++rows_;
            if (value == Value::Array)
                row_.Begin(rows_);
            else if (rowFault_.isEmpty())
                rowFault_ = QStringLiteral("Zeile %1 ist keine Liste von Zellen").arg(rows_);
            break;
        case Frame::Row:
            if (!rowFault_.isEmpty())
                break;
            if (value == Value::Text)
                row_.Text(text);
            else
                row_.NotText();
            break;
        case Frame::Ignored:
            break;
        }
        return true;
    }

    void OnRootValue(Value value, std::string_view text) {
        switch (rootKey_) {
        case RootKey::Format:
            format_ = value == Value::Text && text == FormatName;
            break;
        case RootKey::Version:
            version_ = value == Value::Number ? std::optional<std::string>(text) : std::string();
            break;
        case RootKey::System:
            systemIsObject_ = value == Value::Object;
            lists_.fill(false);
            listKey_ = -1;
            break;
        case RootKey::Header:
            headerIsArray_ = value == Value::Array;
            header_.clear();
            headerCells_ = 0;
            break;
        case RootKey::Rows:
            rowsIsArray_ = value == Value::Array;
            sheet_ = SystemSheet();
            cursor_ = 1;
            rows_ = 0;
            rowFault_.clear();
            break;
        case RootKey::Other:
            break;
        }
    }

    // The version as written, digit for digit: a number too large for any
    // integer type is shown as it stands, not rounded.
    void CheckVersion(const QString& name) const {
        if (!version_)
            Refuse(name, QStringLiteral("die Angabe \u201eversion\u201c fehlt"));
        if (version_->empty())
            Refuse(name, QStringLiteral("die Angabe \u201eversion\u201c ist keine Zahl"));
        double value = 0;
        const auto result =
            std::from_chars(version_->data(), version_->data() + version_->size(), value);
        if (result.ec != std::errc{} || value != FormatVersion)
            Refuse(name, QStringLiteral("unbekannte Version %1").arg(QLatin1String(*version_)));
    }

    // The header row names the 16 columns, exactly as a system sheet does: a
    // table of other columns would put its cells under the wrong headers.
    void CheckHeader(const QString& name) const {
        if (!headerIsArray_)
            Refuse(name, NotOurs(QStringLiteral("die Kopfzeile \u201eheader\u201c fehlt")));
        if (headerCells_ != ColumnCount)
            Refuse(name, NotOurs(QStringLiteral("die Kopfzeile \u201eheader\u201c hat %1 statt %2 "
                                                "Spalten")
                                     .arg(headerCells_)
                                     .arg(ColumnCount)));
        for (std::size_t c = 0; c < ColumnCount; ++c) {
            const QString expected = DecodeWindows1252(HeaderTexts[c]);
            if (!header_[c] || QString::fromUtf8(*header_[c]) != expected)
                Refuse(name, NotOurs(QStringLiteral("Spalte %1 der Kopfzeile \u201eheader\u201c "
                                                    "ist nicht \u201e%2\u201c")
                                         .arg(c + 1)
                                         .arg(expected)));
        }
    }

    std::vector<Frame> frames_;
    RootKey rootKey_ = RootKey::Other;
    int listKey_ = -1;
    bool tooDeep_ = false;
    bool rootIsObject_ = false;
    bool format_ = false;
    // Nothing when missing, empty when no number.
    std::optional<std::string> version_;
    bool systemIsObject_ = false;
    std::array<bool, Lists.size()> lists_{};
    bool headerIsArray_ = false;
    std::vector<std::optional<std::string>> header_; // the first 16 cells
    std::size_t headerCells_ = 0;
    bool rowsIsArray_ = false;
    SystemSheet sheet_;
    int cursor_ = 1;
    int rows_ = 0;
    RowBuilder row_;
    QString rowFault_;
};

} // namespace

QByteArray SystemJson(const SystemSheet& sheet) {
    const SystemReading reading = ReadSystem(sheet);
    QByteArray json;
    {
        JsonWriter writer(json);
        auto& w = writer.Pretty();
        CellValues& values = writer.Values();
        w.StartObject();
        WriteKey(w, "format");
        w.String(FormatName);
        WriteKey(w, "version");
        w.Int(FormatVersion);
        WriteKey(w, "system");
        w.StartObject();
        WriteKey(w, "centralStars");
        writer.Lines(reading.centralStars,
                     [&](auto& line, const Body& star) { WriteBody(line, values, star); });
        WriteKey(w, "lifeZone");
        const std::vector<int> lifeZone = reading.LifeZone();
        writer.Numbers(lifeZone);
        WriteKey(w, "orbits");
        writer.Lines(reading.orbits,
                     [&](auto& line, const Orbit& orbit) { WriteOrbit(line, values, orbit); });
        WriteKey(w, "otherRows");
        writer.Lines(reading.otherRows,
                     [](auto& line, const OtherRow& other) { WriteOther(line, other); });
        w.EndObject();
        WriteKey(w, "header");
        writer.Row(sheet, 0);
        WriteKey(w, "rows");
        w.StartArray();
        for (int r = 1; r <= reading.dataRows; ++r)
            writer.Row(sheet, r);
        w.EndArray();
        w.EndObject();
        writer.Finish();
    }
    json.append('\n');
    return json;
}

bool LooksLikeJson(const QByteArray& bytes) {
    const QByteArrayView text =
        bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    return text.trimmed().startsWith('{');
}

namespace {

// The sheet from the bytes of `stream`; `where(offset)` tells where the
// byte at `offset` after any byte order mark lies.
template <typename Stream, typename Where>
SystemSheet ReadSheet(Stream& input, const QString& name, Where where) {
    SheetHandler handler;
    rapidjson::Reader reader;
    constexpr unsigned Flags = rapidjson::kParseValidateEncodingFlag |
                               rapidjson::kParseIterativeFlag |
                               rapidjson::kParseNumbersAsStringsFlag;
    BoundedValues<Stream> stream(input);
    if (!reader.Parse<Flags>(stream, handler)) {
        if (stream.TooLong())
            Refuse(name, handler.TooLongValue(
                             QStringLiteral("ein Wert ist l\u00e4nger, als eine Zelle der "
                                            "Systemdatei ihn halten kann (%1 Zeichen) %2")
                                 .arg(MaxCellLength)
                                 .arg(where(stream.Tell()))));
        const QString at = where(reader.GetErrorOffset());
        if (handler.TooDeep())
            Refuse(
                name,
                QStringLiteral("mehr als %1 Ebenen tief verschachtelt %2").arg(MaxDepth).arg(at));
        Refuse(name, QStringLiteral("kein g\u00fcltiges JSON %1").arg(at));
    }
    return handler.Result(name);
}

[[noreturn]] void FailReading(const QString& name) {
    throw FileError(
        QStringLiteral("Die Datei %1 konnte nicht gelesen werden: Lesefehler").arg(name));
}

} // namespace

SystemSheet SheetFromJson(const QByteArray& json, const QString& name) {
    // A byte order mark is no part of the JSON.
    const std::string_view all(json.constData(), static_cast<std::size_t>(json.size()));
    const std::string_view text = all.substr(all.starts_with(ByteOrderMark) ? 3 : 0);
    rapidjson::MemoryStream bytes(text.data(), text.size());
    return ReadSheet(bytes, name, [&](std::size_t offset) {
        TextPosition position;
        position.Feed(text.substr(0, offset));
        return position.Text();
    });
}

SystemSheet SheetFromJson(QIODevice& device, const QString& name) {
    DeviceStream stream(device);
    try {
        SystemSheet sheet = ReadSheet(stream, name, [&](std::size_t offset) {
            if (const std::optional<QString> place = stream.PlaceInSequence(offset))
                return *place;
            // The bytes before the fault, read again.
            TextPosition position;
            if (stream.Failed() || !device.seek(0))
                return position.Text();
            std::array<char, 1 << 16> buffer{};
            std::size_t skip = 0;
            std::size_t left = offset;
            bool first = true;
            while (left > 0) {
                const qint64 read = device.read(buffer.data(), static_cast<qint64>(buffer.size()));
                if (read <= 0)
                    break;
                std::string_view part(buffer.data(), static_cast<std::size_t>(read));
                if (first && part.starts_with(ByteOrderMark))
                    skip = ByteOrderMark.size();
                first = false;
                part.remove_prefix(std::exchange(skip, 0));
                const std::string_view before = part.substr(0, left);
                position.Feed(before);
                left -= before.size();
            }
            return position.Text();
        });
        if (stream.Failed())
            FailReading(name);
        return sheet;
    } catch (const FileError&) {
        // A fault that is only the file's end where reading failed.
        if (stream.Failed())
            FailReading(name);
        throw;
    }
}

} // namespace kelvoran
