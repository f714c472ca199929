#pragma once

#include "file_formats.h"
#include "generator/sector.h"
#include "storage/sector_notes.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {

// Every form a sector is written in, each described once, as FileFormats()
// describes a system's: the sector's dialogs take their types from here,
// the sector window's export and kelvoran-export their routines. A new form
// is one more entry in SectorFormats().

enum class SectorFormatKind {
    SectorFile, // the program's own file, opened and saved
    Document,   // the sector for other programs or for paper
    Picture,    // the hex map
};

// What a drawn form is asked for beyond the sector.
struct SectorDrawing {
    double scale = 1.0; // of a picture, times the map's size at zoom 1
    QDate date;         // printed on the pages
};

struct SectorFormat {
    // Its name for --format and in kelvoran-export's messages: the extension
    // in lower case.
    std::string_view id;
    // The extension as the dialogs offer and append it.
    std::string_view extension;
    // Its name in the dialogs' type lists (UTF-8).
    std::string_view description;
    // Its line in kelvoran-export --help (UTF-8).
    std::string_view help;
    SectorFormatKind kind = SectorFormatKind::Document;
    // Text, which may go to standard output.
    bool text = false;
    // Drawn with fonts: needs a QGuiApplication.
    bool drawn = false;
    // A picture drawn at a chosen scale (SectorDrawing::scale), which the
    // export dialog asks for; every other form ignores the scale.
    bool scaled = false;
    // The file's bytes, for a form written as text from the sector and its
    // notes (which the forms that have no place for notes leave out); null
    // for a drawn form.
    QByteArray (*write)(const Sector& sector, const SectorNotes& notes) = nullptr;
    // The file's bytes, for a drawn form (the map as a picture, the
    // Sektorheft); null for a text form.
    QByteArray (*render)(const Sector& sector, const SectorDrawing& drawing) = nullptr;
    // Reads a file of the form, its notes into `notes` where given; null for
    // a form that is only written. Throws FileError.
    Sector (*read)(const QString& path, SectorNotes* notes) = nullptr;

    bool Reads() const { return read != nullptr; }
    bool Writes() const { return write != nullptr || render != nullptr; }
    // The file's bytes, whichever way the form makes them; the drawn forms
    // show no notes.
    QByteArray Bytes(const Sector& sector, const SectorNotes& notes,
                     const SectorDrawing& drawing) const {
        return write ? write(sector, notes) : render(sector, drawing);
    }
    // The same for a sector without notes.
    QByteArray Bytes(const Sector& sector, const SectorDrawing& drawing) const {
        return Bytes(sector, SectorNotes{}, drawing);
    }
    // "Kelvoran Sektordatei|*.KVS"
    std::string FileType() const;
};

using SectorFormatList = std::vector<const SectorFormat*>;

// Every form, in the order kelvoran-export --help lists them.
std::span<const SectorFormat> SectorFormats();
// "Kelvoran Sektordatei (*.KVS)".
const SectorFormat& SectorFileFormat();

// Whether a path names a sector file: by its extension, in any case.
bool IsSectorPath(const QString& path);
// The form --format names ("csv", in any case); null for none.
const SectorFormat* SectorFormatNamed(QStringView id);
// The form among `formats` whose extension the path ends in, in any case;
// null for none.
const SectorFormat* SectorFormatOfPath(const QString& path, const SectorFormatList& formats);

// What a sector's Exportieren offers: every written form but the sector
// file itself, the documents first, then the map's pictures.
SectorFormatList SectorExportFormats();
// Every written form, the sector file included, in the list's order.
SectorFormatList WrittenSectorFormats();

// The types of a dialog, as description and pattern pairs split by "|".
std::string SectorFileTypes(); // the sector file's, for opening and saving
std::string SectorFileTypesOf(const SectorFormatList& formats);

// The sector in the form, made and written safely (the old file stays
// unless the new one is whole on the disk). Throws FileError.
void WriteSectorFormatFile(const SectorFormat& format, const Sector& sector, const QString& path,
                           const SectorDrawing& drawing = {});

// The form's bytes for the sector with its notes, for `audience`: the game
// master's with everything, the players' made from what ForPlayers leaves
// them (no hidden system, row, column or note, no seed), as a system's are.
// The JSON and the sector file carry the notes (the players' only the
// public ones, unmarked); the Sektorheft's pages are the players' sheets.
QByteArray RenderSectorFor(Audience audience, const SectorFormat& format, const Sector& sector,
                           const SectorNotes& notes, const SectorDrawing& drawing = {});
// The same written safely, as WriteSectorFormatFile. Throws FileError.
void WriteSectorFormatFileFor(Audience audience, const SectorFormat& format, const Sector& sector,
                              const SectorNotes& notes, const QString& path,
                              const SectorDrawing& drawing = {});

} // namespace kelvoran
