#pragma once

#include "dialogs.h"

#include <QStringList>

#include <memory>
#include <string_view>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace kelvoran {

// Settings of the file dialogs: description and pattern pairs, parts split by "|".
inline constexpr std::string_view SystemFileDefaultExtension = "KVX";
inline constexpr std::string_view SaveDialogFileTypes =
    "Kelvoran Systemdatei|*.KVX|Textdatei|*.TXT|Alle Dateien|*.*";
// The system file's types first, as they always were; the JSON of a system
// comes back in through the same dialog.
inline constexpr std::string_view OpenDialogFileTypes =
    "Kelvoran Systemdatei|*.KVX|Textdateien|*.TXT|Alle Dateien|*.*|Kelvoran-JSON|*.json";
// The pictures of the system map; the first is offered first.
inline constexpr std::string_view MapDialogFileTypes = "PNG-Bild|*.png|SVG-Grafik|*.svg";
// What Exportieren writes: the system for other programs, and its map.
inline constexpr std::string_view ExportDialogFileTypes =
    "PDF-Dokument|*.pdf|Kelvoran-JSON|*.json|CSV-Tabelle|*.csv|Markdown|*.md|PNG-Bild|*.png|"
    "SVG-Grafik|*.svg";

// The file types of a dialog, given as description and pattern pairs split by
// "|", as Qt name filters: "Kelvoran Systemdatei (*.KVX)". "*.*" means every
// file, as it did where the pattern comes from, so it becomes "*". Qt's file
// dialog ignores case, so "*.KVX" also shows alpha.kvx.
QStringList NameFiltersFrom(std::string_view fileTypes);

// A message box as the program shows it: title by kind, German button texts
// without pictures, the first button the default, Escape = Cancel (or OK).
std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString& text,
                                            MessageButtons buttons, QWidget* parent);
// Which answer a button of such a box stands for; Cancel for none.
Answer AnswerOf(const QMessageBox& box);

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent);
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent);
// Offers `name` as the file's name; the extension follows the chosen type.
// The map's dialog, and with other types the export's.
std::unique_ptr<QFileDialog>
MakeMapSaveDialog(QWidget* parent, const QString& name, std::string_view types = MapDialogFileTypes,
                  const QString& title = QStringLiteral("Karte speichern unter"));
// The dialog's chosen path with the chosen type's extension, unless it ends
// in one of the types' extensions already.
QString MapPathWithExtension(const QString& path, const QString& nameFilter,
                             std::string_view types = MapDialogFileTypes);

// The program's dialogs: Qt's message box and Qt's own (not the desktop's)
// file dialogs, which speak German with Qt's translations loaded.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    Answer ShowMessage(MessageKind kind, const QString& text, MessageButtons buttons) override;
    std::optional<QString> AskOpenPath() override;
    std::optional<QString> AskSavePath() override;
    std::optional<QString> AskMapSavePath(const QString& name) override;
    std::optional<QString> AskExportPath(const QString& name) override;
    void ShowPages(bool print, const std::function<void(QPrinter&)>& paint) override;
    std::optional<std::uint64_t> AskSeed(std::optional<std::uint64_t> suggested) override;

private:
    QWidget* parent_;
};

} // namespace kelvoran
