#include "notes_json.h"

namespace kelvoran::notes_json {

const rapidjson::Value* Member(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject())
        return nullptr;
    const auto member = object.FindMember(key);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

std::optional<std::string> ReadText(const rapidjson::Value& value) {
    if (!value.IsString())
        return std::nullopt;
    return std::string(value.GetString(), value.GetStringLength());
}

std::optional<Note> ReadNote(const rapidjson::Value& value) {
    const rapidjson::Value* text = Member(value, "text");
    const rapidjson::Value* hidden = Member(value, "hidden");
    if (!text || !text->IsString() || !hidden || !hidden->IsBool())
        return std::nullopt;
    return Note{*ReadText(*text), hidden->GetBool()};
}

std::optional<std::uint16_t> ReadColumns(const rapidjson::Value& value) {
    if (!value.IsArray())
        return std::nullopt;
    unsigned columns = 0;
    for (const rapidjson::Value& column : value.GetArray()) {
        if (!column.IsInt() || column.GetInt() < 0 || column.GetInt() >= 16)
            return std::nullopt;
        columns |= 1U << column.GetInt();
    }
    return static_cast<std::uint16_t>(columns);
}

std::optional<std::vector<UnplacedNote>> ReadUnplaced(const rapidjson::Value& value) {
    if (!value.IsArray())
        return std::nullopt;
    std::vector<UnplacedNote> notes;
    notes.reserve(value.Size());
    for (const rapidjson::Value& entry : value.GetArray()) {
        const rapidjson::Value* text = Member(entry, "text");
        const rapidjson::Value* origin = Member(entry, "origin");
        if (!text || !text->IsString() || !origin || !origin->IsString())
            return std::nullopt;
        notes.push_back(UnplacedNote{*ReadText(*text), *ReadText(*origin)});
    }
    return notes;
}

} // namespace kelvoran::notes_json
