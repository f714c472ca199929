#include "system_json.h"

#include "generator/system_reading.h"
#include "json_parts.h"
#include "notes_json.h"
#include "system_file.h"
#include "windows1252.h"

#include <QIODevice>

#include <rapidjson/document.h>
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

using namespace json_parts;

constexpr auto FormatName = "kelvoran-system";
constexpr int FormatVersion = 1;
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

// One body with its stations and satellites, the keys by its kind.
template <typename Writer>
void WriteBody(Writer& w, CellValues& values, const Body& body, const SystemNotes& notes) {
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
    // A key for each cell of its kind that holds something: an empty cell
    // has none, which is what keeps the file within a few times its system
    // file. Name and type are always there, null when empty.
    const auto text = [&](const char* key, std::string_view cell) {
        if (cell.empty())
            return;
        WriteKey(w, key);
        values.Text(w, cell);
    };
    const auto number = [&](const char* key, std::string_view cell, std::string_view unit = {}) {
        if (cell.empty())
            return;
        WriteKey(w, key);
        values.Number(w, cell, unit);
    };
    if (IsStar(body.kind))
        text("starType", body.Size());
    if (body.kind == BodyKind::GasGiant)
        text("sizeClass", body.Size());
    if (IsWorld(body.kind)) {
        number("size", body.Size());
        text("atmosphere", cells.Cell(colAtmosphere));
        number("hydrography", cells.Cell(colHydrography), "%");
        number("climate", cells.Cell(colClimate));
    }
    if (HasRatings(body.kind)) {
        number("population", cells.Cell(colPopulation));
        text("settlement", cells.Cell(colSettlement));
        number("justice", cells.Cell(colJustice));
        number("crime", cells.Cell(colCrime));
        number("service", cells.Cell(colService));
        number("availability", cells.Cell(colAvailability));
        text("dataGrid", cells.Cell(colDataGrid));
    }
    if (IsSatellite(body.kind))
        number("distance", cells.Cell(colCompanion));
    notes_json::WriteRowMembers(w, notes.Row(body.row));
    WriteKey(w, "stations");
    w.StartArray();
    for (const Body& station : body.stations)
        WriteBody(w, values, station, notes);
    w.EndArray();
    WriteKey(w, "satellites");
    w.StartArray();
    for (const Body& satellite : body.satellites)
        WriteBody(w, values, satellite, notes);
    w.EndArray();
    w.EndObject();
}

template <typename Writer>
void WriteOrbit(Writer& w, CellValues& values, const Orbit& orbit, const SystemNotes& notes) {
    w.StartObject();
    WriteKey(w, "orbit");
    w.Int(orbit.number);
    WriteKey(w, "lifeZone");
    w.Bool(orbit.inLifeZone);
    WriteKey(w, "body");
    WriteBody(w, values, orbit.body, notes);
    w.EndObject();
}

template <typename Writer>
void WriteOther(Writer& w, const OtherRow& other, const SystemNotes& notes) {
    w.StartObject();
    WriteKey(w, "row");
    w.Int(other.row);
    WriteKey(w, "reason");
    w.String(ReasonName(other.reason));
    notes_json::WriteRowMembers(w, notes.Row(other.row));
    w.EndObject();
}

[[noreturn]] void Refuse(const QString& name, const QString& reason) {
    const QString message =
        QStringLiteral("Die Datei %1 ist keine g\u00fcltige Kelvoran-JSON-Datei: %2")
            .arg(name, reason);
    throw FileError(message, reason, FileError::Kind::InvalidFormat);
}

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
// value of our files comes near 6 MiB (a cell holds 255 characters, and a
// note of a million characters, each written as an escape "\u20ac", would
// still be one), so the input ends for the reader past that, and TooLong()
// says why. Cells are held to their own length as they are read.
constexpr std::size_t MaxValueMiB = 6;
constexpr std::size_t MaxValueBytes = MaxValueMiB << 20;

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

// RapidJSON's events, read straight into the sheet: the rows cell by cell,
// of the rest only what tells our files from others. Nothing of the file is
// kept but the sheet it makes. A fault is noted and reading goes on, so that
// a file that is no JSON at all is told as such wherever the fault lies.
class SheetHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, SheetHandler> {
public:
    enum class Value : std::uint8_t { Object, Array, Text, Number, Other };

    bool Null() {
        if (Captured(true, 0, [](auto& w) { w.Null(); }))
            return !tooDeep_;
        return OnValue(Value::Other);
    }
    bool Bool(bool b) {
        if (Captured(true, 0, [&](auto& w) { w.Bool(b); }))
            return !tooDeep_;
        return OnValue(Value::Other);
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        if (Captured(true, 0, [&](auto& w) { w.RawValue(text, length, rapidjson::kNumberType); }))
            return !tooDeep_;
        return OnValue(Value::Number, std::string_view(text, length));
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (Captured(true, 0, [&](auto& w) { w.String(text, length); }))
            return !tooDeep_;
        return OnValue(Value::Text, std::string_view(text, length));
    }
    bool StartObject() {
        if (Captured(true, 1, [](auto& w) { w.StartObject(); }))
            return !tooDeep_;
        return Open(Value::Object);
    }
    bool EndObject(rapidjson::SizeType) {
        if (Captured(false, -1, [](auto& w) { w.EndObject(); }))
            return !tooDeep_;
        return Close();
    }
    bool StartArray() {
        if (Captured(true, 1, [](auto& w) { w.StartArray(); }))
            return !tooDeep_;
        return Open(Value::Array);
    }
    bool EndArray(rapidjson::SizeType) {
        if (Captured(false, -1, [](auto& w) { w.EndArray(); }))
            return !tooDeep_;
        if (frames_.back() == Frame::Row && rowFault_.isEmpty())
            rowFault_ = row_.End(sheet_, cursor_);
        return Close();
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (Captured(false, 0, [&](auto& w) { w.Key(text, length); }))
            return !tooDeep_;
        const std::string_view key(text, length);
        if (frames_.back() == Frame::Root) {
            rootKey_ = RootKeyOf(key);
        } else if (frames_.back() == Frame::System) {
            listKey_ = ListOf(key);
            noteKey_ = SystemNoteKeyOf(key);
        } else if (frames_.back() == Frame::Entry) {
            noteKey_ = key == "row"      ? NoteKey::Row
                       : key == "note"   ? NoteKey::Note
                       : key == "hidden" ? NoteKey::Hidden
                                         : NoteKey::None;
        }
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

    // The notes and marks of the sheet Result gave, read from what was
    // kept of them, or the reason they are not ours.
    SystemNotes Notes(const QString& name, const SystemSheet& sheet) const {
        SystemNotes notes;
        const auto invalid = [&](const QString& what) {
            Refuse(name, QStringLiteral("die Angabe „%1“ ist ungültig").arg(what));
        };
        rapidjson::Document value;
        const auto parsed = [&](const std::string& json) -> const rapidjson::Value& {
            value.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
            return value;
        };
        SystemMarks marks;
        if (systemNotes_[0]) {
            std::optional<Note> note = notes_json::ReadNote(parsed(*systemNotes_[0]));
            if (!note)
                invalid(QStringLiteral("system.note"));
            marks.note = std::move(*note);
        }
        if (systemNotes_[1]) {
            if (!parsed(*systemNotes_[1]).IsBool())
                invalid(QStringLiteral("system.hidden"));
            marks.hidden = value.GetBool();
        }
        if (systemNotes_[2]) {
            const std::optional<std::uint16_t> columns =
                notes_json::ReadColumns(parsed(*systemNotes_[2]));
            if (!columns)
                invalid(QStringLiteral("system.hiddenColumns"));
            marks.hiddenColumns = *columns;
        }
        notes.SetMarks(std::move(marks));
        if (systemNotes_[3]) {
            std::optional<std::vector<UnplacedNote>> unplaced =
                notes_json::ReadUnplaced(parsed(*systemNotes_[3]));
            if (!unplaced)
                invalid(QStringLiteral("system.unplacedNotes"));
            notes.SetUnplaced(std::move(*unplaced));
        }
        for (const EntryNotes& entry : rowNotes_) {
            if (!entry.row)
                invalid(QStringLiteral("row"));
            const QString where = QStringLiteral("note (Zeile %1)").arg(*entry.row);
            RowNotes row;
            if (entry.note) {
                std::optional<Note> note = notes_json::ReadNote(parsed(*entry.note));
                if (!note)
                    invalid(where);
                row.note = std::move(*note);
            }
            if (entry.hidden) {
                if (!parsed(*entry.hidden).IsBool())
                    invalid(QStringLiteral("hidden (Zeile %1)").arg(*entry.row));
                row.hidden = value.GetBool();
            }
            if (*entry.row >= 1 && *entry.row < sheet.RowCount() - 1) {
                notes.SetRow(*entry.row, std::move(row));
            } else if (!row.IsDefault()) {
                // Nothing is lost, not even a note of a row that is not there.
                notes.AddUnplaced(
                    UnplacedNote{std::move(row.note.text), "Zeile " + std::to_string(*entry.row)});
            }
        }
        return notes;
    }

private:
    // What an open object or array is to us.
    // An entry is an object inside the system (a body, an orbit, another
    // row), a list one of its lists; both are only looked into for notes.
    enum class Frame : std::uint8_t { Root, System, Header, Rows, Row, Entry, List, Ignored };
    // The keys that hold notes and marks: of an entry "row", "note" and
    // "hidden"; of the system those of SystemNoteKeys, in that order.
    enum class NoteKey : std::uint8_t { None, Row, Note, Hidden, System };
    static constexpr std::array<const char*, 4> SystemNoteKeys = {"note", "hidden", "hiddenColumns",
                                                                  "unplacedNotes"};
    NoteKey SystemNoteKeyOf(std::string_view key) {
        for (std::size_t k = 0; k < SystemNoteKeys.size(); ++k)
            if (key == SystemNoteKeys[k]) {
                systemKey_ = k;
                return NoteKey::System;
            }
        return NoteKey::None;
    }
    // A note or mark's value is kept as the JSON it was, to be read once the
    // sheet is: they are few and small beside the rows.
    struct EntryNotes {
        std::optional<int> row;
        std::optional<std::string> note;
        std::optional<std::string> hidden;
    };

    // Whether the event belongs to a note's value being kept, or begins
    // one (`value`: the event begins a value); `depth` is what it adds to
    // the nesting. The kept value is written by `write`.
    template <typename Write> bool Captured(bool value, int depth, Write write) {
        if (!capturing_) {
            if (!value || frames_.empty() || noteKey_ == NoteKey::None ||
                noteKey_ == NoteKey::Row ||
                (frames_.back() != Frame::System && frames_.back() != Frame::Entry))
                return false;
            capturing_ = true;
            captureDepth_ = 0;
            capture_.Reset(captured_);
            captured_.Clear();
        }
        // A kept value counts to the depth as the file's other values do.
        if (depth > 0 && frames_.size() + static_cast<std::size_t>(captureDepth_) >= MaxDepth) {
            tooDeep_ = true;
            return true;
        }
        write(capture_);
        captureDepth_ += depth;
        if (captureDepth_ == 0 && depth <= 0 && (value || depth < 0)) {
            capturing_ = false;
            std::string json(captured_.GetString(), captured_.GetSize());
            if (noteKey_ == NoteKey::System)
                systemNotes_[systemKey_] = std::move(json);
            else if (noteKey_ == NoteKey::Note)
                entries_.back().note = std::move(json);
            else
                entries_.back().hidden = std::move(json);
            noteKey_ = NoteKey::None;
        }
        return true;
    }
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
        else if (parent == Frame::System || parent == Frame::Entry || parent == Frame::List)
            frame = value == Value::Object ? Frame::Entry : Frame::List;
        if (frame == Frame::Entry)
            entries_.emplace_back();
        frames_.push_back(frame);
        return true;
    }

    bool Close() {
        if (frames_.back() == Frame::Entry) {
            if (entries_.back().note || entries_.back().hidden)
                rowNotes_.push_back(std::move(entries_.back()));
            entries_.pop_back();
        }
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
        case Frame::Entry:
            if (noteKey_ == NoteKey::Row) {
                int row = 0;
                const auto read = std::from_chars(text.data(), text.data() + text.size(), row);
                if (value == Value::Number && read.ec == std::errc{} &&
                    read.ptr == text.data() + text.size())
                    entries_.back().row = row;
                noteKey_ = NoteKey::None;
            }
            break;
        case Frame::List:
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
            noteKey_ = NoteKey::None;
            systemNotes_.fill(std::nullopt);
            rowNotes_.clear();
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
    NoteKey noteKey_ = NoteKey::None;
    std::size_t systemKey_ = 0;
    std::array<std::optional<std::string>, SystemNoteKeys.size()> systemNotes_;
    std::vector<EntryNotes> entries_; // of the entries open now, innermost last
    std::vector<EntryNotes> rowNotes_;
    bool capturing_ = false;
    int captureDepth_ = 0;
    rapidjson::StringBuffer captured_;
    rapidjson::Writer<rapidjson::StringBuffer> capture_;
};

} // namespace

QByteArray SystemJson(const SystemSheet& sheet) {
    return SystemJson(sheet, SystemNotes());
}

QByteArray SystemJson(const SystemSheet& sheet, const SystemNotes& notes) {
    const SystemReading reading = ReadSystem(sheet);
    QByteArray json;
    {
        // Not indented: the blanks before a rolled system's rows and bodies
        // alone would be a fifth of its system file.
        JsonWriter writer(json, 0);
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
                     [&](auto& line, const Body& star) { WriteBody(line, values, star, notes); });
        WriteKey(w, "lifeZone");
        const std::vector<int> lifeZone = reading.LifeZone();
        writer.Numbers(lifeZone);
        WriteKey(w, "orbits");
        writer.Lines(reading.orbits, [&](auto& line, const Orbit& orbit) {
            WriteOrbit(line, values, orbit, notes);
        });
        WriteKey(w, "otherRows");
        writer.Lines(reading.otherRows,
                     [&](auto& line, const OtherRow& other) { WriteOther(line, other, notes); });
        // The system's own notes and marks, only where it has any.
        notes_json::WriteMarksMembers(w, notes.Marks());
        if (!notes.Unplaced().empty()) {
            WriteKey(w, "unplacedNotes");
            notes_json::WriteUnplaced(w, notes.Unplaced());
        }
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
JsonSystem ReadSheet(Stream& input, const QString& name, Where where) {
    SheetHandler handler;
    rapidjson::Reader reader;
    constexpr unsigned Flags = rapidjson::kParseValidateEncodingFlag |
                               rapidjson::kParseIterativeFlag |
                               rapidjson::kParseNumbersAsStringsFlag;
    BoundedValues<Stream> stream(input);
    if (!reader.Parse<Flags>(stream, handler)) {
        if (stream.TooLong())
            Refuse(name, handler.TooLongValue(
                             QStringLiteral("ein einzelner Wert ist l\u00e4nger als %1 MiB %2")
                                 .arg(MaxValueMiB)
                                 .arg(where(stream.Tell()))));
        const QString at = where(reader.GetErrorOffset());
        if (handler.TooDeep())
            Refuse(
                name,
                QStringLiteral("mehr als %1 Ebenen tief verschachtelt %2").arg(MaxDepth).arg(at));
        Refuse(name, QStringLiteral("kein g\u00fcltiges JSON %1").arg(at));
    }
    JsonSystem system;
    system.sheet = handler.Result(name);
    system.notes = handler.Notes(name, system.sheet);
    return system;
}

[[noreturn]] void FailReading(const QString& name) {
    throw FileError(
        QStringLiteral("Die Datei %1 konnte nicht gelesen werden: Lesefehler").arg(name));
}

} // namespace

SystemSheet SheetFromJson(const QByteArray& json, const QString& name) {
    return std::move(SystemFromJson(json, name).sheet);
}

SystemSheet SheetFromJson(QIODevice& device, const QString& name) {
    return std::move(SystemFromJson(device, name).sheet);
}

JsonSystem SystemFromJson(const QByteArray& json, const QString& name) {
    // A byte order mark is no part of the JSON.
    const std::string_view all(json.constData(), static_cast<std::size_t>(json.size()));
    const std::string_view text = all.substr(all.starts_with(ByteOrderMark) ? 3 : 0);
    rapidjson::MemoryStream bytes(text.data(), text.size());
    return ReadSheet(bytes, name, [&](std::size_t offset) { return PositionIn(text, offset); });
}

JsonSystem SystemFromJson(QIODevice& device, const QString& name) {
    DeviceStream stream(device);
    try {
        JsonSystem system = ReadSheet(stream, name, [&](std::size_t offset) {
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
        return system;
    } catch (const FileError&) {
        // A fault that is only the file's end where reading failed.
        if (stream.Failed())
            FailReading(name);
        throw;
    }
}

} // namespace kelvoran
