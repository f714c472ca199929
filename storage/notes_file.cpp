/*
 * Reads and writes the JSON file of notes that lies beside a system file. Writing goes from
 * WriteSidecar through SidecarJson, which stores each row's number together with its name and type
 * cells. Reading goes from ReadSidecar through NotesFromSidecar, which checks the whole text
 * before it places anything; Matches then compares the stored cells with the sheet to decide
 * whether a note returns to its row or joins the notes without one. Text that fails a check ends
 * in Damaged and is kept as a single note. Both directions read the sheet's cells, so the sheet
 * passed in has to be the one the notes belong to.
 */
#include "notes_file.h"

#include "notes_json.h"
#include "windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cerrno>
#include <unistd.h>

#include <utility>
#include <vector>

namespace kelvoran {

namespace {

constexpr char FormatName[] = "kelvoran-notes";
constexpr int FormatVersion = 1;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

using notes_json::Key;
using notes_json::Member;
using notes_json::Text;

// A row's entry as the file holds it, before it is placed.
struct RowEntry {
    int row = 0;
    std::string name; // UTF-8, as the cells were then
    std::string type;
    RowNotes notes;
};

// The hidden mark goes into the label because an unplaced note is built from a text and an origin
// alone.
std::string Origin(const RowEntry& entry) {
    return notes_json::RowOrigin(entry.row, entry.name, entry.type, entry.notes.hidden);
}

// The bytes as text: UTF-8 as they stand, anything else read as
// Windows-1252, where every byte is a character, so nothing is lost.
std::string RawText(std::string_view bytes) {
    // The decoder serves only as a validator. Stateless makes a multi-byte sequence cut off at the
    // end count as an error instead of being held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object, and the decoding runs when it is converted to QString.
    // Without this otherwise unused variable hasError() would have nothing to report.
    [[maybe_unused]] const QString text =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // A lone byte 0xFC, for instance, is not valid UTF-8, so the whole text is then read as
    // Windows-1252 and the byte becomes "ü".
    return decoder.hasError() ? Windows1252ToUtf8(bytes) : std::string(bytes);
}

// Callers pass the original bytes, byte order mark included, not the trimmed view they parse. The
// result carries no marks and no row notes, only the one unplaced note and the message.
SidecarNotes Damaged(std::string_view bytes, const QString& name, const QString& reason) {
    SidecarNotes result;
    result.notes.AddUnplaced(
        UnplacedNote{RawText(bytes), "Notizdatei " + name.toStdString() +
                                         " (nicht lesbar: " + reason.toStdString() + ")"});
    result.message = QStringLiteral("Die Notizdatei %1 ist besch\u00e4digt (%2). Ihr Inhalt "
                                    "steht unter \u201eNotizen ohne Zeile\u201c.")
                         .arg(name, reason);
    return result;
}

// Takes an entry only when all five members are there with the right types, as SidecarJson writes
// them all. Rows count from 1 because row 0 is the header. One bad entry makes the caller refuse
// the whole file.
std::optional<RowEntry> ReadRow(const rapidjson::Value& value) {
    const rapidjson::Value* row = Member(value, "row");
    const rapidjson::Value* name = Member(value, "name");
    const rapidjson::Value* type = Member(value, "type");
    const rapidjson::Value* note = Member(value, "note");
    const rapidjson::Value* hidden = Member(value, "hidden");
    if (!row || !row->IsInt() || row->GetInt() < 1 || !name || !name->IsString() || !type ||
        !type->IsString() || !note || !hidden || !hidden->IsBool())
        return std::nullopt;
    std::optional<Note> read = notes_json::ReadNote(*note);
    if (!read)
        return std::nullopt;
    // ReadText gives nothing only for a value that is no string, which the test above has ruled
    // out, so both results can be dereferenced.
    return RowEntry{row->GetInt(), *notes_json::ReadText(*name), *notes_json::ReadText(*type),
                    RowNotes{std::move(*read), hidden->GetBool()}};
}

// Whether the sheet's row is still the one the entry was written for.
bool Matches(const RowEntry& entry, const SystemSheet& sheet) {
    // Data rows run from 1 to RowCount() - 2, between the header and the last row: a sheet of 5
    // rows has data rows 1 to 3. The test comes first so that no cell is asked for beyond them.
    if (entry.row > sheet.RowCount() - 2)
        return false;
    // The sheet's cells are Windows-1252, so the stored UTF-8 is converted back and compared
    // exactly. A text that cannot be converted matches no row.
    const std::optional<std::string> name = Utf8ToWindows1252(entry.name);
    const std::optional<std::string> type = Utf8ToWindows1252(entry.type);
    return name && type && sheet.CellText(colName, entry.row) == *name &&
           sheet.CellText(colType, entry.row) == *type;
}

} // namespace

// The suffix follows the extension instead of replacing it, so two system files that differ only
// in their extension do not share one notes' file.
QString SidecarPath(const QString& systemPath) {
    return systemPath + QStringLiteral(".notizen");
}

// The name and type are taken from the sheet at the time of writing, so a row renamed since its
// note was made still matches when both files are read again. Each row in `notes` has to exist in
// `sheet`.
std::string SidecarJson(const SystemNotes& notes, const SystemSheet& sheet) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    w.StartObject();
    Key(w, "format");
    w.String(FormatName);
    Key(w, "version");
    w.Int(FormatVersion);
    Key(w, "system");
    w.StartObject();
    Key(w, "note");
    notes_json::WriteNote(w, notes.SystemNote());
    Key(w, "hidden");
    w.Bool(notes.SystemHidden());
    Key(w, "hiddenColumns");
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    notes_json::WriteColumns(w, notes.Marks().hiddenColumns);
    // Has to be set back, or the rows and the unplaced notes below would be written on one line as
    // well.
    w.SetFormatOptions(rapidjson::kFormatDefault);
    w.EndObject();
    Key(w, "rows");
    w.StartArray();
    for (const SystemNotes::Entry& entry : notes.Rows()) {
        w.StartObject();
        Key(w, "row");
        w.Int(entry.row);
        Key(w, "name");
        Text(w, Windows1252ToUtf8(sheet.CellText(colName, entry.row)));
        Key(w, "type");
        Text(w, Windows1252ToUtf8(sheet.CellText(colType, entry.row)));
        Key(w, "note");
        notes_json::WriteNote(w, entry.notes.note);
        Key(w, "hidden");
        w.Bool(entry.notes.hidden);
        w.EndObject();
    }
    w.EndArray();
    Key(w, "unplaced");
    notes_json::WriteUnplaced(w, notes.Unplaced());
    w.EndObject();
    std::string json(buffer.GetString(), buffer.GetSize());
    json += '\n';
    return json;
}

SidecarNotes NotesFromSidecar(std::string_view bytes, const SystemSheet& sheet,
                              const QString& name) {
    std::string_view text = bytes;
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    // A file that holds nothing holds no note to keep.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return {};
    // The pointers that Member returns lead into this document, so it has to live until the last
    // value has been read.
    rapidjson::Document document;
    // Iteratively: a damaged file nested however deep costs no stack.
    document.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(
        text.data(), text.size());
    if (document.HasParseError())
        return Damaged(bytes, name, QStringLiteral("kein g\u00fcltiges JSON"));
    // Member gives nullptr for a root that is no object, so a text such as [] or 12 is refused
    // here as well.
    const rapidjson::Value* format = Member(document, "format");
    if (!format || !format->IsString() || std::string_view(format->GetString()) != FormatName)
        return Damaged(
            bytes, name,
            QStringLiteral("nicht im Format \u201e%1\u201c").arg(QLatin1StringView(FormatName)));
    const rapidjson::Value* version = Member(document, "version");
    // IsInt refuses a version written as 1.0, since RapidJSON holds that as a double.
    if (!version || !version->IsInt() || version->GetInt() != FormatVersion)
        return Damaged(bytes, name, QStringLiteral("unbekannte Version"));

    // Read whole before anything is placed: a file damaged halfway is kept
    // whole, not half placed and half lost.
    const auto broken = [&](const char* what) {
        return Damaged(bytes, name,
                       QStringLiteral("die Angabe \u201e%1\u201c ist ung\u00fcltig")
                           .arg(QLatin1StringView(what)));
    };
    const rapidjson::Value* system = Member(document, "system");
    const rapidjson::Value* systemNote = system ? Member(*system, "note") : nullptr;
    const rapidjson::Value* systemHidden = system ? Member(*system, "hidden") : nullptr;
    const rapidjson::Value* columns = system ? Member(*system, "hiddenColumns") : nullptr;
    // An absent member and a malformed one both end as nullopt, so the one test below covers both.
    std::optional<Note> note = systemNote ? notes_json::ReadNote(*systemNote) : std::nullopt;
    std::optional<std::uint16_t> hiddenColumns =
        columns ? notes_json::ReadColumns(*columns) : std::nullopt;
    if (!note || !systemHidden || !systemHidden->IsBool() || !hiddenColumns)
        return broken("system");
    const rapidjson::Value* rows = Member(document, "rows");
    if (!rows || !rows->IsArray())
        return broken("rows");
    std::vector<RowEntry> entries;
    entries.reserve(rows->Size());
    for (const rapidjson::Value& row : rows->GetArray()) {
        std::optional<RowEntry> entry = ReadRow(row);
        if (!entry)
            return broken("rows");
        entries.push_back(std::move(*entry));
    }
    const rapidjson::Value* unplaced = Member(document, "unplaced");
    std::optional<std::vector<UnplacedNote>> left =
        unplaced ? notes_json::ReadUnplaced(*unplaced) : std::nullopt;
    if (!left)
        return broken("unplaced");

    SidecarNotes result;
    result.notes.SetMarks(SystemMarks{std::move(*note), systemHidden->GetBool(), *hiddenColumns});
    // The file's own unplaced notes go in before the loop, which adds the lost ones to them.
    result.notes.SetUnplaced(std::move(*left));
    int lost = 0;
    for (RowEntry& entry : entries) {
        // A second entry for a row already placed is as lost as a moved row.
        if (Matches(entry, sheet) && result.notes.Row(entry.row).IsDefault()) {
            // The first entry with content wins the row. A default entry leaves the row default,
            // so a later entry for the same row can still take it.
            result.notes.SetRow(entry.row, std::move(entry.notes));
            continue;
        }
        // Nothing is lost with an entry that holds no note and no mark, so it is neither kept nor
        // counted.
        if (entry.notes.IsDefault())
            continue;
        ++lost;
        // The text is moved out before Origin runs, which reads only the row, the name, the type
        // and the hidden mark.
        result.notes.AddUnplaced(UnplacedNote{std::move(entry.notes.note.text), Origin(entry)});
    }
    if (lost > 0)
        result.message =
            (lost == 1 ? QStringLiteral("Eine Notiz in %1 passt zu keiner Zeile der Systemdatei "
                                        "mehr und steht unter \u201eNotizen ohne Zeile\u201c.")
                             .arg(name)
                       : QStringLiteral("%1 Notizen in %2 passen zu keiner Zeile der Systemdatei "
                                        "mehr und stehen unter \u201eNotizen ohne Zeile\u201c.")
                             .arg(lost)
                             .arg(name));
    return result;
}

SidecarNotes ReadSidecar(const QString& systemPath, const SystemSheet& sheet) {
    const QString path = SidecarPath(systemPath);
    QFile file(path);
    // Cleared so that a failure which sets no errno is not reported with the reason of an earlier
    // call.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        // Copied at once, because exists() below may change errno.
        const int error = errno;
        if (error == ENOENT || !file.exists())
            return {};
        SidecarNotes result;
        result.message = QStringLiteral("Die Notizdatei %1 konnte nicht gelesen werden: %2")
                             .arg(path, ReasonForErrno(error));
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before a failure. Without this test a half-read file would be
    // taken for a damaged one.
    if (file.error() != QFileDevice::NoError) {
        SidecarNotes result;
        result.message = QStringLiteral("Die Notizdatei %1 konnte nicht gelesen werden: %2")
                             .arg(path, file.errorString());
        return result;
    }
    return NotesFromSidecar(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), sheet, path);
}

void WriteSidecar(const QString& systemPath, const SystemNotes& notes, const SystemSheet& sheet,
                  EmptyNotes empty, WriteMode mode) {
    const QString path = SidecarPath(systemPath);
    if (!notes.Empty()) {
        WriteFileBytes(SidecarJson(notes, sheet), path, mode);
        return;
    }
    // Only a file that is there is removed: a folder that takes no change
    // need not, where there is nothing to remove.
    if (empty == EmptyNotes::KeepFile || !QFileInfo::exists(path))
        return;
    // ENOENT is no failure: the file went between the check above and this call, and its absence
    // is what was wanted.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        const int error = errno;
        throw FileError(QStringLiteral("Die Datei %1 konnte nicht gel\u00f6scht werden: %2")
                            .arg(path, ReasonForErrno(error)),
                        ReasonForErrno(error));
    }
}

} // namespace kelvoran
