#pragma once

#include "generator/system_reading.h"

#include <QByteArray>
#include <QString>

class QImage;

namespace kelvoran {

// The map of a system as a picture, for the list of formats (formats/) that
// the window's "Karte speichern unter..." and kelvoran-export write with. A
// picture shows the whole map at its natural size (NaturalMapSize) in the
// light colours. Needs a QGuiApplication for the fonts.

enum class MapFormat {
    Png, // at twice the size in pixels, crisp on a screen scaled to 200 %
    Svg,
};

// The file's bytes. `title` goes into the SVG's title.
QByteArray RenderMap(const SystemReading& reading, MapFormat format, const QString& title);

// A text as the content of an SVG element: "&", "<" and ">" escaped, and
// what XML cannot hold (control characters but tab and line breaks, lone
// surrogates, U+FFFE and U+FFFF) left out.
QString SvgText(QStringView text);

// A picture as a PNG file's bytes, encoded as the map's pictures are. Throws
// std::bad_alloc where there is no memory for them (or the picture is null).
QByteArray PngBytes(const QImage& image);

} // namespace kelvoran
