#pragma once

#include "dialogs.h"
#include "formats/file_formats.h"

#include <QStringList>

#include <memory>
#include <string>
#include <string_view>

class QAction;
class QCheckBox;
class QFileDialog;
class QMessageBox;
class QPrintPreviewDialog;
class QWidget;

namespace kelvoran {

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

// A file's size as the file dialogs show it, in German: "8 Bytes",
// "1,22 KiB".
QString SizeText(qint64 bytes);

// The system file's dialogs: their types from SaveDialogFileTypes() and
// OpenDialogFileTypes(); Save appends the system file's extension and
// offers `suggested`, a path, in its folder and name field. Neither reads a
// listed file to tell its type, and both start in the folder remembered
// where that is a usable one.
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent);
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& suggested = {});
// The sector file's type, "Kelvoran Sektordatei|*.KVS", and its save dialog.
std::string SectorFileType();
std::unique_ptr<QFileDialog> MakeSectorSaveDialog(QWidget* parent, const QString& suggested = {});
// A save dialog for other formats (the map's pictures, the exports), the
// first chosen at first. Offers `name` as the file's name; the extension
// follows the chosen type. A `name` with a folder, a path, is offered as it
// is, in its folder, the type of its extension chosen.
std::unique_ptr<QFileDialog> MakeFormatSaveDialog(QWidget* parent, const FormatList& formats,
                                                  const QString& name, const QString& title);
// The dialog's chosen path with the chosen type's extension, unless it ends
// in one of the formats' extensions already.
QString PathWithExtension(const QString& path, const QString& nameFilter,
                          const FormatList& formats);

// The same for any list of types.
std::unique_ptr<QFileDialog> MakeTypedSaveDialog(QWidget* parent,
                                                 const std::vector<SaveType>& types,
                                                 const QString& name, const QString& title);
QString PathWithTypeExtension(const QString& path, const QString& nameFilter,
                              const std::vector<SaveType>& types);
// A dialog that chooses a folder, starting where the file dialogs start.
std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* parent, const QString& title);

// The choice "Für Spieler" of the export dialog, the print preview and the
// print dialog: a check box (object name "forPlayers") below the export
// dialog's fields, a checkable action of the preview's tool bar (object
// name "forPlayersAction") that paints the pages again, a tab of the print
// dialog's options. Each is off at first, the box unless `checked`.
QString ForPlayersText();
QCheckBox* AddForPlayersBox(QFileDialog& dialog, bool checked = false);
QAction* AddForPlayersAction(QPrintPreviewDialog& preview, bool& forPlayers);

// Seitenansicht's dialog for the printer: over most of the screen, the page
// fitted to the preview's width.
std::unique_ptr<QPrintPreviewDialog> MakePreviewDialog(QPrinter& printer, QWidget* parent);

// The program's dialogs: Qt's message box and Qt's own (not the desktop's)
// file dialogs, which speak German with Qt's translations loaded.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    Answer ShowMessage(MessageKind kind, const QString& text, MessageButtons buttons) override;
    std::optional<QString> AskOpenPath() override;
    std::optional<QString> AskSavePath(const QString& suggested) override;
    std::optional<QString> AskMapSavePath(const QString& name) override;
    std::optional<QString> AskExportPath(const QString& name) override;
    void ShowPages(bool print, const std::function<void(QPrinter&)>& paint) override;
    std::optional<ExportChoice> AskExport(const QString& name, bool forPlayers = false) override;
    void ShowPagesFor(bool print, const std::function<void(QPrinter&, bool forPlayers)>& paint,
                      bool forPlayers = false) override;
    std::optional<std::uint64_t> AskSeed(std::optional<std::uint64_t> suggested) override;
    std::optional<NewSectorChoice> AskNewSector(const QString& name) override;
    std::optional<QString> AskSectorSavePath(const QString& suggested) override;
    std::optional<QString> AskText(const QString& title, const QString& label,
                                   const QString& text) override;
    std::optional<int> AskChoice(const QString& title, const QString& label,
                                 const QStringList& items) override;
    std::optional<QString> AskFolder(const QString& title) override;
    std::optional<QString> AskSavePathOfTypes(const QString& title, const QString& name,
                                              const std::vector<SaveType>& types) override;
    std::optional<ExportChoice> AskExportOfTypes(const QString& title, const QString& name,
                                                 const std::vector<SaveType>& types,
                                                 bool forPlayers = false) override;
    std::optional<int> AskScale(int suggested, int largest) override;
    std::unique_ptr<Progress> StartProgress(const QString& label, int steps,
                                            QWidget* parent) override;

private:
    std::optional<QString> AskFormatSavePath(const FormatList& formats, const QString& name,
                                             const QString& title);

    QWidget* parent_;
};

} // namespace kelvoran
