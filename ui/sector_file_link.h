#pragma once

#include "generator/sector.h"

#include <QString>

namespace kelvoran {

// Where the windows read and write sector files. Both throw FileError with
// a German message; reading leaves nothing behind when it fails.
Sector ReadSectorFileForWindow(const QString& path);
void WriteSectorFileForWindow(const Sector& sector, const QString& path);

// Whether a path names a sector file, by its extension ".KVS" in any case.
bool IsSectorPath(const QString& path);

} // namespace kelvoran
