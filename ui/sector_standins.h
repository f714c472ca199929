#pragma once

#include "generator/sector.h"

#include <QByteArray>

#include <span>
#include <string_view>

namespace kelvoran {

// A stand-in for the one list of a sector's file forms, with the shape the
// sector commands need of it, until that list is there to call. Each form
// writes through the routine that makes it.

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

} // namespace kelvoran
