#pragma once

#include "generator/system_reading.h"
#include "generator/system_sheet.h"
#include "storage/system_notes.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvoran {

// Every kind of file the program reads or writes, each described once: the
// file dialogs take their types from here, the window's export and map
// picture and kelvoran-export their routines. A new format is one more entry
// in FileFormats().

enum class FormatKind {
    SystemFile, // the program's own file, with dialogs of its own
    Document,   // the system for other programs or for paper
    Picture,    // the system map
};

struct FileFormat {
    // Its name for --format and in kelvoran-export's messages: the extension
    // in lower case.
    std::string_view id;
    // The extension as the dialogs offer and append it; a path names the
    // format by it in any case.
    std::string_view extension;
    // Its name in the dialogs' type lists (UTF-8).
    std::string_view description;
    // Its line in kelvoran-export --help (UTF-8).
    std::string_view help;
    FormatKind kind = FormatKind::Document;
    // Text, which may go to standard output.
    bool text = false;
    // Drawn with fonts: needs a QGuiApplication.
    bool drawn = false;
    // Reads a file of the format; null for a format that is only written.
    // Throws FileError.
    SystemSheet (*read)(const QString& path) = nullptr;
    // The same from bytes already read, `name` naming them in messages.
    SystemSheet (*readBytes)(const QByteArray& bytes, const QString& name) = nullptr;
    // The file's bytes for a sheet and its structured reading; `title` names
    // the system. Null for a format that is only read.
    QByteArray (*render)(const SystemSheet& sheet, const SystemReading& reading,
                         const QString& title) = nullptr;
    // For a format that carries notes (JSON): the file's bytes for a sheet
    // with its notes. Null for the others, which show the sheet alone.
    QByteArray (*renderNotes)(const SystemSheet& sheet, const SystemNotes& notes) = nullptr;
    // Further types its save and open dialogs offer for it, as description
    // and pattern pairs split by "|": a system file is plain text and is read
    // whatever its name.
    std::string_view saveAlso = {};
    std::string_view openAlso = {};

    bool Reads() const { return read != nullptr; }
    bool Writes() const { return render != nullptr; }
    // "Kelvoran Systemdatei|*.KVX"
    std::string FileType() const;
};

using FormatList = std::vector<const FileFormat*>;

// A text field of the list (UTF-8) as Qt's text.
inline QString FormatText(std::string_view field) {
    return QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
}

// Every format, in the order kelvoran-export --help lists them.
std::span<const FileFormat> FileFormats();
const FileFormat& SystemFileFormat();

// The format --format names ("png", in any case); null for none.
const FileFormat* FormatNamed(QStringView id);
// The format among `formats` whose extension the path ends in, in any case;
// null for none.
const FileFormat* FormatOfPath(const QString& path, const FormatList& formats);
// The format a file is read as: the readable format its extension names,
// otherwise the system file, which is read whatever its name.
const FileFormat& ReadFormatOfPath(const QString& path);

// The formats each dialog offers, in the order offered; the first is chosen
// at first.
FormatList MapFormats();    // the map's pictures, PNG first
FormatList ExportFormats(); // what Exportieren writes: the documents, then the map's pictures

// The types of a dialog, as description and pattern pairs split by "|".
std::string SaveDialogFileTypes(); // the system file's
std::string OpenDialogFileTypes(); // the system file's, then the other readable formats
std::string FileTypesOf(const FormatList& formats);

// The sheet in the format, rendered and written safely (as a system file is:
// the old file stays unless the new one is whole on the disk). Throws
// FileError.
void WriteFormatFile(const FileFormat& format, const SystemSheet& sheet, const QString& title,
                     const QString& path);

// Whom a file is made for. The game master's is the format's file of the
// sheet, as it always was, and in a format that carries notes (JSON) with
// all of them and their marks. The players' ("für Spieler", a handout) is made
// from what ForPlayers leaves them (storage/players_view.h): no hidden row,
// column, system or note in any form; a format that carries notes carries
// the public ones. Every format is made this one way, so none can forget a
// secret of its own.
enum class Audience {
    GameMaster,
    Players,
};

// The format's bytes for the system with its notes, for `audience`.
QByteArray RenderFor(Audience audience, const FileFormat& format, const SystemSheet& sheet,
                     const SystemNotes& notes, const QString& title);
// The same written safely, as WriteFormatFile. Throws FileError.
void WriteFormatFileFor(Audience audience, const FileFormat& format, const SystemSheet& sheet,
                        const SystemNotes& notes, const QString& title, const QString& path);

} // namespace kelvoran
