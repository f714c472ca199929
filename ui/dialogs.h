#pragma once

#include "generator/sector.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPrinter;
class QWidget;

namespace kelvoran {

enum class MessageKind {
    Confirmation, // titled "Bestätigen"
    Error,        // titled "Fehler"
    Information,  // titled "Information": what a command did, when it did less than asked
};

// The sets of buttons the program's messages use.
enum class MessageButtons {
    Ok,          // "&OK"
    OkCancel,    // "&OK", "&Abbruch"
    YesNoCancel, // "&Ja", "&Nein", "&Abbruch"
    YesNo,       // "&Ja", "&Nein"; for a risky step, "&Nein" is the default
};

enum class Answer { Ok, Yes, No, Cancel };

// What "Neuer Sektor..." asks for.
struct NewSectorChoice {
    QString name;
    int width = SectorDefaultWidth;
    int height = SectorDefaultHeight;
    int density = SectorDefaultDensity; // percent
    std::optional<std::uint64_t> seed;  // nothing: one from the clock
};

// What the export dialog chose: the path, as AskExportPath gives it, and
// whether "Für Spieler" was checked, for the players' form of the export.
struct ExportChoice {
    QString path;
    bool forPlayers = false;
};

// A type a save dialog offers: "PNG-Bild" with the extension "png".
struct SaveType {
    QString description;
    QString extension;
};

// How far a long command has come, shown while it runs, with a button that
// cancels it. Made by Dialogs::StartProgress; gone when the command ends.
class Progress {
public:
    virtual ~Progress() = default;
    // `done` steps of the maximum are done; false once the user cancelled,
    // and from then on.
    virtual bool Advance(int done) = 0;
};

// Every dialog the windows show goes through this: the program uses the Qt
// one, tests a scripted one, so each answer can be tested without a person.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal message. Escape or closing the dialog answers Cancel where there
    // is a Cancel button, otherwise Ok.
    virtual Answer ShowMessage(MessageKind kind, const QString& text, MessageButtons buttons) = 0;
    // The open and save file dialogs: the chosen full path, or nothing when
    // the user cancelled. The save dialog offers `suggested`, a path (the
    // name typed before, when the user would not replace its file), or an
    // empty name.
    virtual std::optional<QString> AskOpenPath() = 0;
    virtual std::optional<QString> AskSavePath(const QString& suggested) = 0;
    // The save dialog of the map's pictures, offering `name` with the
    // chosen type's extension: the chosen full path, ending in ".png" or
    // ".svg" by the chosen type, or nothing when cancelled. A `name` with a
    // folder is a path the dialog gave before (the user would not replace
    // its file): it is offered as it is, in its folder, its type chosen.
    // So for every dialog below that offers a name with a type's extension.
    virtual std::optional<QString> AskMapSavePath(const QString& name) = 0;
    // The export dialog, offering `name` with the extension of the chosen type.
    virtual std::optional<QString> AskExportPath(const QString& name) = 0;
    // The print preview (print false) or the print dialog; `paint` paints the
    // pages on the printer chosen.
    virtual void ShowPages(bool print, const std::function<void(QPrinter&)>& paint) = 0;
    // The export dialog with the choice "Für Spieler" beside its types, at
    // first as `forPlayers` (on from the players' view); nothing when
    // cancelled. Without the choice it is the dialog of AskExportPath.
    virtual std::optional<ExportChoice> AskExport(const QString& name, bool forPlayers = false) {
        std::optional<QString> path = AskExportPath(name);
        if (!path)
            return std::nullopt;
        return ExportChoice{std::move(*path), forPlayers};
    }
    // The print preview or the print dialog with the choice "Für Spieler",
    // at first as `forPlayers`: `paint` paints the pages for the players
    // where it is chosen. Without the choice it is ShowPages, painting as
    // `forPlayers` says.
    virtual void ShowPagesFor(bool print,
                              const std::function<void(QPrinter&, bool forPlayers)>& paint,
                              bool forPlayers = false) {
        ShowPages(print, [&paint, forPlayers](QPrinter& printer) { paint(printer, forPlayers); });
    }
    // "Erstellen mit Startwert...": a seed of the dice, 0 to
    // 18446744073709551615, or nothing when cancelled. Offers `suggested`,
    // the seed of the system shown, where there is one.
    virtual std::optional<std::uint64_t> AskSeed(std::optional<std::uint64_t> suggested) = 0;
    // "Neuer Sektor...": the sector's name (offering `name`), size, density
    // and seed, or nothing when cancelled.
    virtual std::optional<NewSectorChoice> AskNewSector(const QString& name) = 0;
    // The save dialog of sector files, offering `suggested` as the system
    // file's does.
    virtual std::optional<QString> AskSectorSavePath(const QString& suggested) = 0;
    // A line of text (a new name), offering `text`; nothing when cancelled.
    virtual std::optional<QString> AskText(const QString& title, const QString& label,
                                           const QString& text) = 0;
    // One of `items` by its index, the first offered; nothing when cancelled.
    virtual std::optional<int> AskChoice(const QString& title, const QString& label,
                                         const QStringList& items) = 0;
    // A folder, chosen in a folder dialog titled `title`; nothing when
    // cancelled.
    virtual std::optional<QString> AskFolder(const QString& title) = 0;
    // A save dialog titled `title` of the given types, the first chosen at
    // first, offering `name` with the chosen type's extension: the chosen
    // path, which ends in one of the types' extensions, or nothing when
    // cancelled.
    virtual std::optional<QString> AskSavePathOfTypes(const QString& title, const QString& name,
                                                      const std::vector<SaveType>& types) = 0;
    // The same with the choice "Für Spieler", at first as `forPlayers`, as
    // the export dialog of a system has it; nothing when cancelled. Without
    // the choice it is AskSavePathOfTypes.
    virtual std::optional<ExportChoice> AskExportOfTypes(const QString& title, const QString& name,
                                                         const std::vector<SaveType>& types,
                                                         bool forPlayers = false) {
        std::optional<QString> path = AskSavePathOfTypes(title, name, types);
        if (!path)
            return std::nullopt;
        return ExportChoice{std::move(*path), forPlayers};
    }
    // The scale of a picture, a whole multiple of its size on the screen from
    // 1 to `largest`, offering `suggested`; nothing when cancelled.
    virtual std::optional<int> AskScale(int suggested, int largest) = 0;
    // Shows the progress of a command of `steps` steps, labelled `label`, over
    // `parent`; shown only once the command takes long enough to be watched.
    virtual std::unique_ptr<Progress> StartProgress(const QString& label, int steps,
                                                    QWidget* parent) = 0;
};

// Asks for a file to write through `ask`, a save or export dialog that
// offers the name or path and the choice "Für Spieler" it is given, until
// the user takes a file that is not there or `mayReplace` agrees to replace
// it. The first dialog offers `name`, "Für Spieler" as `forPlayers` (on
// from the players' view); after "Nein" the dialog comes back as the user
// left it: the path chosen, "Für Spieler" as it was. Nothing when a dialog
// is cancelled.
std::optional<ExportChoice>
AskFileToWrite(const QString& name,
               const std::function<std::optional<ExportChoice>(const ExportChoice& offered)>& ask,
               const std::function<bool(const QString& path)>& mayReplace, bool forPlayers = false);

// The program's own messages.
QString DiscardQuestion();                           // "Aktuelle Daten verwerfen?"
QString SaveChangesQuestion(const QString& caption); // "Änderungen in <caption> speichern?"
// Asked when the folder takes no new file, so only writing into the old one
// can save.
QString OverwriteInPlaceQuestion();
// Asked when "Speichern unter" chose a file that is there: "Die Datei <name>
// existiert bereits. Ersetzen?"
QString ReplaceFileQuestion(const QString& name);

inline void ShowError(Dialogs& dialogs, const QString& text) {
    dialogs.ShowMessage(MessageKind::Error, text, MessageButtons::Ok);
}

// Shows the exception now being handled in a "Fehler" dialog: a FileError by
// its own message, anything else as an unexpected error. Only inside a catch
// block; the commands, the close question and reading a file share it, so
// that no failure reaches Qt's event loop and every one reads the same.
void ShowCurrentFailure(Dialogs& dialogs);

} // namespace kelvoran
