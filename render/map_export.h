#pragma once

#include "generator/system_reading.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelvoran {

// The map of a system as a picture file, shared by the window's "Karte
// speichern unter..." and kelvoran-export. A picture shows the whole map at
// its natural size (NaturalMapSize) in the light colours. Needs a
// QGuiApplication for the fonts.

enum class MapFormat {
    Png, // at twice the size in pixels, crisp on a screen scaled to 200 %
    Svg,
};

// The format named by the file's extension (".png", ".svg", in any case).
std::optional<MapFormat> MapFormatOfPath(const QString& path);

// The file's bytes. `title` goes into the SVG's title.
QByteArray RenderMap(const SystemReading& reading, MapFormat format, const QString& title);

// Writes `bytes` as the file `path`: into a new file beside it that only
// replaces an old one once everything is written and synced. Throws FileError.
void WritePictureFile(const QByteArray& bytes, const QString& path);

// RenderMap and WritePictureFile. Throws FileError.
void WriteMapFile(const SystemReading& reading, const QString& path, MapFormat format,
                  const QString& title);

} // namespace kelvoran
