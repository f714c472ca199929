#pragma once

// The look-ups the lists of formats share, a system's (FileFormat) and a
// sector's (SectorFormat): each has an id, an extension and a description.

#include <QFileInfo>
#include <QString>
#include <QStringView>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran::format_lookup {

inline QString Text(std::string_view field) {
    return QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
}

// Whether the path ends in the format's extension, in any case.
template <typename Format> bool HasExtension(const Format& format, const QString& path) {
    return QFileInfo(path).suffix().compare(Text(format.extension), Qt::CaseInsensitive) == 0;
}

// "Kelvoran Systemdatei|*.KVX"
template <typename Format> std::string FileType(const Format& format) {
    return std::string(format.description) + "|*." + std::string(format.extension);
}

// The format of the list whose id is `id`, in any case; null for none.
template <typename Format> const Format* Named(std::span<const Format> formats, QStringView id) {
    for (const Format& format : formats)
        if (id.compare(Text(format.id), Qt::CaseInsensitive) == 0)
            return &format;
    return nullptr;
}

// The format among `formats` whose extension the path ends in; null for none.
template <typename Format>
const Format* OfPath(const QString& path, const std::vector<const Format*>& formats) {
    for (const Format* format : formats)
        if (HasExtension(*format, path))
            return format;
    return nullptr;
}

// The formats' types for a dialog, split by "|".
template <typename Format> std::string FileTypesOf(const std::vector<const Format*>& formats) {
    std::string types;
    for (const Format* format : formats) {
        if (!types.empty())
            types += '|';
        types += FileType(*format);
    }
    return types;
}

} // namespace kelvoran::format_lookup
