#include "qt_dialogs.h"

#include "formats/sector_formats.h"
#include "new_sector_dialog.h"
#include "recent_files.h"
#include "render/system_pages.h"
#include "seed_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvoran {

namespace {

constexpr auto AnswerProperty = "kelvoranAnswer";

// The folder is remembered by whoever opens or saves the file, once that
// worked: a name the system refuses is no place to start the next time.
std::optional<QString> RunFileDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Icons and types of the listed files by their names alone. Qt's own
// provider reads a file to tell its type where the name does not, and a
// file such as /proc/kmsg (or one another program holds a lease on) blocks
// whoever reads it: the folder's listing then never comes and closing the
// dialog waits for it. Owned by the dialog, as a child made after its
// file model, so it outlives the model's reading thread.
class NameOnlyIconProvider final : public QObject, public QFileIconProvider {
public:
    explicit NameOnlyIconProvider(QObject* owner) : QObject(owner) {
        // A folder's own icon would be read from a file inside it.
        setOptions(QFileIconProvider::DontUseCustomDirectoryIcons);
    }

    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        // Everything but a regular file is told from its entry alone.
        if (!info.isFile())
            return QFileIconProvider::icon(info);
        return QFileIconProvider::icon(QAbstractFileIconProvider::File);
    }
    QString type(const QFileInfo& info) const override {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType mime = MimeTypeByName(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeType MimeTypeByName(const QFileInfo& info) const {
        const QMimeType byName = mimes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        if (!byName.isDefault())
            return byName;
        // What reading would have found without reading: an empty file is
        // empty, and a system file is text.
        if (info.size() == 0)
            return mimes_.mimeTypeForName(QStringLiteral("application/x-zerosize"));
        if (info.suffix().compare(FormatText(SystemFileFormat().extension), Qt::CaseInsensitive) ==
            0)
            return mimes_.mimeTypeForName(QStringLiteral("text/plain"));
        return byName;
    }

    QMimeDatabase mimes_;
};

// The size column in German. Qt writes it by the system's locale, whose
// words come from the language of its messages: "8 bytes" beside
// "1,22 KiB" when only numbers and dates are set to German.
class GermanSizeProxy final : public QIdentityProxyModel {
public:
    explicit GermanSizeProxy(QObject* owner) : QIdentityProxyModel(owner) {}

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || index.column() != SizeColumn || role != Qt::DisplayRole)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        return SizeText(files->size(source));
    }

private:
    static constexpr int SizeColumn = 1;
};

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, std::string_view fileTypes) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    // Qt's own dialog, so that it speaks German with Qt's translations and
    // looks the same on every desktop.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog->setIconProvider(new NameOnlyIconProvider(dialog.get()));
    dialog->setProxyModel(new GermanSizeProxy(dialog.get()));
    dialog->setNameFilters(NameFiltersFrom(fileTypes));
    dialog->selectNameFilter(dialog->nameFilters().constFirst());
    // Where the user went last time, in this run or an earlier one.
    if (const QString folder = DialogFolderSetting(); IsUsableDialogFolder(folder))
        dialog->setDirectory(folder);
    // Wide enough for the size, type and date columns in German.
    dialog->resize(760, 460);
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics(details->font());
        const auto fit = [&](int column, const QString& sample) {
            details->header()->resizeSection(column, metrics.horizontalAdvance(sample) + 24);
        };
        fit(1, QStringLiteral("999,99 KiB"));
        fit(2, QStringLiteral("Einfaches Textdokument"));
        fit(3, QStringLiteral("31.12.99 23:59"));
    }
    return dialog;
}

} // namespace

QString SizeText(qint64 bytes) {
    if (bytes == 1)
        return QStringLiteral("1 Byte");
    return QLocale().formattedDataSize(bytes);
}

QStringList NameFiltersFrom(std::string_view fileTypes) {
    const QStringList parts = FormatText(fileTypes).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        filters.append(parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return filters;
}

std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString& text,
                                            MessageButtons buttons, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    switch (kind) {
    case MessageKind::Confirmation:
        box->setWindowTitle(QStringLiteral("Bestätigen"));
        box->setIcon(QMessageBox::Question);
        break;
    case MessageKind::Error:
        box->setWindowTitle(QStringLiteral("Fehler"));
        box->setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Information:
        box->setWindowTitle(QStringLiteral("Information"));
        box->setIcon(QMessageBox::Information);
        break;
    }
    box->setText(text);
    box->setTextFormat(Qt::PlainText);

    const auto add = [&box](const QString& caption, QMessageBox::ButtonRole role, Answer answer) {
        QPushButton* button = box->addButton(caption, role);
        button->setIcon({});
        button->setProperty(AnswerProperty, static_cast<int>(answer));
        return button;
    };
    QPushButton* first = nullptr;
    QPushButton* escape = nullptr;
    switch (buttons) {
    case MessageButtons::Ok:
        first = escape = add(QStringLiteral("&OK"), QMessageBox::AcceptRole, Answer::Ok);
        break;
    case MessageButtons::OkCancel:
        first = add(QStringLiteral("&OK"), QMessageBox::AcceptRole, Answer::Ok);
        escape = add(QStringLiteral("&Abbruch"), QMessageBox::RejectRole, Answer::Cancel);
        break;
    case MessageButtons::YesNoCancel:
        first = add(QStringLiteral("&Ja"), QMessageBox::YesRole, Answer::Yes);
        add(QStringLiteral("&Nein"), QMessageBox::NoRole, Answer::No);
        escape = add(QStringLiteral("&Abbruch"), QMessageBox::RejectRole, Answer::Cancel);
        break;
    case MessageButtons::YesNo:
        add(QStringLiteral("&Ja"), QMessageBox::YesRole, Answer::Yes);
        // Escape and Return keep the old file as it is.
        first = escape = add(QStringLiteral("&Nein"), QMessageBox::NoRole, Answer::No);
        break;
    }
    box->setDefaultButton(first);
    box->setEscapeButton(escape);
    return box;
}

Answer AnswerOf(const QMessageBox& box) {
    const QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        clicked = box.escapeButton();
    if (!clicked)
        return Answer::Cancel;
    return static_cast<Answer>(clicked->property(AnswerProperty).toInt());
}

std::string SectorFileType() {
    return SectorFileFormat().FileType();
}

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent) {
    // The sector file after the system's types, which keep their order.
    auto dialog = MakeFileDialog(parent, OpenDialogFileTypes() + '|' + SectorFileType());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Like the dialog the program was made for, a name that does not exist
    // is accepted; reading it then reports the error.
    dialog->setFileMode(QFileDialog::AnyFile);
    return dialog;
}

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& suggested) {
    auto dialog = MakeFileDialog(parent, SaveDialogFileTypes());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(FormatText(SystemFileFormat().extension));
    // The window asks before it replaces a file, in the program's own words
    // and the same way whichever dialog gave the name.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // In its folder, with its name in "Dateiname".
    if (!suggested.isEmpty())
        dialog->selectFile(suggested);
    return dialog;
}

std::unique_ptr<QFileDialog> MakeSectorSaveDialog(QWidget* parent, const QString& suggested) {
    auto dialog = MakeFileDialog(parent, SectorFileType());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("KVS"));
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (!suggested.isEmpty())
        dialog->selectFile(suggested);
    return dialog;
}

namespace {

std::vector<SaveType> SaveTypesOf(const FormatList& formats) {
    std::vector<SaveType> types;
    types.reserve(formats.size());
    for (const FileFormat* format : formats)
        types.push_back({FormatText(format->description), FormatText(format->extension)});
    return types;
}

QString NameFilterOf(const SaveType& type) {
    return type.description + QStringLiteral(" (*.") + type.extension + u')';
}

// The type a name filter of a typed save dialog stands for; null for none.
const SaveType* TypeOfFilter(const QString& nameFilter, const std::vector<SaveType>& types) {
    for (const SaveType& type : types)
        if (NameFilterOf(type) == nameFilter)
            return &type;
    return nullptr;
}

bool EndsInAnExtensionOf(const QString& path, const std::vector<SaveType>& types) {
    const QString suffix = QFileInfo(path).suffix();
    return std::any_of(types.begin(), types.end(), [&suffix](const SaveType& type) {
        return suffix.compare(type.extension, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

std::unique_ptr<QFileDialog> MakeTypedSaveDialog(QWidget* parent,
                                                 const std::vector<SaveType>& types,
                                                 const QString& name, const QString& title) {
    QString fileTypes;
    for (const SaveType& type : types) {
        if (!fileTypes.isEmpty())
            fileTypes += u'|';
        fileTypes += type.description + QStringLiteral("|*.") + type.extension;
    }
    auto dialog = MakeFileDialog(parent, fileTypes.toStdString());
    dialog->setWindowTitle(title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The window asks before it replaces a file, as for system files.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    QFileDialog* raw = dialog.get();
    const auto extensionOf = [types](const QString& filter) {
        const SaveType* type = TypeOfFilter(filter, types);
        return type ? type->extension : QString();
    };
    const auto follow = [raw, extensionOf](const QString& filter) {
        raw->setDefaultSuffix(extensionOf(filter));
    };
    // A path given back after "Nein" is offered in its folder, under its
    // type: its name was typed or chosen there.
    const bool isPath = name.contains(u'/');
    if (isPath)
        for (const SaveType& type : types)
            if (QFileInfo(name).suffix().compare(type.extension, Qt::CaseInsensitive) == 0) {
                dialog->selectNameFilter(NameFilterOf(type));
                break;
            }
    follow(dialog->selectedNameFilter());
    QObject::connect(raw, &QFileDialog::filterSelected, raw, follow);
    if (isPath)
        dialog->selectFile(name);
    else if (!name.isEmpty())
        dialog->selectFile(name + u'.' + extensionOf(dialog->selectedNameFilter()));
    return dialog;
}

QString PathWithTypeExtension(const QString& path, const QString& nameFilter,
                              const std::vector<SaveType>& types) {
    if (EndsInAnExtensionOf(path, types))
        return path;
    const SaveType* chosen = TypeOfFilter(nameFilter, types);
    return chosen ? path + u'.' + chosen->extension : path;
}

std::unique_ptr<QFileDialog> MakeFormatSaveDialog(QWidget* parent, const FormatList& formats,
                                                  const QString& name, const QString& title) {
    return MakeTypedSaveDialog(parent, SaveTypesOf(formats), name, title);
}

QString PathWithExtension(const QString& path, const QString& nameFilter,
                          const FormatList& formats) {
    return PathWithTypeExtension(path, nameFilter, SaveTypesOf(formats));
}

std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* parent, const QString& title) {
    auto dialog = MakeFileDialog(parent, SaveDialogFileTypes());
    dialog->setWindowTitle(title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return dialog;
}

std::optional<QString> QtDialogs::AskSavePathOfTypes(const QString& title, const QString& name,
                                                     const std::vector<SaveType>& types) {
    const auto dialog = MakeTypedSaveDialog(parent_, types, name, title);
    const std::optional<QString> path = RunFileDialog(*dialog);
    if (!path)
        return std::nullopt;
    return PathWithTypeExtension(*path, dialog->selectedNameFilter(), types);
}

std::optional<QString> QtDialogs::AskFolder(const QString& title) {
    const auto dialog = MakeFolderDialog(parent_, title);
    return RunFileDialog(*dialog);
}

std::optional<int> QtDialogs::AskScale(int suggested, int largest) {
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("Ma\u00dfstab"));
    dialog.setLabelText(QStringLiteral("&Ma\u00dfstab (mal die Gr\u00f6\u00dfe am Bildschirm):"));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(1, largest);
    dialog.setIntValue(suggested);
    // In the program's words, not those of Qt's translation ("Abbrechen").
    dialog.setOkButtonText(QStringLiteral("&OK"));
    dialog.setCancelButtonText(QStringLiteral("&Abbruch"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.intValue();
}

namespace {

// A QProgressDialog that appears only once the command has run for a moment,
// so that a small sector flashes no window.
class DialogProgress final : public Progress {
public:
    DialogProgress(const QString& label, int steps, QWidget* parent)
        : dialog_(label, QStringLiteral("&Abbruch"), 0, steps, parent) {
        dialog_.setWindowTitle(QStringLiteral("Fortschritt"));
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(400);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
    }

    bool Advance(int done) override {
        // A window-modal dialog takes its events, the cancel button's
        // click among them, in setValue.
        dialog_.setValue(done);
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
};

} // namespace

std::unique_ptr<Progress> QtDialogs::StartProgress(const QString& label, int steps,
                                                   QWidget* parent) {
    return std::make_unique<DialogProgress>(label, steps, parent ? parent : parent_);
}

std::optional<QString> QtDialogs::AskFormatSavePath(const FormatList& formats, const QString& name,
                                                    const QString& title) {
    const auto dialog = MakeFormatSaveDialog(parent_, formats, name, title);
    const std::optional<QString> path = RunFileDialog(*dialog);
    if (!path)
        return std::nullopt;
    return PathWithExtension(*path, dialog->selectedNameFilter(), formats);
}

Answer QtDialogs::ShowMessage(MessageKind kind, const QString& text, MessageButtons buttons) {
    const auto box = MakeMessageBox(kind, text, buttons, parent_);
    box->exec();
    return AnswerOf(*box);
}

std::optional<QString> QtDialogs::AskOpenPath() {
    const auto dialog = MakeOpenDialog(parent_);
    return RunFileDialog(*dialog);
}

std::optional<QString> QtDialogs::AskSavePath(const QString& suggested) {
    const auto dialog = MakeSaveDialog(parent_, suggested);
    return RunFileDialog(*dialog);
}

std::optional<std::uint64_t> QtDialogs::AskSeed(std::optional<std::uint64_t> suggested) {
    SeedDialog dialog(suggested, parent_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Seed();
}

std::optional<NewSectorChoice> QtDialogs::AskNewSector(const QString& name) {
    NewSectorDialog dialog(name, parent_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

std::optional<QString> QtDialogs::AskSectorSavePath(const QString& suggested) {
    const auto dialog = MakeSectorSaveDialog(parent_, suggested);
    return RunFileDialog(*dialog);
}

std::optional<QString> QtDialogs::AskText(const QString& title, const QString& label,
                                          const QString& text) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent_, title, label, QLineEdit::Normal, text, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

std::optional<int> QtDialogs::AskChoice(const QString& title, const QString& label,
                                        const QStringList& items) {
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The index of the entry chosen: two entries may read the same.
    const auto* box = dialog.findChild<const QComboBox*>();
    return box ? box->currentIndex() : static_cast<int>(items.indexOf(dialog.textValue()));
}

std::optional<QString> QtDialogs::AskMapSavePath(const QString& name) {
    return AskFormatSavePath(MapFormats(), name, QStringLiteral("Karte speichern unter"));
}

std::unique_ptr<QPrintPreviewDialog> MakePreviewDialog(QPrinter& printer, QWidget* parent) {
    auto preview = std::make_unique<QPrintPreviewDialog>(&printer, parent);
    // Large enough to read the table: most of the screen the window is on,
    // the page as wide as the preview.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        preview->resize(room.size() * 0.85);
        preview->move(room.center() - preview->rect().center());
    }
    // Through the dialog's own action, so that its tool bar shows the fit.
    if (auto* fitWidth = preview->findChild<QAction*>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    else if (auto* pages = preview->findChild<QPrintPreviewWidget*>())
        pages->fitToWidth();
    return preview;
}

void QtDialogs::ShowPages(bool print, const std::function<void(QPrinter&)>& paint) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(SystemPageLayout());
    if (print) {
        QPrintDialog dialog(&printer, parent_);
        if (dialog.exec() == QDialog::Accepted)
            paint(printer);
        return;
    }
    const auto preview = MakePreviewDialog(printer, parent_);
    QObject::connect(preview.get(), &QPrintPreviewDialog::paintRequested, preview.get(),
                     [&paint](QPrinter* shown) { paint(*shown); });
    preview->exec();
}

std::optional<QString> QtDialogs::AskExportPath(const QString& name) {
    return AskFormatSavePath(ExportFormats(), name, QStringLiteral("Exportieren"));
}

QString ForPlayersText() {
    return QStringLiteral("F\u00fcr S&pieler (ohne Verborgenes)");
}

QCheckBox* AddForPlayersBox(QFileDialog& dialog, bool checked) {
    auto* box = new QCheckBox(ForPlayersText(), &dialog);
    box->setObjectName(QStringLiteral("forPlayers"));
    box->setChecked(checked);
    // Qt's own file dialog lays its fields out in a grid: the box goes
    // below them, across the dialog.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    else if (dialog.layout())
        dialog.layout()->addWidget(box);
    return box;
}

std::optional<ExportChoice> QtDialogs::AskExport(const QString& name, bool forPlayers) {
    const FormatList formats = ExportFormats();
    const auto dialog = MakeFormatSaveDialog(parent_, formats, name, QStringLiteral("Exportieren"));
    const QCheckBox* box = AddForPlayersBox(*dialog, forPlayers);
    const std::optional<QString> path = RunFileDialog(*dialog);
    if (!path)
        return std::nullopt;
    return ExportChoice{PathWithExtension(*path, dialog->selectedNameFilter(), formats),
                        box->isChecked()};
}

std::optional<ExportChoice> QtDialogs::AskExportOfTypes(const QString& title, const QString& name,
                                                        const std::vector<SaveType>& types,
                                                        bool forPlayers) {
    const auto dialog = MakeTypedSaveDialog(parent_, types, name, title);
    const QCheckBox* box = AddForPlayersBox(*dialog, forPlayers);
    const std::optional<QString> path = RunFileDialog(*dialog);
    if (!path)
        return std::nullopt;
    return ExportChoice{PathWithTypeExtension(*path, dialog->selectedNameFilter(), types),
                        box->isChecked()};
}

QAction* AddForPlayersAction(QPrintPreviewDialog& preview, bool& forPlayers) {
    auto* action = new QAction(ForPlayersText(), &preview);
    action->setObjectName(QStringLiteral("forPlayersAction"));
    action->setCheckable(true);
    action->setChecked(forPlayers);
    if (auto* bar = preview.findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(action);
    } else {
        preview.addAction(action);
    }
    auto* pages = preview.findChild<QPrintPreviewWidget*>();
    QObject::connect(action, &QAction::toggled, &preview, [&forPlayers, pages](bool checked) {
        forPlayers = checked;
        if (pages)
            pages->updatePreview();
    });
    return action;
}

void QtDialogs::ShowPagesFor(bool print,
                             const std::function<void(QPrinter&, bool forPlayers)>& paint,
                             bool forPlayers) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(SystemPageLayout());
    if (print) {
        QPrintDialog dialog(&printer, parent_);
        auto* tab = new QWidget;
        tab->setWindowTitle(QStringLiteral("F\u00fcr Spieler"));
        auto* box = new QCheckBox(ForPlayersText(), tab);
        box->setObjectName(QStringLiteral("forPlayers"));
        box->setChecked(forPlayers);
        auto* layout = new QVBoxLayout(tab);
        layout->addWidget(box);
        layout->addStretch();
        dialog.setOptionTabs({tab});
        if (dialog.exec() == QDialog::Accepted)
            paint(printer, box->isChecked());
        return;
    }
    const auto preview = MakePreviewDialog(printer, parent_);
    AddForPlayersAction(*preview, forPlayers);
    QObject::connect(preview.get(), &QPrintPreviewDialog::paintRequested, preview.get(),
                     [&paint, &forPlayers](QPrinter* shown) { paint(*shown, forPlayers); });
    preview->exec();
}

} // namespace kelvoran
