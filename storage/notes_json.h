#pragma once

// Notes and marks as JSON values, the same in the notes' own file and in a
// system's JSON export. Only for storage's own sources: RapidJSON's headers
// are not seen past storage/.

#include "system_notes.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran::notes_json {

template <typename Writer> void Key(Writer& w, std::string_view key) {
    w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
}

template <typename Writer> void Text(Writer& w, std::string_view text) {
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// {"text": ..., "hidden": ...}
template <typename Writer> void WriteNote(Writer& w, const Note& note) {
    w.StartObject();
    Key(w, "text");
    Text(w, note.text);
    Key(w, "hidden");
    w.Bool(note.hidden);
    w.EndObject();
}

// The hidden columns as their indexes in a row's list of cells, 0 to 15.
template <typename Writer> void WriteColumns(Writer& w, std::uint16_t columns) {
    w.StartArray();
    for (int c = 0; c < 16; ++c)
        if ((static_cast<unsigned>(columns) >> c & 1U) != 0)
            w.Int(c);
    w.EndArray();
}

// A row's mark and note as members of the object being written, each only
// where it has one: a row without notes is written as it was before there
// were notes.
template <typename Writer> void WriteRowMembers(Writer& w, const RowNotes& notes) {
    if (notes.hidden) {
        Key(w, "hidden");
        w.Bool(true);
    }
    if (!notes.note.IsDefault()) {
        Key(w, "note");
        WriteNote(w, notes.note);
    }
}

// A system's note, hidden mark and hidden columns (on one line) as members
// of the object being written, each only where it has one. A pretty writer:
// the columns' line is its format.
template <typename PrettyWriter> void WriteMarksMembers(PrettyWriter& w, const SystemMarks& marks) {
    if (!marks.note.IsDefault()) {
        Key(w, "note");
        WriteNote(w, marks.note);
    }
    if (marks.hidden) {
        Key(w, "hidden");
        w.Bool(true);
    }
    if (marks.hiddenColumns != 0) {
        Key(w, "hiddenColumns");
        w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
        WriteColumns(w, marks.hiddenColumns);
        w.SetFormatOptions(rapidjson::kFormatDefault);
    }
}

// [{"text": ..., "origin": ...}, ...]
template <typename Writer> void WriteUnplaced(Writer& w, const std::vector<UnplacedNote>& notes) {
    w.StartArray();
    for (const UnplacedNote& note : notes) {
        w.StartObject();
        Key(w, "text");
        Text(w, note.text);
        Key(w, "origin");
        Text(w, note.origin);
        w.EndObject();
    }
    w.EndArray();
}

// The readers give nothing for a value that is not what the writers make.
// They take the values of any of RapidJSON's documents: the sector file
// parses with an allocator of its own.

// The member `key` of an object, or nullptr.
template <typename E, typename A>
const rapidjson::GenericValue<E, A>* Member(const rapidjson::GenericValue<E, A>& object,
                                            const char* key) {
    if (!object.IsObject())
        return nullptr;
    const auto member = object.FindMember(key);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

template <typename E, typename A>
std::optional<std::string> ReadText(const rapidjson::GenericValue<E, A>& value) {
    if (!value.IsString())
        return std::nullopt;
    return std::string(value.GetString(), value.GetStringLength());
}

template <typename E, typename A>
std::optional<Note> ReadNote(const rapidjson::GenericValue<E, A>& value) {
    const rapidjson::GenericValue<E, A>* text = Member(value, "text");
    const rapidjson::GenericValue<E, A>* hidden = Member(value, "hidden");
    if (!text || !text->IsString() || !hidden || !hidden->IsBool())
        return std::nullopt;
    return Note{*ReadText(*text), hidden->GetBool()};
}

template <typename E, typename A>
std::optional<std::uint16_t> ReadColumns(const rapidjson::GenericValue<E, A>& value) {
    if (!value.IsArray())
        return std::nullopt;
    unsigned columns = 0;
    for (const rapidjson::GenericValue<E, A>& column : value.GetArray()) {
        if (!column.IsInt() || column.GetInt() < 0 || column.GetInt() >= 16)
            return std::nullopt;
        columns |= 1U << column.GetInt();
    }
    return static_cast<std::uint16_t>(columns);
}

template <typename E, typename A>
std::optional<std::vector<UnplacedNote>> ReadUnplaced(const rapidjson::GenericValue<E, A>& value) {
    if (!value.IsArray())
        return std::nullopt;
    std::vector<UnplacedNote> notes;
    notes.reserve(value.Size());
    for (const rapidjson::GenericValue<E, A>& entry : value.GetArray()) {
        const rapidjson::GenericValue<E, A>* text = Member(entry, "text");
        const rapidjson::GenericValue<E, A>* origin = Member(entry, "origin");
        if (!text || !text->IsString() || !origin || !origin->IsString())
            return std::nullopt;
        notes.push_back(UnplacedNote{*ReadText(*text), *ReadText(*origin)});
    }
    return notes;
}

// Where a row's note came from, for the list of notes without a row:
// "Zeile 4 „Planet-1“ (Planet)", the name and the type where known
// (UTF-8). A hidden row that cannot be found again is told, so that it can
// be hidden again.
std::string RowOrigin(int row, std::string_view name, std::string_view type, bool hiddenRow);

} // namespace kelvoran::notes_json
