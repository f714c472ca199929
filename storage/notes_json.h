#pragma once

// Notes and marks as JSON values, the same in the notes' own file and in a
// system's JSON export. Only for storage's own sources: RapidJSON's headers
// are not seen past storage/.

#include "system_notes.h"

#include <rapidjson/document.h>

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
std::optional<std::string> ReadText(const rapidjson::Value& value);
std::optional<Note> ReadNote(const rapidjson::Value& value);
std::optional<std::uint16_t> ReadColumns(const rapidjson::Value& value);
std::optional<std::vector<UnplacedNote>> ReadUnplaced(const rapidjson::Value& value);

// The member `key` of an object, or nullptr.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* key);

} // namespace kelvoran::notes_json
