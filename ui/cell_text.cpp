/*
 * Converts cell text between Windows-1252 bytes and Unicode, and decides whether an edited text
 * may replace a cell's content in a system file. The check decodes the cell's present text and
 * compares the new one with it, so that flaws already there do not block an edit. It changes
 * nothing in the sheet; its result selects the German message.
 */
#include "cell_text.h"

#include "storage/windows1252.h"

namespace kelvoran {

namespace {

int CountOf(const QString& text, bool (*test)(QChar)) {
    int count = 0;
    for (const QChar c : text)
        if (test(c))
            ++count;
    return count;
}

// The kind is a template argument so that each instance is a plain function that CountOf can take
// by pointer.
template <FileBreak kind> bool Breaks(QChar c) {
    return BreakInFile(c.unicode()) == kind;
}
bool IsNotEncodable(QChar c) {
    return !UnicodeToWindows1252(c.unicode()).has_value();
}

} // namespace

QString DecodeCellText(std::string_view bytes) {
    return DecodeWindows1252(bytes);
}

std::optional<std::string> EncodeCellText(const QString& text) {
    return EncodeWindows1252(text);
}

CellRefusal CheckCellText(const SystemSheet& sheet, int column, int row, const QString& text) {
    const QString old = DecodeCellText(sheet.CellText(column, row));
    // Counts are compared, not positions: with one separator in the old text, a new text with one
    // passes and one with two is refused.
    if (CountOf(text, Breaks<FileBreak::Separator>) > CountOf(old, Breaks<FileBreak::Separator>))
        return CellRefusal::Separator;
    if (CountOf(text, Breaks<FileBreak::LineBreak>) > CountOf(old, Breaks<FileBreak::LineBreak>))
        return CellRefusal::LineBreak;
    if (CountOf(text, Breaks<FileBreak::EndOfFile>) > CountOf(old, Breaks<FileBreak::EndOfFile>))
        return CellRefusal::EndOfFile;
    if (CountOf(text, IsNotEncodable) > 0)
        return CellRefusal::NotEncodable;
    // One byte per character in the file.
    qsizetype others = ColumnCount - 1;
    for (int c = 0; c < ColumnCount; ++c)
        if (c != column)
            others += static_cast<qsizetype>(sheet.CellText(c, row).size());
    // With 16 columns and 200 bytes in the other cells, others is 215, so 39 characters fit and 40
    // do not. A row already too long still accepts a text no longer than the old one.
    if (others + text.size() > MaxRowLineLength && text.size() > old.size())
        return CellRefusal::RowTooLong;
    return CellRefusal::None;
}

QString RefusalMessage(CellRefusal refusal) {
    switch (refusal) {
    case CellRefusal::None:
        break;
    case CellRefusal::Separator:
        return QStringLiteral("\u201E;\u201C kann eine Systemdatei nicht speichern");
    case CellRefusal::LineBreak:
        return QStringLiteral("Einen Zeilenumbruch kann eine Systemdatei nicht speichern");
    case CellRefusal::EndOfFile:
        return QStringLiteral("Strg+Z kann eine Systemdatei nicht speichern");
    case CellRefusal::NotEncodable:
        return QStringLiteral(
            "Zeichen außerhalb von Windows-1252 kann eine Systemdatei nicht speichern");
    case CellRefusal::RowTooLong:
        return QStringLiteral("Eine Zeile von mehr als %1 Zeichen kann eine Systemdatei nicht "
                              "speichern")
            .arg(MaxRowLineLength);
    }
    return {};
}

} // namespace kelvoran
