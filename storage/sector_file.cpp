/*
 * Writes a sector with its notes as JSON, or its systems as a CSV table, and reads the JSON back.
 * Both forms of SectorFromJson end in ReadText, where a SectorReader checks field after field and
 * throws FileError at the first fault, so a caller gets a whole sector or none. The reader's order
 * matters: the size comes before any hex number, and the route kinds and systems before the
 * routes. SectorJson writes the keys that the reader asks for, so the two have to change together.
 * IsSectorJson only finds out whether a file names the format, and stops parsing there.
 */
#include "sector_file.h"

#include "generator/system_summary.h"
#include "json_parts.h"
#include "notes_json.h"
#include "table_export.h"

#include <QFile>

#include <rapidjson/document.h>
#include <rapidjson/filereadstream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvoran {

namespace {

using namespace json_parts;

constexpr auto FormatName = "kelvoran-sector";
constexpr int FormatVersion = 1;

// The writer's lists, each entry on a line of its own.

template <typename Writer> void WriteText(Writer& writer, std::string_view utf8) {
    writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

template <typename Writer> void WriteRouteKind(Writer& w, const RouteKind& kind) {
    w.StartObject();
    WriteKey(w, "name");
    WriteText(w, kind.name);
    WriteKey(w, "colour");
    WriteText(w, kind.colour);
    WriteKey(w, "shown");
    w.Bool(kind.shown);
    w.EndObject();
}

template <typename Writer> void WriteRoute(Writer& w, const Route& route) {
    w.StartObject();
    WriteKey(w, "from");
    // Hexes are written as text, because the reader's Hex accepts nothing but a string.
    WriteText(w, HexNumber(route.from));
    WriteKey(w, "to");
    WriteText(w, HexNumber(route.to));
    WriteKey(w, "kind");
    // An index into the sector's routeKinds, so it holds only as long as that list is written in
    // its own order.
    w.Int(route.kind);
    w.EndObject();
}

// A row's notes on a line: its number, its mark where it is hidden, its note
// where it has one, as the system's JSON puts them beside a row.
template <typename Writer> void WriteRowNotes(Writer& w, const SystemNotes::Entry& entry) {
    w.StartObject();
    WriteKey(w, "row");
    w.Int(entry.row);
    notes_json::WriteRowMembers(w, entry.notes);
    w.EndObject();
}

// A system's notes and marks behind its rows, each only where it has any,
// under the keys its own JSON has for them: a system without notes is
// written as it was before there were notes.
void WriteSystemNotes(JsonWriter& writer, const SystemNotes& notes) {
    auto& w = writer.Pretty();
    notes_json::WriteMarksMembers(w, notes.Marks());
    if (!notes.Rows().empty()) {
        WriteKey(w, "rowNotes");
        writer.Lines(notes.Rows(), [](auto& line, const SystemNotes::Entry& entry) {
            WriteRowNotes(line, entry);
        });
    }
    if (!notes.Unplaced().empty()) {
        WriteKey(w, "unplacedNotes");
        notes_json::WriteUnplaced(w, notes.Unplaced());
    }
}

// RapidJSON's allocations, failing as the rest of the program fails when
// memory runs out: with std::bad_alloc, which becomes the "zu groß" error.
class ThrowingAllocator {
public:
    // Tells RapidJSON that blocks from this allocator have to be handed back through Free.
    static const bool kNeedFree = true;
    void* Malloc(std::size_t size) {
        // malloc(0) may return null, which Checked would take for memory running out.
        if (size == 0)
            return nullptr;
        return Checked(std::malloc(size));
    }
    void* Realloc(void* original, std::size_t, std::size_t size) {
        // What realloc does with size 0 depends on the platform, so the block is freed here
        // explicitly.
        if (size == 0) {
            std::free(original);
            return nullptr;
        }
        // When realloc fails, the old block stays allocated and still belongs to the caller, so
        // throwing here loses nothing.
        return Checked(std::realloc(original, size));
    }
    static void Free(void* pointer) { std::free(pointer); }
    // The allocator has no state, so a block from one instance can be freed by another.
    bool operator==(const ThrowingAllocator&) const { return true; }
    bool operator!=(const ThrowingAllocator&) const { return false; }

private:
    static void* Checked(void* pointer) {
        if (!pointer)
            throw std::bad_alloc();
        return pointer;
    }
};

using Document =
    rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<ThrowingAllocator>,
                               ThrowingAllocator>;
using Value = Document::ValueType;

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The view points into the document and is valid only as long as that lives. It takes the stored
// length, so a text with an embedded null character is not cut short.
std::string_view TextOf(const Value& value) {
    return {value.GetString(), value.GetStringLength()};
}

// The file's contents checked field by field, in the order the writer puts
// them; the first fault is the reason the file is refused.
class SectorReader {
public:
    // The notes go to `notes` where given; they are checked either way.
    SectorReader(const QString& name, SectorNotes* notes) : name_(name), notes_(notes) {}

    // Fills the sector in the order the later checks need, and sets width_ and height_ on the way
    // for Hex. Refuse throws, so a half-filled sector never leaves this method.
    Sector Read(std::string_view text) {
        Document document;
        // Iterative parsing keeps deep nesting off the call stack, and the encoding flag turns
        // malformed UTF-8 in a string into a parse error.
        constexpr unsigned Flags =
            rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
        document.Parse<Flags>(text.data(), text.size());
        if (document.HasParseError())
            Refuse(QStringLiteral("kein g\u00fcltiges JSON %1")
                       .arg(PositionIn(text, document.GetErrorOffset())));
        // Find may only be asked of an object, so a root of another type is caught first and
        // refused as a foreign format.
        const Value* format = document.IsObject() ? Find(document, "format") : nullptr;
        if (!format || !format->IsString() || TextOf(*format) != FormatName)
            Refuse(QStringLiteral("nicht im Format \u201e%1\u201c").arg(QLatin1String(FormatName)));
        // Checked before the other fields, so a file of another version is refused for its version
        // and not for a field that differs.
        CheckVersion(document);

        Sector sector;
        // The empty `where` marks the sector's own fields, whose faults are reported without an
        // entry in front.
        sector.name = Name(document, {});
        sector.width = Int(document, "width", {});
        sector.height = Int(document, "height", {});
        if (sector.width < SectorMinWidth || sector.width > SectorMaxWidth ||
            sector.height < SectorMinHeight || sector.height > SectorMaxHeight)
            Refuse(QStringLiteral("die Gr\u00f6\u00dfe %1 \u00d7 %2 liegt au\u00dferhalb von "
                                  "%3 \u00d7 %4 bis %5 \u00d7 %6")
                       .arg(sector.width)
                       .arg(sector.height)
                       .arg(SectorMinWidth)
                       .arg(SectorMinHeight)
                       .arg(SectorMaxWidth)
                       .arg(SectorMaxHeight));
        // Hex checks each field number against these two, so they have to be set before systems
        // and routes are read.
        width_ = sector.width;
        height_ = sector.height;
        sector.seed = Seed(document, {});
        sector.density = Int(document, "density", {});
        if (sector.density < 0 || sector.density > 100)
            Refuse(QStringLiteral("die Dichte %1 liegt au\u00dferhalb von 0 bis 100")
                       .arg(sector.density));
        // Read even when the caller wants no notes, so whether a file is accepted does not depend
        // on who asks.
        if (const Value* note = Find(document, "note")) {
            Note read = ReadNote(*note, QStringLiteral("Notiz des Sektors"));
            if (notes_)
                notes_->note = std::move(read);
        }

        const Value& kinds = List(document, "routeKinds", {});
        // A new Sector may come with route kinds of its own. They have to go, because a route's
        // kind is a position in the file's list.
        sector.routeKinds.clear();
        sector.routeKinds.reserve(kinds.Size());
        // Messages count the entries from 1, while a route's kind counts from 0: "Routenart 1" is
        // kind 0.
        for (rapidjson::SizeType k = 0; k < kinds.Size(); ++k)
            sector.routeKinds.push_back(
                ReadRouteKind(Entry(kinds[k], QStringLiteral("Routenart %1").arg(k + 1)),
                              QStringLiteral("Routenart %1").arg(k + 1)));

        const Value& systems = List(document, "systems", {});
        sector.systems.reserve(systems.Size());
        for (rapidjson::SizeType k = 0; k < systems.Size(); ++k) {
            const QString where = QStringLiteral("System %1").arg(k + 1);
            sector.systems.push_back(ReadSystem(Entry(systems[k], where), where));
        }
        // Sorting puts systems with the same hex next to each other, which adjacent_find below
        // needs to see them as a pair. The file itself may list them in another order.
        std::stable_sort(
            sector.systems.begin(), sector.systems.end(),
            [](const SectorSystem& a, const SectorSystem& b) { return a.hex < b.hex; });
        const auto twice = std::adjacent_find(
            sector.systems.begin(), sector.systems.end(),
            [](const SectorSystem& a, const SectorSystem& b) { return a.hex == b.hex; });
        if (twice != sector.systems.end())
            Refuse(QStringLiteral("zwei Systeme im Feld %1")
                       .arg(QString::fromStdString(HexNumber(twice->hex))));

        // Comes after the systems and route kinds, as ReadRoute looks up both ends and the kind in
        // the sector built so far.
        const Value& routes = List(document, "routes", {});
        sector.routes.reserve(routes.Size());
        for (rapidjson::SizeType k = 0; k < routes.Size(); ++k) {
            const QString where = QStringLiteral("Route %1").arg(k + 1);
            Route route = ReadRoute(Entry(routes[k], where), where, sector);
            // One route of a kind between two hexes, whichever way it was
            // drawn: editing makes no second one.
            const auto same = std::ranges::find_if(sector.routes, [&](const Route& other) {
                // If a route of kind 0 runs from 0101 to 0203, one of kind 0 from 0203 to 0101 is
                // the same route and refused, while one of kind 1 is accepted.
                return other.kind == route.kind &&
                       ((other.from == route.from && other.to == route.to) ||
                        (other.from == route.to && other.to == route.from));
            });
            // Routes are appended in the file's order, so the position found plus 1 is the number
            // of the earlier route as messages count it.
            if (same != sector.routes.end())
                Refuse(where, QStringLiteral("dieselbe Route wie Route %1")
                                  .arg(same - sector.routes.begin() + 1));
            sector.routes.push_back(route);
        }
        return sector;
    }

private:
    // Because this never returns, callers can use a value right after the check that would have
    // refused it. The reason travels in the error on its own as well as inside the full message.
    [[noreturn]] void Refuse(const QString& reason) const {
        const QString message =
            QStringLiteral("Die Datei %1 ist keine g\u00fcltige Kelvoran-Sektordatei: %2")
                .arg(name_, reason);
        throw FileError(message, reason, FileError::Kind::InvalidFormat);
    }
    // The reason, behind the entry it concerns where it is not the sector's
    // own field.
    [[noreturn]] void Refuse(const QString& where, const QString& reason) const {
        Refuse(where.isEmpty() ? reason : where + QStringLiteral(": ") + reason);
    }

    // `object` has to be a JSON object, since FindMember may not be called on anything else; Entry
    // and the test of the root see to that.
    static const Value* Find(const Value& object, const char* key) {
        const auto member = object.FindMember(key);
        return member == object.MemberEnd() ? nullptr : &member->value;
    }

    // The reference leads into the document being read and must not be kept beyond it.
    const Value& Need(const Value& object, const char* key, const QString& where) const {
        const Value* value = Find(object, key);
        if (!value)
            Refuse(where,
                   QStringLiteral("die Angabe \u201e%1\u201c fehlt").arg(QLatin1String(key)));
        return *value;
    }

    [[noreturn]] void NotA(const char* key, const QString& what, const QString& where) const {
        Refuse(where,
               QStringLiteral("die Angabe \u201e%1\u201c ist %2").arg(QLatin1String(key), what));
    }

    std::string Text(const Value& object, const char* key, const QString& where) const {
        const Value& value = Need(object, key, where);
        if (!value.IsString())
            NotA(key, QStringLiteral("kein Text"), where);
        return std::string(TextOf(value));
    }

    // A name, which editing never leaves empty.
    std::string Name(const Value& object, const QString& where) const {
        std::string name = Text(object, "name", where);
        if (name.empty())
            NotA("name", QStringLiteral("leer"), where);
        return name;
    }

    int Int(const Value& object, const char* key, const QString& where) const {
        const Value& value = Need(object, key, where);
        // Refuses a number with a fraction part, even 8.0, and one that does not fit an int, such
        // as 3000000000.
        if (!value.IsInt())
            NotA(key, QStringLiteral("keine ganze Zahl"), where);
        return value.GetInt();
    }

    bool Bool(const Value& object, const char* key, const QString& where) const {
        const Value& value = Need(object, key, where);
        if (!value.IsBool())
            NotA(key, QStringLiteral("weder true noch false"), where);
        return value.GetBool();
    }

    const Value& List(const Value& object, const char* key, const QString& where) const {
        const Value& value = Need(object, key, where);
        if (!value.IsArray())
            NotA(key, QStringLiteral("keine Liste"), where);
        return value;
    }

    // Hands the same value back, so that a list's element can be checked in the middle of a call
    // before its members are looked up.
    const Value& Entry(const Value& value, const QString& where) const {
        if (!value.IsObject())
            Refuse(where + QStringLiteral(" ist kein JSON-Objekt"));
        return value;
    }

    // An optional seed: digits as text, for JSON numbers lose integers
    // above 2^53.
    std::optional<std::uint64_t> Seed(const Value& object, const QString& where) const {
        const Value* value = Find(object, "seed");
        if (!value)
            return std::nullopt;
        // A seed that is not text becomes an empty view and fails the digits test, so each wrong
        // form ends in the same message.
        const std::string_view text = value->IsString() ? TextOf(*value) : std::string_view();
        std::uint64_t seed = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), seed);
        // Allows one spelling for each number, the one std::to_string writes: "0" is taken, "007"
        // is not.
        const bool digits = !text.empty() && text.front() >= '0' && text.front() <= '9' &&
                            !(text.size() > 1 && text.front() == '0');
        // from_chars stops at the first character that is no digit, so "12a" is caught by the end
        // pointer, and a number above the 64-bit range by the error code.
        if (!digits || result.ec != std::errc{} || result.ptr != text.data() + text.size())
            NotA("seed",
                 QStringLiteral("kein Startwert (eine ganze Zahl von 0 bis "
                                "18446744073709551615 als Text)"),
                 where);
        return seed;
    }

    void CheckVersion(const Value& document) const {
        const Value* version = Find(document, "version");
        if (!version)
            Refuse(QStringLiteral("die Angabe \u201eversion\u201c fehlt"));
        if (!version->IsNumber())
            Refuse(QStringLiteral("die Angabe \u201eversion\u201c ist keine Zahl"));
        // Compared as a double, so 1.0 counts as version 1 while 1.5 does not. The message prints
        // a whole number from its integer form, which keeps all its digits.
        if (version->GetDouble() != FormatVersion)
            Refuse(QStringLiteral("unbekannte Version %1")
                       .arg(version->IsInt64() ? QString::number(version->GetInt64())
                                               : QString::number(version->GetDouble())));
    }

    // A hex number of the sector: four digits, inside its size.
    HexCoord Hex(const Value& object, const char* key, const QString& where) const {
        const std::string text = Text(object, key, where);
        const std::optional<HexCoord> hex = ParseHexNumber(text);
        if (!hex)
            Refuse(where, QStringLiteral("\u201e%1\u201c ist keine Feldnummer (vier Ziffern: "
                                         "Spalte und Zeile)")
                              .arg(FromUtf8(text)));
        // A well-formed number can still lie outside this sector. The test relies on width_ and
        // height_, which Read sets before the first call.
        if (!HexInSector(*hex, width_, height_))
            Refuse(where, QStringLiteral("das Feld %1 liegt au\u00dferhalb des Sektors von "
                                         "%2 \u00d7 %3 Feldern")
                              .arg(FromUtf8(text))
                              .arg(width_)
                              .arg(height_));
        return *hex;
    }

    RouteKind ReadRouteKind(const Value& entry, const QString& where) const {
        RouteKind kind;
        // Text and not Name: a route kind may have an empty name, unlike a sector or a system.
        kind.name = Text(entry, "name", where);
        kind.colour = Text(entry, "colour", where);
        // The length is tested first, so front() and begin() + 1 are never used on an empty text.
        // "#1a2B3c" passes; "#fff" fails on its length.
        const bool colour =
            kind.colour.size() == 7 && kind.colour.front() == '#' &&
            std::all_of(kind.colour.begin() + 1, kind.colour.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            });
        if (!colour)
            Refuse(where, QStringLiteral("\u201e%1\u201c ist keine Farbe der Form #rrggbb")
                              .arg(FromUtf8(kind.colour)));
        kind.shown = Bool(entry, "shown", where);
        return kind;
    }

    SectorSystem ReadSystem(const Value& entry, const QString& numbered) const {
        SectorSystem system;
        // Read first, under the entry's number in the list. Later faults can then name the system
        // by its field, which is easier to find in the file.
        system.hex = Hex(entry, "hex", numbered);
        const QString where =
            QStringLiteral("System im Feld %1").arg(QString::fromStdString(HexNumber(system.hex)));
        system.name = Name(entry, where);
        system.seed = Seed(entry, where);
        const Value& rows = List(entry, "rows", where);
        // Data rows start at 1, behind the header row, just as SectorJson writes them. The
        // variable is declared outside the loop because End is given the same one for each row.
        int cursor = 1;
        for (rapidjson::SizeType r = 0; r < rows.Size(); ++r) {
            const int line = static_cast<int>(r) + 1;
            const Value& row = rows[r];
            if (!row.IsArray())
                Refuse(where, QStringLiteral("Zeile %1 ist keine Liste von Zellen").arg(line));
            // Each row goes through Begin, one call for each cell, and End. A cell that is no text
            // is reported as NotText and not skipped, so the builder learns that something stood
            // in that place.
            row_.Begin(line);
            for (const Value& cell : row.GetArray()) {
                if (cell.IsString())
                    row_.Text(TextOf(cell));
                else
                    row_.NotText();
            }
            // End returns the fault as text, and an empty text when there is none.
            const QString fault = row_.End(system.sheet, cursor);
            if (!fault.isEmpty())
                Refuse(where, fault);
        }
        system.sheet.ShrinkToFit();
        // Called only when all rows are in, because the number of data rows decides which row
        // notes find their row.
        SystemNotes notes = ReadSystemNotes(entry, where, system.sheet.RowCount() - 2);
        if (notes_)
            notes_->Set(system.hex, std::move(notes));
        return system;
    }

    // {"text": ..., "hidden": ...} under `where`.
    Note ReadNote(const Value& value, const QString& where) const {
        if (!value.IsObject())
            Refuse(where + QStringLiteral(" ist kein JSON-Objekt"));
        // Both members are required. A note without content is left out whole by the writer, not
        // written in part.
        return Note{Text(value, "text", where), Bool(value, "hidden", where)};
    }

    // A mark is only ever written as true: its absence says "public".
    void CheckMark(const Value& object, const char* key, const QString& where) const {
        // "hidden": false is refused and not read as public, as are 1 and "true".
        const Value* mark = Find(object, key);
        if (mark && !mark->IsTrue())
            NotA(key, QStringLiteral("nicht true"), where);
    }

    // The notes and marks behind a system's rows. A row's notes whose row
    // the system does not have (a file edited by hand or by another
    // program) are kept among its notes without a row, never dropped.
    SystemNotes ReadSystemNotes(const Value& entry, const QString& where, int rows) const {
        SystemNotes notes;
        SystemMarks marks;
        if (const Value* note = Find(entry, "note"))
            marks.note = ReadNote(*note, where + QStringLiteral(", Notiz"));
        CheckMark(entry, "hidden", where);
        // Being there is enough, since CheckMark has just refused everything but true.
        marks.hidden = Find(entry, "hidden") != nullptr;
        if (const Value* columns = Find(entry, "hiddenColumns")) {
            const std::optional<std::uint16_t> read = notes_json::ReadColumns(*columns);
            if (!read)
                NotA("hiddenColumns",
                     QStringLiteral("keine Liste von Spalten (ganze Zahlen von 0 bis 15)"), where);
            marks.hiddenColumns = *read;
        }
        notes.SetMarks(std::move(marks));
        // Taken before the row notes, because the loop below adds to the same list.
        if (const Value* unplaced = Find(entry, "unplacedNotes")) {
            std::optional<std::vector<UnplacedNote>> read = notes_json::ReadUnplaced(*unplaced);
            if (!read)
                NotA("unplacedNotes",
                     QStringLiteral("keine Liste von Notizen mit \u201etext\u201c und "
                                    "\u201eorigin\u201c"),
                     where);
            notes.SetUnplaced(std::move(*read));
        }
        const Value* rowNotes = Find(entry, "rowNotes");
        if (!rowNotes)
            return notes;
        if (!rowNotes->IsArray())
            NotA("rowNotes", QStringLiteral("keine Liste"), where);
        // Gets one number for each entry, in order, so a position in it plus 1 is the number of
        // the earlier row note in the message.
        std::vector<int> seen;
        for (rapidjson::SizeType k = 0; k < rowNotes->Size(); ++k) {
            const QString at = where + QStringLiteral(", Zeilennotiz %1").arg(k + 1);
            const Value& rowEntry = Entry((*rowNotes)[k], at);
            const int row = Int(rowEntry, "row", at);
            // A row below 1 is a fault, while one beyond the last data row is tolerated and dealt
            // with at the end of the loop.
            if (row < 1)
                Refuse(at, QStringLiteral("%1 ist keine Zeilennummer (ab 1)").arg(row));
            if (const auto same = std::ranges::find(seen, row); same != seen.end())
                Refuse(at, QStringLiteral("dieselbe Zeile %1 wie Zeilennotiz %2")
                               .arg(row)
                               .arg(same - seen.begin() + 1));
            seen.push_back(row);
            RowNotes read;
            if (const Value* note = Find(rowEntry, "note"))
                read.note = ReadNote(*note, at + QStringLiteral(", Notiz"));
            CheckMark(rowEntry, "hidden", at);
            read.hidden = Find(rowEntry, "hidden") != nullptr;
            // In a system with 6 data rows, a note on row 6 is placed, and one on row 9 goes among
            // the unplaced notes as "Zeile 9". The label has no name or type because the entry
            // holds only the number. An entry for row 9 without note or mark is dropped.
            if (row <= rows)
                notes.SetRow(row, std::move(read));
            else if (!read.IsDefault())
                notes.AddUnplaced(UnplacedNote{std::move(read.note.text),
                                               notes_json::RowOrigin(row, {}, {}, read.hidden)});
        }
        return notes;
    }

    Route ReadRoute(const Value& entry, const QString& where, const Sector& sector) const {
        Route route;
        route.from = Hex(entry, "from", where);
        route.to = Hex(entry, "to", where);
        // Each end must have a system in it, not merely lie inside the sector.
        for (const HexCoord end : {route.from, route.to})
            if (!sector.SystemAt(end))
                Refuse(where, QStringLiteral("im Feld %1 steht kein System")
                                  .arg(QString::fromStdString(HexNumber(end))));
        if (route.from == route.to)
            Refuse(where, QStringLiteral("Anfang und Ende sind beide das Feld %1")
                              .arg(QString::fromStdString(HexNumber(route.from))));
        route.kind = Int(entry, "kind", where);
        // With 3 route kinds, 0 to 2 pass. Whoever uses the sector can then index routeKinds with
        // the route's kind directly.
        if (route.kind < 0 || static_cast<std::size_t>(route.kind) >= sector.routeKinds.size())
            Refuse(where,
                   QStringLiteral("die Routenart %1 gibt es nicht; der Sektor hat %2 Routenarten")
                       .arg(route.kind)
                       .arg(sector.routeKinds.size()));
        return route;
    }

    QString name_;
    // Belongs to the caller; null when the notes are only checked and not wanted.
    SectorNotes* notes_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    // One builder serves the rows of all systems. It is mutable because ReadSystem is const and
    // still has to fill it.
    mutable RowBuilder row_;
};

QString TooLargeReason() {
    return QStringLiteral("Die Datei ist zu gro\u00df f\u00fcr den Arbeitsspeicher");
}

[[noreturn]] void FailTooLarge(const QString& name) {
    throw FileError(
        QStringLiteral("Die Datei %1 konnte nicht gelesen werden: %2").arg(name, TooLargeReason()),
        TooLargeReason(), FileError::Kind::TooLarge);
}

// The systems in hex order, as the files list them, whatever order a caller
// keeps them in.
std::vector<const SectorSystem*> InHexOrder(const Sector& sector) {
    // Pointers, so that no sheet is copied for the sorting. They hold only while the sector's list
    // of systems is left unchanged.
    std::vector<const SectorSystem*> systems;
    systems.reserve(sector.systems.size());
    for (const SectorSystem& system : sector.systems)
        systems.push_back(&system);
    std::stable_sort(systems.begin(), systems.end(),
                     [](const SectorSystem* a, const SectorSystem* b) { return a->hex < b->hex; });
    return systems;
}

// Reads a JSON text up to its top-level "format" and stops there: whether
// it names the sector's format. Stops early, too, where the text is no
// object or the format no text.
class FormatSniffer : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, FormatSniffer> {
public:
    // Stays false until a top-level "format" with the right text has been seen, so a text that
    // breaks off or fails to parse earlier counts as no sector.
    bool IsSector() const { return sector_; }

    // The base handler sends null, booleans and numbers here. Returning false ends the parse: at
    // depth 0 because the root is no object, after "format" because its value is no text.
    bool Default() { return depth_ > 0 && !atFormat_; }
    // Ends the parse on a match too, since the rest of the text cannot change the answer.
    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (depth_ == 1 && atFormat_) {
            sector_ = std::string_view(text, length) == FormatName;
            return false;
        }
        return Default();
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        // Only keys of the root object count, so a "format" deeper in the text is ignored. Each
        // further top-level key sets the flag anew.
        if (depth_ == 1)
            atFormat_ = std::string_view(text, length) == "format";
        return true;
    }
    bool StartObject() { return Open(); }
    // A root array is refused, so depth 1 can only mean the inside of the root object.
    bool StartArray() { return depth_ > 0 && Open(); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    bool Open() {
        // The value of "format" is an object or a list, so it cannot name the format.
        if (atFormat_)
            return false;
        ++depth_;
        return true;
    }
    bool Close() {
        --depth_;
        return true;
    }

    int depth_ = 0;
    bool atFormat_ = false;
    bool sector_ = false;
};

Sector ReadText(std::string_view text, const QString& name, SectorNotes* notes) {
    // A byte order mark is no part of the JSON.
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    // Notes read come out only with the sector they belong to.
    SectorNotes read;
    // Without a place for the notes the reader gets nullptr, and still checks them.
    Sector sector = SectorReader(name, notes ? &read : nullptr).Read(text);
    if (notes)
        *notes = std::move(read);
    return sector;
}

} // namespace

QByteArray SectorJson(const Sector& sector, const SectorNotes& notes) {
    const std::vector<const SectorSystem*> systems = InHexOrder(sector);
    QByteArray json;
    {
        // The writer fills `json` and lives only in this block, so it is finished and gone before
        // the closing line break is appended.
        JsonWriter writer(json);
        auto& w = writer.Pretty();
        w.StartObject();
        WriteKey(w, "format");
        w.String(FormatName);
        WriteKey(w, "version");
        w.Int(FormatVersion);
        WriteKey(w, "name");
        WriteText(w, sector.name);
        WriteKey(w, "width");
        w.Int(sector.width);
        WriteKey(w, "height");
        w.Int(sector.height);
        // The key is left out when there is no seed, which the reader takes as none.
        if (sector.seed) {
            WriteKey(w, "seed");
            WriteText(w, std::to_string(*sector.seed));
        }
        WriteKey(w, "density");
        w.Int(sector.density);
        if (!notes.note.IsDefault()) {
            WriteKey(w, "note");
            notes_json::WriteNote(w, notes.note);
        }
        WriteKey(w, "routeKinds");
        // Written in the sector's own order, not sorted, because the routes refer to the kinds by
        // position.
        writer.Lines(sector.routeKinds,
                     [](auto& line, const RouteKind& kind) { WriteRouteKind(line, kind); });
        WriteKey(w, "systems");
        w.StartArray();
        for (const SectorSystem* system : systems) {
            w.StartObject();
            WriteKey(w, "hex");
            WriteText(w, HexNumber(system->hex));
            WriteKey(w, "name");
            WriteText(w, system->name);
            if (system->seed) {
                WriteKey(w, "seed");
                WriteText(w, std::to_string(*system->seed));
            }
            WriteKey(w, "rows");
            w.StartArray();
            // Leaves out the header and the last row: a sheet of 8 rows gives rows 1 to 6. Rows
            // carry no number in the file, so their order is what gives each one its number again,
            // and the row notes refer to it.
            for (int r = 1; r <= system->sheet.RowCount() - 2; ++r)
                writer.Row(system->sheet, r);
            w.EndArray();
            // Looked up by hex and not by position, since the systems are visited in sorted order.
            WriteSystemNotes(writer, notes.Of(system->hex));
            w.EndObject();
        }
        w.EndArray();
        WriteKey(w, "routes");
        writer.Lines(sector.routes,
                     [](auto& line, const Route& route) { WriteRoute(line, route); });
        w.EndObject();
        writer.Finish();
    }
    json.append('\n');
    return json;
}

Sector SectorFromJson(const QByteArray& json, const QString& name, SectorNotes* notes) {
    // Emptied first, so a caller that catches an error does not go on with notes from an earlier
    // file.
    if (notes)
        *notes = {};
    // Memory can run out in RapidJSON, through ThrowingAllocator, or in the program's own
    // containers; both arrive as std::bad_alloc. A FileError from the reader passes through
    // unchanged.
    try {
        return ReadText(std::string_view(json.constData(), static_cast<std::size_t>(json.size())),
                        name, notes);
    } catch (const std::bad_alloc&) {
        FailTooLarge(name);
    }
}

Sector SectorFromJson(QIODevice& device, const QString& name, SectorNotes* notes) {
    if (notes)
        *notes = {};
    try {
        QByteArray bytes;
        // Only a hint that saves regrowing the buffer. A sequential device has no dependable size,
        // and the loop below reads until the end in either case.
        if (!device.isSequential() && device.size() > 0)
            bytes.reserve(device.size());
        std::array<char, 1 << 16> buffer{};
        for (;;) {
            // Cleared before each read, so a 0 after a failure means that the device gave no
            // reason, and the general "Lesefehler" is shown.
            errno = 0;
            const qint64 read = device.read(buffer.data(), static_cast<qint64>(buffer.size()));
            if (read == 0)
                break;
            if (read < 0) {
                // Saved before the message is built, which could change errno.
                const int error = errno;
                throw FileError(QStringLiteral("Die Datei %1 konnte nicht gelesen werden: %2")
                                    .arg(name, error != 0 ? ReasonForErrno(error)
                                                          : QStringLiteral("Lesefehler")));
            }
            bytes.append(buffer.data(), static_cast<qsizetype>(read));
        }
        return ReadText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                        name, notes);
    } catch (const std::bad_alloc&) {
        FailTooLarge(name);
    }
}

void WriteSectorFile(const Sector& sector, const QString& path, WriteMode mode) {
    WriteSectorFile(sector, SectorNotes{}, path, mode);
}

void WriteSectorFile(const Sector& sector, const SectorNotes& notes, const QString& path,
                     WriteMode mode) {
    // The whole text is built before the file is touched, so a failure while building it leaves
    // the old file as it was.
    const QByteArray json = SectorJson(sector, notes);
    WriteFileBytes(std::string_view(json.constData(), static_cast<std::size_t>(json.size())), path,
                   mode);
}

Sector ReadSectorFile(const QString& path, SectorNotes* notes) {
    QFile file;
    OpenForReading(file, path);
    return SectorFromJson(file, path, notes);
}

bool IsSectorJson(const QString& path) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    // A file that cannot be opened is simply no sector here; nothing is thrown.
    if (!file)
        return false;
    // A byte order mark is no part of the JSON.
    char mark[3] = {};
    // Without a mark the three bytes belong to the text, so reading starts over. A file shorter
    // than three bytes takes the same way. With a mark the stream goes on right behind it.
    if (std::fread(mark, 1, sizeof mark, file) != sizeof mark ||
        std::string_view(mark, sizeof mark) != ByteOrderMark)
        std::rewind(file);
    std::array<char, 4096> buffer{};
    // Reads the file in blocks of up to 4096 bytes, so a large file whose "format" stands near the
    // top is not read whole.
    rapidjson::FileReadStream stream(file, buffer.data(), buffer.size());
    FormatSniffer sniffer;
    rapidjson::Reader reader;
    // The parse result is not looked at: a sniffer that has found its answer stops the parser,
    // which reports that as an error.
    reader.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(stream,
                                                                                         sniffer);
    std::fclose(file);
    return sniffer.IsSector();
}

std::string SectorCsv(const Sector& sector) {
    static constexpr std::array<std::string_view, 10> Headers = {
        "Feld",
        "Name",
        "Startwert",
        "Sterne",
        "Planeten",
        "Gasriesen",
        "Asteroideng\u00fcrtel",
        "Raumstationen",
        "H\u00f6chster Bev\u00f6lkerungsgrad",
        "Siedlungstyp"};
    // The mark lets spreadsheet programs recognise the table as UTF-8.
    std::string out = "\xEF\xBB\xBF";
    for (std::size_t c = 0; c < Headers.size(); ++c) {
        if (c > 0)
            out.push_back(';');
        AppendCsvFieldUtf8(out, Headers[c]);
    }
    out += "\r\n";
    for (const SectorSystem* system : InHexOrder(sector)) {
        const SystemSummary summary = SummarizeSystem(system->sheet);
        out += HexNumber(system->hex);
        out.push_back(';');
        AppendCsvFieldUtf8(out, system->name);
        out.push_back(';');
        // Without a seed the field stays empty, but its separators are written, so the following
        // columns stay in place.
        if (system->seed)
            out += std::to_string(*system->seed);
        // The order has to follow Headers: these six fill columns 4 to 9, behind hex, name and
        // seed, and the settlement fills column 10.
        for (const int figure : {summary.stars, summary.planets, summary.gasGiants, summary.belts,
                                 summary.stations, summary.highestPopulation}) {
            out.push_back(';');
            out += std::to_string(figure);
        }
        out.push_back(';');
        AppendCsvField(out, summary.settlement);
        out += "\r\n";
    }
    return out;
}

} // namespace kelvoran
