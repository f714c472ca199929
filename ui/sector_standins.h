#pragma once

#include "generator/sector.h"

#include <QByteArray>
#include <QString>

#include <span>
#include <string_view>

class QPagedPaintDevice;
class QPainter;

namespace kelvoran {

// Stand-ins for the list of a sector's file forms and for the painting of
// the "Sektorheft", with the shape the sector commands need of them, until
// the real ones are there to call. Each form writes little: enough for the
// commands and their tests to tell one from another.

struct SectorFormat {
    // Its name in lower case, and the extension the dialogs append.
    std::string_view id;
    std::string_view extension;
    // Its name in the export dialog's types (UTF-8).
    std::string_view description;
    // A picture drawn at a chosen scale, a whole multiple of its size on the
    // screen; every other form ignores the scale.
    bool scaled = false;
    // The file's bytes. Throws FileError.
    QByteArray (*render)(const Sector& sector, int scale) = nullptr;
};

// Every form, in the order the export dialog offers them.
std::span<const SectorFormat> SectorFormats();

// The title a PDF of the Sektorheft carries, whichever way it is made.
QString SectorBookletTitle(const Sector& sector);
// Paints the Sektorheft onto the device, which the painter is open on.
void PaintSectorBooklet(const Sector& sector, QPainter& painter, QPagedPaintDevice& device);

} // namespace kelvoran
