/*
 * Runs the edit commands of one sheet window and makes the text and HTML copies of a whole sheet.
 * Cut, Copy, Paste and Clear work inside the cell's line edit while one is open, and otherwise on
 * the view's current cell, writing through the model's checks. The undo, row and whole-sheet
 * commands first commit open text, then act on the document or its undo stack. View indexes are
 * model rows, one less than the document's sheet rows.
 */
#include "sheet_editor.h"

#include "cell_text.h"
#include "document/system_document.h"
#include "sheet_view.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QUndoStack>

#include <array>
#include <string_view>
#include <utility>

namespace kelvoran {

namespace {

// The rows a copy of the sheet holds: the header and the data rows, not the
// trailing empty row.
template <typename Cell> void ForEachCopiedRow(const SystemSheet& sheet, Cell cell) {
    std::array<std::string_view, ColumnCount> texts;
    // RowCount counts the header and the trailing row: with 5 rows, 0 to 3 are visited, left to
    // right within each row, an order both callers below build on.
    for (int row = 0; row < sheet.RowCount() - 1; ++row) {
        sheet.RowTexts(row, texts);
        for (int column = 0; column < ColumnCount; ++column)
            cell(row, column, DecodeCellText(texts[static_cast<std::size_t>(column)]));
    }
}

QString OnOneLine(QString text) {
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

} // namespace

QString SheetAsTabText(const SystemSheet& sheet) {
    QString text;
    ForEachCopiedRow(sheet, [&text](int, int column, const QString& cell) {
        text += OnOneLine(cell);
        text += column == ColumnCount - 1 ? u'\n' : u'\t';
    });
    return text;
}

QString SheetAsHtml(const SystemSheet& sheet) {
    QString html = QStringLiteral("<table border=\"1\">\n");
    ForEachCopiedRow(sheet, [&html](int row, int column, const QString& cell) {
        const QString tag = row == 0 ? QStringLiteral("th") : QStringLiteral("td");
        if (column == 0)
            html += QStringLiteral("<tr>");
        // Escaping keeps a cell such as a<b from being read as a tag.
        html +=
            u'<' + tag + u'>' + OnOneLine(cell).toHtmlEscaped() + QStringLiteral("</") + tag + u'>';
        if (column == ColumnCount - 1)
            html += QStringLiteral("</tr>\n");
    });
    html += QStringLiteral("</table>\n");
    return html;
}

QMimeData* SheetAsMimeData(const SystemSheet& sheet) {
    auto* data = new QMimeData;
    data->setText(SheetAsTabText(sheet));
    data->setHtml(SheetAsHtml(sheet));
    return data;
}

// The pair is tested first, or a carriage return would stay behind. One line end goes at most: two
// line feeds at the end leave one.
QString PastedCellText(QString text) {
    if (text.endsWith(u"\r\n"))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

SheetEditor::SheetEditor(SheetTableModel& model, SheetView& view, QObject* parent)
    : QObject(parent), model_(model), view_(view) {}

QWidget* SheetEditor::OpenEditor() const {
    return view_.Delegate()->OpenEditor();
}

bool SheetEditor::WriteCurrentCell(const QString& text, const QString& name) {
    const QModelIndex current = view_.currentIndex();
    if (!current.isValid())
        return false;
    return model_.Type(current, text, name);
}

void SheetEditor::Undo() {
    // Text still being typed goes in first, so that the undo starts from it and not from the
    // change before.
    view_.CommitOpenEditor();
    model_.Document().UndoStack().undo();
}

void SheetEditor::Redo() {
    // A change pushed by this commit clears what could be redone, as QUndoStack drops undone
    // commands on a push.
    view_.CommitOpenEditor();
    model_.Document().UndoStack().redo();
}

void SheetEditor::Cut() {
    if (auto* editor = qobject_cast<QLineEdit*>(OpenEditor())) {
        // Asked before the cut, which takes the selection away.
        const bool selected = editor->hasSelectedText();
        editor->cut();
        if (selected)
            emit Done(QStringLiteral("Auswahl ausgeschnitten"));
        return;
    }
    const QModelIndex current = view_.currentIndex();
    if (!current.isValid())
        return;
    // The clipboard is filled before the cell is emptied; when the model refuses the empty text,
    // the copy stays there and no message is sent.
    QGuiApplication::clipboard()->setText(current.data(Qt::EditRole).toString());
    if (WriteCurrentCell(QString(), QStringLiteral("Ausschneiden")))
        emit Done(QStringLiteral("Zelle ausgeschnitten"));
}

void SheetEditor::Copy() {
    if (auto* editor = qobject_cast<QLineEdit*>(OpenEditor())) {
        const bool selected = editor->hasSelectedText();
        editor->copy();
        if (selected)
            emit Done(QStringLiteral("Auswahl kopiert"));
        return;
    }
    // A cell the view hides is not there to be copied.
    const QModelIndex current = view_.currentIndex();
    if (!current.isValid() || view_.isRowHidden(current.row()) ||
        view_.isColumnHidden(current.column()))
        return;
    QGuiApplication::clipboard()->setText(current.data(Qt::EditRole).toString());
    emit Done(QStringLiteral("Zelle kopiert"));
}

void SheetEditor::Paste() {
    // The editor's own paste passes the same checks, keystroke by keystroke.
    if (auto* editor = qobject_cast<QLineEdit*>(OpenEditor())) {
        editor->paste();
        return;
    }
    WriteCurrentCell(PastedCellText(QGuiApplication::clipboard()->text()),
                     QStringLiteral("Einfügen"));
}

void SheetEditor::Clear() {
    if (auto* editor = qobject_cast<QLineEdit*>(OpenEditor())) {
        editor->del();
        return;
    }
    WriteCurrentCell(QString(), QStringLiteral("Löschen"));
}

void SheetEditor::CopySystem() {
    view_.CommitOpenEditor();
    // The clipboard takes the QMimeData over.
    QGuiApplication::clipboard()->setMimeData(SheetAsMimeData(model_.Sheet()));
    emit Done(QStringLiteral("System kopiert"));
}

void SheetEditor::InsertRow() {
    view_.CommitOpenEditor();
    const QModelIndex current = view_.currentIndex();
    // Model row r is sheet row r + 1; without a current cell the row goes
    // above the trailing row.
    const int row = current.isValid() ? current.row() + 1 : model_.Sheet().RowCount() - 1;
    const int column = current.isValid() ? current.column() : colOrbit;
    // With model row 2 current, the new row becomes sheet row 3, which is again model row 2, so
    // the cell chosen below lies in the new row and the old one moves down.
    model_.Document().InsertRow(row, QStringLiteral("Zeile einfügen"));
    view_.setCurrentIndex(model_.index(row - 1, column));
}

void SheetEditor::DeleteRow() {
    view_.CommitOpenEditor();
    const QModelIndex current = view_.currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row() + 1;
    const int column = current.column();
    if (!model_.Document().RemoveRow(row, QStringLiteral("Zeile löschen"))) {
        QApplication::beep(); // the trailing row is where the next row goes
        return;
    }
    // The same position now holds the row that followed; there is one, since the trailing row is
    // not removed.
    view_.setCurrentIndex(model_.index(row - 1, column));
}

} // namespace kelvoran
