#include "sector_io.h"

#include "formats/file_formats.h"
#include "formats/sector_formats.h"
#include "recent_files.h"
#include "render/map_painter.h"
#include "render/sector_export.h"
#include "storage/notes_file.h"
#include "storage/players_view.h"
#include "storage/system_file.h"

#include <QCollator>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvoran {

namespace {

const QString SystemFileSuffix = QStringLiteral(".KVX");

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Refused somewhere a folder of systems may go. "/" separates folders and a
// name can hold no NUL. Control characters (line breaks among them) no file
// manager lets the user type, and they break lists of names in scripts.
// `\ : * ? " < > |` are refused by the file systems of USB sticks and of
// Windows shares (FAT, exFAT, NTFS), where the files should be copied as
// they are.
bool RefusedInFileName(char32_t c) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        return true;
    return std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos;
}

} // namespace

QString FileNamePart(const QString& text, int maxBytes) {
    QString part;
    int bytes = 0;
    for (const char32_t c : text.toUcs4()) {
        const char32_t kept = RefusedInFileName(c) ? U'_' : c;
        const int size = kept < 0x80 ? 1 : kept < 0x800 ? 2 : kept < 0x10000 ? 3 : 4;
        // A name is at most 255 bytes on Linux's file systems; a character
        // is kept whole or not at all.
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        part += QString::fromUcs4(&kept, 1);
    }
    return part;
}

namespace {

int Utf8Size(const QString& text) {
    return static_cast<int>(text.toUtf8().size());
}

} // namespace

QString SafeFileName(const QString& name, const QString& extension) {
    return FileNamePart(name, SafeFileNameMax - Utf8Size(extension)) + extension;
}

QString SafeOfferedName(const QString& name, const QStringList& extensions) {
    int longest = 0;
    for (const QString& extension : extensions)
        longest = std::max(longest, Utf8Size(extension));
    return FileNamePart(name, SafeFileNameMax - 1 - longest);
}

QString SystemFileName(HexCoord hex, const std::string& name) {
    const QString number = Utf8(HexNumber(hex));
    const int room = SafeFileNameMax - Utf8Size(number) - 1 - Utf8Size(SystemFileSuffix);
    const QString part = FileNamePart(Utf8(name), room);
    if (part.isEmpty())
        return number + SystemFileSuffix;
    return number + u' ' + part + SystemFileSuffix;
}

QString SystemFileName(const SectorSystem& system) {
    return SystemFileName(system.hex, system.name);
}

namespace {

QString CountedFiles(qsizetype count) {
    return count == 1 ? QStringLiteral("1 Datei") : QStringLiteral("%1 Dateien").arg(count);
}

bool AskToReplace(Dialogs& dialogs, const QStringList& existing) {
    if (existing.isEmpty())
        return true;
    const QString question =
        existing.size() == 1
            ? ReplaceFileQuestion(existing.constFirst())
            : QStringLiteral("%1 Dateien gibt es schon. Ersetzen?").arg(existing.size());
    return dialogs.ShowMessage(MessageKind::Confirmation, question, MessageButtons::YesNo) ==
           Answer::Yes;
}

// One system file of a sector's, written as a system window writes it, with
// its notes beside it. A name that was free when the user was asked is
// never written over, so a file that appeared since then stays.
class SystemFileWriter {
public:
    explicit SystemFileWriter(Dialogs& dialogs) : dialogs_(dialogs) {}

    void Write(const SystemSheet& sheet, const SystemNotes& notes, const QString& path,
               bool existed) {
        WriteSheet(sheet, path, existed);
        // As "Speichern unter" onto the file: a notes' file there belonged to
        // the file replaced, so empty notes remove it. A folder that took
        // the system file only in place takes its notes' file so too.
        const WriteMode mode =
            inPlace_ && QFile::exists(SidecarPath(path)) ? WriteMode::InPlace : WriteMode::Replace;
        WriteSidecar(path, notes, sheet, EmptyNotes::RemoveFile, mode);
    }

private:
    void WriteSheet(const SystemSheet& sheet, const QString& path, bool existed) {
        if (!existed) {
            WriteSystemFile(sheet, path, WriteMode::CreateOnly);
            return;
        }
        try {
            WriteSystemFile(sheet, path, inPlace_ ? WriteMode::InPlace : WriteMode::Replace);
        } catch (const FileError& error) {
            // As for one system: where the folder takes no new file, only
            // writing into the old ones can save, and the user decides that
            // once for all of them.
            if (error.FailureKind() != FileError::Kind::NoSafeReplace || inPlace_ ||
                dialogs_.ShowMessage(MessageKind::Confirmation, OverwriteInPlaceQuestion(),
                                     MessageButtons::YesNo) != Answer::Yes)
                throw;
            inPlace_ = true;
            WriteSystemFile(sheet, path, WriteMode::InPlace);
        }
    }

    Dialogs& dialogs_;
    bool inPlace_ = false;
};

} // namespace

int SaveSystemsToFolder(const Sector& sector, Dialogs& dialogs, QWidget* parent,
                        const SectorNotes& notes) {
    if (sector.systems.empty()) {
        dialogs.ShowMessage(MessageKind::Information,
                            QStringLiteral("Der Sektor enth\u00e4lt kein System."),
                            MessageButtons::Ok);
        return 0;
    }
    const std::optional<QString> folder =
        dialogs.AskFolder(QStringLiteral("Systeme als Dateien speichern"));
    if (!folder)
        return 0;
    const QDir dir(*folder);
    QStringList paths;
    std::vector<bool> existed;
    QStringList existing;
    for (const SectorSystem& system : sector.systems) {
        const QString name = SystemFileName(system);
        paths.append(dir.filePath(name));
        const QFileInfo file(paths.back());
        // A folder is no file to replace: writing there fails with its reason.
        existed.push_back((file.exists() || file.isSymLink()) && !file.isDir());
        if (existed.back())
            existing.append(name);
    }
    if (!AskToReplace(dialogs, existing))
        return 0;

    const int total = static_cast<int>(paths.size());
    const std::unique_ptr<Progress> progress =
        dialogs.StartProgress(QStringLiteral("Systeme werden gespeichert \u2026"), total, parent);
    SystemFileWriter writer(dialogs);
    int written = 0;
    for (; written < total; ++written) {
        if (!progress->Advance(written)) {
            dialogs.ShowMessage(MessageKind::Information,
                                QStringLiteral("Abgebrochen: %1 von %2 gespeichert.")
                                    .arg(CountedFiles(written))
                                    .arg(total),
                                MessageButtons::Ok);
            break;
        }
        const auto i = static_cast<std::size_t>(written);
        try {
            const SectorSystem& system = sector.systems[i];
            writer.Write(system.sheet, notes.Of(system.hex), paths[written], existed[i]);
        } catch (...) {
            ShowCurrentFailure(dialogs);
            break;
        }
    }
    if (written == total)
        progress->Advance(written);
    if (written > 0)
        SetDialogFolderSetting(dir.absolutePath());
    return written;
}

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The runs of a name: digits alone and everything between them.
std::vector<QStringView> Runs(QStringView name) {
    std::vector<QStringView> runs;
    qsizetype start = 0;
    for (qsizetype i = 1; i <= name.size(); ++i)
        if (i == name.size() || IsDigit(name[i]) != IsDigit(name[i - 1])) {
            runs.push_back(name.mid(start, i - start));
            start = i;
        }
    return runs;
}

// Two runs of digits by their numbers, of any length: "2" before "10".
int CompareNumbers(QStringView a, QStringView b) {
    const auto significant = [](QStringView digits) {
        qsizetype zeros = 0;
        while (zeros + 1 < digits.size() && digits[zeros] == u'0')
            ++zeros;
        return digits.mid(zeros);
    };
    const QStringView x = significant(a);
    const QStringView y = significant(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

// Names as a person reads them: numbers by their value, words by German
// order without regard to case; names that still tie by their characters,
// so the order never depends on how the folder lists them.
class NaturalOrder {
public:
    NaturalOrder() : words_(QLocale(QLocale::German, QLocale::Germany)) {
        words_.setCaseSensitivity(Qt::CaseInsensitive);
    }

    bool operator()(const QString& a, const QString& b) const {
        const std::vector<QStringView> x = Runs(a);
        const std::vector<QStringView> y = Runs(b);
        for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
            const bool numbers = IsDigit(x[i][0]) && IsDigit(y[i][0]);
            const int order = numbers ? CompareNumbers(x[i], y[i]) : words_.compare(x[i], y[i]);
            if (order != 0)
                return order < 0;
        }
        if (x.size() != y.size())
            return x.size() < y.size();
        return a < b;
    }

private:
    QCollator words_;
};

QString UnreadMessage(const QStringList& failures) {
    constexpr qsizetype Listed = 20;
    QString text = failures.size() == 1
                       ? QStringLiteral("Eine Datei konnte nicht gelesen werden und fehlt im "
                                        "Sektor:")
                       : QStringLiteral("%1 Dateien konnten nicht gelesen werden und fehlen im "
                                        "Sektor:")
                             .arg(failures.size());
    for (qsizetype i = 0; i < failures.size() && i < Listed; ++i)
        text += u'\n' + failures[i];
    if (failures.size() > Listed)
        text += QStringLiteral("\n\u2026 und %1 weitere").arg(failures.size() - Listed);
    return text;
}

// The system's name from its file's: the name without the extension, and
// without the hex number that "Systeme als Dateien speichern..." puts before
// it, which was the hex's and not the system's.
QString SystemNameOfFile(const QString& path) {
    const QString base = QFileInfo(path).completeBaseName();
    if (base.size() > 5 && base[4] == u' ' && ParseHexNumber(base.left(4).toStdString()))
        return base.mid(5);
    return base;
}

} // namespace

QStringList SystemFilesOf(const QString& folder) {
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.KVX")});
    dir.setFilter(QDir::Files);
    QStringList names = dir.entryList();
    std::sort(names.begin(), names.end(), NaturalOrder());
    for (QString& name : names)
        name = dir.filePath(name);
    return names;
}

std::optional<HexCoord> SectorSizeFor(int systems) {
    for (const HexCoord size : {HexCoord{8, 10}, HexCoord{16, 20}, HexCoord{32, 40}})
        if (systems <= size.column * size.row)
            return size;
    return std::nullopt;
}

std::optional<Sector> SectorFromFolder(Dialogs& dialogs, QWidget* parent, SectorNotes* notes) {
    const std::optional<QString> folder = dialogs.AskFolder(QStringLiteral("Sektor aus Ordner"));
    if (!folder)
        return std::nullopt;
    return ReadSectorFolder(*folder, dialogs, parent, notes);
}

std::optional<Sector> ReadSectorFolder(const QString& folder, Dialogs& dialogs, QWidget* parent,
                                       SectorNotes* notes) {
    const QString shownFolder = QDir::toNativeSeparators(folder);
    const QStringList files = SystemFilesOf(folder);
    if (files.isEmpty()) {
        dialogs.ShowMessage(
            MessageKind::Information,
            QStringLiteral("Im Ordner %1 gibt es keine Systemdatei (*.KVX).").arg(shownFolder),
            MessageButtons::Ok);
        return std::nullopt;
    }
    if (files.size() > MostSystemsOfAFolder) {
        ShowError(dialogs, QStringLiteral("Im Ordner %1 gibt es %2 Systemdateien; ein Sektor "
                                          "fasst h\u00f6chstens %3 (32 \u00d7 40).")
                               .arg(shownFolder)
                               .arg(files.size())
                               .arg(MostSystemsOfAFolder));
        return std::nullopt;
    }

    const std::unique_ptr<Progress> progress =
        dialogs.StartProgress(QStringLiteral("Systemdateien werden gelesen \u2026"),
                              static_cast<int>(files.size()), parent);
    struct Read {
        QString name;
        SystemSheet sheet;
        SystemNotes notes;
    };
    std::vector<Read> read;
    QStringList failures;
    QStringList notesMessages;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!progress->Advance(static_cast<int>(i)))
            return std::nullopt;
        try {
            SystemSheet sheet = ReadSystemFile(files[i]);
            SidecarNotes sidecar;
            if (notes) {
                sidecar = ReadSidecar(files[i], sheet);
                if (sidecar.message)
                    notesMessages.append(*sidecar.message);
            }
            read.push_back(
                {SystemNameOfFile(files[i]), std::move(sheet), std::move(sidecar.notes)});
        } catch (const FileError& error) {
            failures.append(QFileInfo(files[i]).fileName() + QStringLiteral(": ") + error.Reason());
        }
    }
    progress->Advance(static_cast<int>(files.size()));
    if (!failures.isEmpty())
        ShowError(dialogs, UnreadMessage(failures));
    if (read.empty())
        return std::nullopt;
    // Said once, as for a lone system, however many files it concerns.
    if (!notesMessages.isEmpty())
        dialogs.ShowMessage(MessageKind::Information, notesMessages.join(QStringLiteral("\n\n")),
                            MessageButtons::Ok);

    const HexCoord size = *SectorSizeFor(static_cast<int>(read.size()));
    Sector sector;
    sector.name = QDir(folder).dirName().toStdString();
    sector.width = size.column;
    sector.height = size.row;
    sector.systems.reserve(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const int place = static_cast<int>(i);
        SectorSystem& system = sector.systems.emplace_back();
        system.hex = {place / size.row + 1, place % size.row + 1};
        system.name = read[i].name.toStdString();
        system.sheet = std::move(read[i].sheet);
        if (notes)
            notes->Set(system.hex, std::move(read[i].notes));
    }
    SetDialogFolderSetting(QFileInfo(folder).absoluteFilePath());
    return sector;
}

namespace {

std::vector<SaveType> ExportTypes(const SectorFormatList& formats) {
    std::vector<SaveType> types;
    types.reserve(formats.size());
    for (const SectorFormat* format : formats)
        types.push_back({FormatText(format->description), FormatText(format->extension)});
    return types;
}

// The picture of pixels, whose size the user chooses; an SVG scales itself.
bool TakesAScale(const SectorFormat& format) {
    return format.kind == SectorFormatKind::Picture && format.id == "png";
}

// The scale a sector's PNG is offered at, as the system map's is written,
// and the largest: a 32 × 40 map four times over is already a large picture.
constexpr int SuggestedPictureScale = 2;
constexpr int LargestPictureScale = 4;

} // namespace

std::optional<QString> ExportSector(Dialogs& dialogs, QWidget*, const Sector& sector,
                                    const QString& name, const SectorNotes& notes,
                                    bool presetForPlayers) {
    const SectorFormatList formats = SectorExportFormats();
    const std::vector<SaveType> types = ExportTypes(formats);
    QStringList extensions;
    for (const SaveType& type : types)
        extensions.append(type.extension);
    const QString offered = SafeOfferedName(name, extensions);
    const std::optional<ExportChoice> choice = AskFileToWrite(
        offered,
        [&](const ExportChoice& again) {
            return dialogs.AskExportOfTypes(QStringLiteral("Exportieren"), again.path, types,
                                            again.forPlayers);
        },
        [&](const QString& path) {
            const QFileInfo file(path);
            return !file.exists() || file.isDir() ||
                   dialogs.ShowMessage(MessageKind::Confirmation,
                                       ReplaceFileQuestion(file.fileName()),
                                       MessageButtons::YesNo) == Answer::Yes;
        },
        presetForPlayers);
    if (!choice)
        return std::nullopt;
    const QString& path = choice->path;
    const bool forPlayers = choice->forPlayers;
    // The dialog appends an extension; any other name gets the first form.
    const SectorFormat* format = SectorFormatOfPath(path, formats);
    if (!format)
        format = formats.front();
    SectorDrawing drawing{.scale = 1.0, .date = QDate::currentDate()};
    if (TakesAScale(*format)) {
        const std::optional<int> chosen =
            dialogs.AskScale(SuggestedPictureScale, LargestPictureScale);
        if (!chosen)
            return std::nullopt;
        drawing.scale = *chosen;
    }
    try {
        WriteSectorFormatFileFor(forPlayers ? Audience::Players : Audience::GameMaster, *format,
                                 sector, notes, path, drawing);
    } catch (...) {
        ShowCurrentFailure(dialogs);
        return std::nullopt;
    }
    RememberDialogFolder(path);
    return path;
}

void ShowSectorPages(Dialogs& dialogs, QWidget*, const Sector& gameMasters, bool print,
                     const SectorNotes& notes, bool presetForPlayers) {
    // The preview paints from inside Qt's dialog, which no failure may pass
    // through: it is kept until the dialog is over and reported then.
    std::exception_ptr failure;
    // Made once, when first asked for: the preview paints again and again.
    std::optional<Sector> players;
    dialogs.ShowPagesFor(
        print,
        [&](QPrinter& printer, bool forPlayers) {
            if (failure)
                return;
            try {
                if (forPlayers && !players)
                    players = ForPlayers(gameMasters, notes).sector;
                const Sector& sector = forPlayers ? *players : gameMasters;
                // Printed to a PDF, the pages carry the title an exported one has.
                // The page layout is the printer's: the dialogs start it at the
                // Sektorheft's own, a system's, and the user may have changed it.
                printer.setDocName(SectorBookTitle(sector));
                PaintThenEnd(printer, [&](QPainter& painter) {
                    PaintSectorBook(painter, printer, sector, QDate::currentDate());
                });
            } catch (...) {
                failure = std::current_exception();
            }
        },
        presetForPlayers);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace kelvoran
