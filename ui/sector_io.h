#pragma once

#include "dialogs.h"
#include "generator/sector.h"
#include "storage/sector_notes.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace kelvoran {

// A sector's systems in and out of folders, its exports and its printing:
// the commands of a sector window, as functions on the sector that ask the
// user through `dialogs` and show every failure there themselves. `parent`
// is the window a progress dialog belongs to.

// Every preset sector size holds at most this many systems.
inline constexpr int MostSystemsOfAFolder = SectorMaxWidth * SectorMaxHeight;

// A text as a part of a file's name that every file system and file manager
// takes: each character that one refuses becomes "_", and the text is cut to
// at most `maxBytes` bytes of UTF-8.
QString FileNamePart(const QString& text, int maxBytes);
// The longest name of a file that is written safely: its temporary file,
// ".NAME.XXXXXX" beside it, needs 8 bytes more, and a name on Linux's file
// systems is at most 255 bytes.
inline constexpr int SafeFileNameMax = 255 - 8;
// A name made of `name` as FileNamePart makes it and `extension` (".KVS"),
// cut to what a safe write can write.
QString SafeFileName(const QString& name, const QString& extension);
// The name a save dialog offers, which puts "." and the chosen type's
// extension after it: `name` as FileNamePart makes it, cut so that the
// longest of `extensions` still fits what a safe write can write.
QString SafeOfferedName(const QString& name, const QStringList& extensions);
// The name a system's file is given, by "Systeme als Dateien speichern..." and
// offered by "Als Systemdatei speichern...": "0304 Name.KVX", or "0304.KVX"
// for a system without a name.
QString SystemFileName(HexCoord hex, const std::string& name);
QString SystemFileName(const SectorSystem& system);

// "Systeme als Dateien speichern...": asks for a folder and writes each system
// into it as its system file, byte for byte what a system window saves, each
// written safely. Asks once before it replaces files that are there; "Nein"
// writes nothing. A failed write is reported and ends the command; a cancel
// keeps what was written and says how much. Each system's notes (from
// `notes`) go beside its file, as a system window's "Speichern unter" writes
// them. Returns how many files were written.
int SaveSystemsToFolder(const Sector& sector, Dialogs& dialogs, QWidget* parent,
                        const SectorNotes& notes = {});

// The system files (*.KVX, in any case) of a folder, in the order of their
// names as a person reads them: "System-2" before "System-10".
QStringList SystemFilesOf(const QString& folder);
// The smallest preset size, 8 × 10, 16 × 20 or 32 × 40, that holds `systems`
// systems; nothing beyond the largest.
std::optional<HexCoord> SectorSizeFor(int systems);

// "Sektor aus Ordner...": asks for a folder and makes a new sector of its
// system files, named after the folder: the systems in the order of their
// files' names, hex by hex in hex order (0101, 0102, ... column by column),
// in the smallest preset size that holds them, each named after its file.
// Files that cannot be read are listed in one message and left out. Nothing
// when cancelled or when no system came from the folder. The notes beside
// the files come along into `notes` where given; notes that did not find
// their rows are said once, in one message for all files.
std::optional<Sector> SectorFromFolder(Dialogs& dialogs, QWidget* parent,
                                       SectorNotes* notes = nullptr);
// The same for a folder already chosen.
std::optional<Sector> ReadSectorFolder(const QString& folder, Dialogs& dialogs, QWidget* parent,
                                       SectorNotes* notes = nullptr);

// "Exportieren..." on a sector: asks for the file and its form, for a PNG
// also for the scale, and writes it safely, asking before it replaces a file
// ("Nein" goes back to the dialog). `name` is offered as the file's name.
// The dialog's "Für Spieler" writes the players' form, made with `notes`.
// The file written; nothing when cancelled or failed, a failure reported.
std::optional<QString> ExportSector(Dialogs& dialogs, QWidget* parent, const Sector& sector,
                                    const QString& name, const SectorNotes& notes = {},
                                    bool forPlayers = false);

// "Seitenansicht..." (print false) and "Drucken...": the Sektorheft's pages,
// of the players' sector (see ForPlayers) where "Für Spieler" is chosen.
// `forPlayers`: the choice at first, on from the players' view; so too for
// ExportSector.
void ShowSectorPages(Dialogs& dialogs, QWidget* parent, const Sector& sector, bool print,
                     const SectorNotes& notes = {}, bool forPlayers = false);

} // namespace kelvoran
