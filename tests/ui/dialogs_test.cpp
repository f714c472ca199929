// The Qt side of the dialogs: real message boxes, the file dialogs' settings,
// the style without button pictures, German texts.
#include "ui_fixture.h"

#include "ui/button_style.h"
#include "ui/qt_dialogs.h"
#include "ui/recent_files.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

namespace kelvoran {
namespace {

// Runs `look` on the dialog once it is shown modally.
template <typename Dialog> void WhenModalShows(std::function<void(Dialog&)> look) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, look] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            look(*dialog);
        }
    });
    timer->start();
}

void WhenMessageBoxShows(std::function<void(QMessageBox&)> look) {
    WhenModalShows<QMessageBox>(std::move(look));
}

// The buttons from left to right, as the user sees them.
QList<QAbstractButton*> ButtonsShown(const QMessageBox& box) {
    QList<QAbstractButton*> buttons = box.buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](const QAbstractButton* a, const QAbstractButton* b) {
                  return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
              });
    return buttons;
}

QStringList ButtonTexts(const QMessageBox& box) {
    QStringList texts;
    for (const QAbstractButton* button : ButtonsShown(box))
        texts.append(button->text());
    return texts;
}

struct BoxCase {
    const char* name;
    MessageKind kind;
    MessageButtons buttons;
    QString title;
    QStringList texts;
    // How the user ends it, and the answer that gives.
    std::function<void(QMessageBox&)> end;
    Answer answer;
};

void PrintTo(const BoxCase& c, std::ostream* out) {
    *out << c.name;
}

class RealMessageBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(RealMessageBox, HasGermanTextsAndNoButtonPictures) {
    const BoxCase& c = GetParam();
    QtDialogs dialogs;
    bool looked = false;
    WhenMessageBoxShows([&](QMessageBox& box) {
        looked = true;
        EXPECT_EQ(box.windowTitle(), c.title);
        EXPECT_EQ(box.text(), QStringLiteral("Änderungen in System 3 speichern?"));
        EXPECT_EQ(ButtonTexts(box), c.texts);
        for (const QAbstractButton* button : box.buttons())
            EXPECT_TRUE(button->icon().isNull()) << ToStd(button->text());
        // Offscreen never draws button pictures; the style hint is what
        // switches them off on X11.
        EXPECT_EQ(
            box.style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, &box), 0);
        c.end(box);
    });
    const Answer answer =
        dialogs.ShowMessage(c.kind, SaveChangesQuestion(QStringLiteral("System 3")), c.buttons);
    EXPECT_TRUE(looked);
    EXPECT_EQ(answer, c.answer);
}

void PressEscape(QMessageBox& box) {
    QTest::keyClick(&box, Qt::Key_Escape);
}
void CloseBox(QMessageBox& box) {
    box.close();
}
std::function<void(QMessageBox&)> Click(int index) {
    return [index](QMessageBox& box) { ButtonsShown(box).at(index)->click(); };
}

const QString Confirm = QStringLiteral("Bestätigen");

INSTANTIATE_TEST_SUITE_P(Boxes, RealMessageBox,
                         ::testing::Values(BoxCase{"QuestionYes",
                                                   MessageKind::Confirmation,
                                                   MessageButtons::YesNoCancel,
                                                   Confirm,
                                                   {u"&Ja"_qs, u"&Nein"_qs, u"&Abbruch"_qs},
                                                   Click(0),
                                                   Answer::Yes},
                                           BoxCase{"QuestionNo",
                                                   MessageKind::Confirmation,
                                                   MessageButtons::YesNoCancel,
                                                   Confirm,
                                                   {u"&Ja"_qs, u"&Nein"_qs, u"&Abbruch"_qs},
                                                   Click(1),
                                                   Answer::No},
                                           BoxCase{"QuestionEscape",
                                                   MessageKind::Confirmation,
                                                   MessageButtons::YesNoCancel,
                                                   Confirm,
                                                   {u"&Ja"_qs, u"&Nein"_qs, u"&Abbruch"_qs},
                                                   PressEscape,
                                                   Answer::Cancel},
                                           BoxCase{"QuestionClosed",
                                                   MessageKind::Confirmation,
                                                   MessageButtons::YesNoCancel,
                                                   Confirm,
                                                   {u"&Ja"_qs, u"&Nein"_qs, u"&Abbruch"_qs},
                                                   CloseBox,
                                                   Answer::Cancel},
                                           BoxCase{"DiscardOk",
                                                   MessageKind::Confirmation,
                                                   MessageButtons::OkCancel,
                                                   Confirm,
                                                   {u"&OK"_qs, u"&Abbruch"_qs},
                                                   Click(0),
                                                   Answer::Ok},
                                           BoxCase{"DiscardEscape",
                                                   MessageKind::Confirmation,
                                                   MessageButtons::OkCancel,
                                                   Confirm,
                                                   {u"&OK"_qs, u"&Abbruch"_qs},
                                                   PressEscape,
                                                   Answer::Cancel},
                                           BoxCase{"ErrorEscape",
                                                   MessageKind::Error,
                                                   MessageButtons::Ok,
                                                   u"Fehler"_qs,
                                                   {u"&OK"_qs},
                                                   PressEscape,
                                                   Answer::Ok},
                                           BoxCase{"InformationOk",
                                                   MessageKind::Information,
                                                   MessageButtons::Ok,
                                                   u"Information"_qs,
                                                   {u"&OK"_qs},
                                                   Click(0),
                                                   Answer::Ok}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonStyle, IsInstalledOnceAndSwitchesPicturesOff) {
    // The test program is set up as the program is.
    ASSERT_NE(qobject_cast<NoButtonPicturesStyle*>(QApplication::style()), nullptr);
    QStyle* style = QApplication::style();
    SwitchOffButtonPictures();
    EXPECT_EQ(QApplication::style(), style);
    EXPECT_EQ(style->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons), 0);
    // Other hints are the base style's.
    NoButtonPicturesStyle fresh;
    EXPECT_EQ(style->styleHint(QStyle::SH_Menu_SloppySubMenus),
              fresh.baseStyle()->styleHint(QStyle::SH_Menu_SloppySubMenus));
}

TEST(Setup, GermanLocaleAndQtTranslations) {
    EXPECT_EQ(QLocale().language(), QLocale::German);
    EXPECT_EQ(QLocale().toString(1234567), QStringLiteral("1.234.567"));
    // Qt's file dialog formats sizes and dates by the system locale.
    EXPECT_EQ(QLocale::system().toString(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(QLocale::system().monthName(3), QStringLiteral("März"));
    // The C library still reads and writes numbers with a point.
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "Qt's German translations are not installed";
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"),
              QStringLiteral("File &name:"));
}

TEST(FileDialogs, HaveTheFileTypesAndTheDefaultExtension) {
    const auto save = MakeSaveDialog(nullptr);
    EXPECT_EQ(save->nameFilters(), (QStringList{u"Kelvoran Systemdatei (*.KVX)"_qs,
                                                u"Textdatei (*.TXT)"_qs, u"Alle Dateien (*)"_qs}));
    EXPECT_EQ(save->selectedNameFilter(), u"Kelvoran Systemdatei (*.KVX)"_qs);
    EXPECT_EQ(save->defaultSuffix(), u"KVX"_qs);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(save->testOption(QFileDialog::DontUseNativeDialog));

    const auto open = MakeOpenDialog(nullptr);
    EXPECT_EQ(open->nameFilters(),
              (QStringList{u"Kelvoran Systemdatei (*.KVX)"_qs, u"Textdateien (*.TXT)"_qs,
                           u"Alle Dateien (*)"_qs, u"Kelvoran-JSON (*.json)"_qs,
                           u"Kelvoran Sektordatei (*.KVS)"_qs}));
    EXPECT_EQ(open->selectedNameFilter(), u"Kelvoran Systemdatei (*.KVX)"_qs);
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(open->defaultSuffix().isEmpty());
}

QStringList ListedNames(QFileDialog& dialog) {
    QStringList names;
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!list || !list->model())
        return names;
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row)
        names.append(list->model()->index(row, 0, root).data().toString());
    names.sort(Qt::CaseInsensitive);
    return names;
}

TEST(FileDialogs, SystemFilesMatchWhateverTheirCase) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"alpha.kvx", "BETA.KVX", "notiz.txt", "Liesmich"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto dialog = MakeOpenDialog(nullptr);
    dialog->setDirectory(folder.path());
    dialog->show();
    const QStringList expected{u"alpha.kvx"_qs, u"BETA.KVX"_qs};
    EXPECT_TRUE(QTest::qWaitFor([&] { return ListedNames(*dialog) == expected; }, 5000));
    EXPECT_EQ(ListedNames(*dialog), expected);

    dialog->selectNameFilter(u"Alle Dateien (*)"_qs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ListedNames(*dialog).size() == 4; }, 5000))
        << ToStd(ListedNames(*dialog).join(u','));
}

TEST(FileDialogs, ExportOffersTheDocumentsThenThePictures) {
    const auto dialog =
        MakeFormatSaveDialog(nullptr, ExportFormats(), u"ALPHA"_qs, u"Exportieren"_qs);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{u"PDF-Dokument (*.pdf)"_qs, u"Kelvoran-JSON (*.json)"_qs,
                           u"CSV-Tabelle (*.csv)"_qs, u"Markdown (*.md)"_qs, u"PNG-Bild (*.png)"_qs,
                           u"SVG-Grafik (*.svg)"_qs}));
    EXPECT_EQ(dialog->windowTitle(), u"Exportieren"_qs);
    EXPECT_EQ(dialog->defaultSuffix(), u"pdf"_qs);
}

QString FilterOf(const FileFormat& format) {
    return QString::fromUtf8(format.description.data(),
                             static_cast<qsizetype>(format.description.size())) +
           u" (*."_qs +
           QString::fromUtf8(format.extension.data(),
                             static_cast<qsizetype>(format.extension.size())) +
           u')';
}

// Every format of the list is offered where it belongs: what is read by the
// open dialog, the system file by the save dialog, everything else written
// by Exportieren and the pictures by the map's dialog too; and a name the
// dialog completes for a type is written in that type's format.
TEST(FileDialogs, OfferEveryFormatOfTheList) {
    const QStringList open = MakeOpenDialog(nullptr)->nameFilters();
    const QStringList save = MakeSaveDialog(nullptr)->nameFilters();
    const QStringList exports =
        MakeFormatSaveDialog(nullptr, ExportFormats(), {}, u"Exportieren"_qs)->nameFilters();
    const QStringList map =
        MakeFormatSaveDialog(nullptr, MapFormats(), {}, u"Karte"_qs)->nameFilters();
    for (const FileFormat& format : FileFormats()) {
        const QString filter = FilterOf(format);
        SCOPED_TRACE(ToStd(filter));
        EXPECT_EQ(open.contains(filter), format.Reads());
        EXPECT_EQ(save.contains(filter), format.kind == FormatKind::SystemFile);
        EXPECT_EQ(exports.contains(filter),
                  format.Writes() && format.kind != FormatKind::SystemFile);
        EXPECT_EQ(map.contains(filter), format.kind == FormatKind::Picture);
        EXPECT_EQ(FormatNamed(QString::fromUtf8(format.id.data(),
                                                static_cast<qsizetype>(format.id.size()))),
                  &format);
        if (!exports.contains(filter))
            continue;
        const QString path = PathWithExtension(u"/k/ALPHA"_qs, filter, ExportFormats());
        EXPECT_EQ(FormatOfPath(path, ExportFormats()), &format) << ToStd(path);
        EXPECT_EQ(FormatOfPath(path.toUpper(), ExportFormats()), &format) << "any case";
    }
    // The open dialog offers nothing the list does not read, beside the
    // system file's other names and, last, the sector file.
    ASSERT_EQ(open.constLast(), NameFiltersFrom(SectorFileType()).constFirst());
    for (const QString& filter : open.mid(save.size(), open.size() - save.size() - 1))
        EXPECT_TRUE(
            std::any_of(FileFormats().begin(), FileFormats().end(),
                        [&](const FileFormat& f) { return f.Reads() && FilterOf(f) == filter; }))
            << ToStd(filter);
}

// The sector's export dialog: the types it is given, in their order, the
// first chosen, and a name without a type's extension gets the chosen one.
TEST(FileDialogs, ATypedSaveDialogOffersItsTypes) {
    const std::vector<SaveType> types = {{u"PDF-Dokument"_qs, u"pdf"_qs},
                                         {u"PNG-Bild"_qs, u"png"_qs}};
    const auto dialog = MakeTypedSaveDialog(nullptr, types, u"Grenzmark"_qs, u"Exportieren"_qs);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{u"PDF-Dokument (*.pdf)"_qs, u"PNG-Bild (*.png)"_qs}));
    EXPECT_EQ(dialog->windowTitle(), u"Exportieren"_qs);
    EXPECT_EQ(dialog->defaultSuffix(), u"pdf"_qs);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    struct Case {
        const char* path;
        const char* filter;
        const char* result;
    };
    for (const Case& c : {Case{"/k/a", "PNG-Bild (*.png)", "/k/a.png"},
                          Case{"/k/a.PDF", "PNG-Bild (*.png)", "/k/a.PDF"},
                          Case{"/k/a.b", "PDF-Dokument (*.pdf)", "/k/a.b.pdf"},
                          Case{"/k/a", "Fremd (*.x)", "/k/a"}})
        EXPECT_EQ(
            PathWithTypeExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.filter), types),
            QString::fromUtf8(c.result))
            << c.path;
}

TEST(FileDialogs, TheFolderDialogChoosesFoldersWhereTheFileDialogsStart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetDialogFolderSetting(folder.path());
    const auto dialog = MakeFolderDialog(nullptr, u"Sektor aus Ordner"_qs);
    EXPECT_EQ(dialog->windowTitle(), u"Sektor aus Ordner"_qs);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
}

// The progress dialog's own cancel button ends the command: every step after
// it reports the cancel.
TEST(ProgressDialog, ItsCancelButtonCancels) {
    QWidget window;
    window.show();
    QtDialogs dialogs(&window);
    const std::unique_ptr<Progress> progress =
        dialogs.StartProgress(u"Systeme werden gespeichert"_qs, 10, &window);
    auto* shown = window.findChild<QProgressDialog*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->labelText(), u"Systeme werden gespeichert"_qs);
    EXPECT_EQ(shown->maximum(), 10);
    EXPECT_TRUE(progress->Advance(1));
    EXPECT_EQ(shown->value(), 1);
    auto* cancel = shown->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), u"&Abbruch"_qs);
    cancel->click();
    EXPECT_FALSE(progress->Advance(2));
    EXPECT_FALSE(progress->Advance(3));
}

TEST(ScaleDialog, OffersTheScaleWithinItsRangeInGerman) {
    QtDialogs dialogs;
    bool looked = false;
    WhenModalShows<QInputDialog>([&](QInputDialog& dialog) {
        looked = true;
        EXPECT_EQ(dialog.intValue(), 2);
        EXPECT_EQ(dialog.intMinimum(), 1);
        EXPECT_EQ(dialog.intMaximum(), 4);
        EXPECT_EQ(dialog.okButtonText(), u"&OK"_qs);
        EXPECT_EQ(dialog.cancelButtonText(), u"&Abbruch"_qs);
        dialog.setIntValue(3);
        dialog.accept();
    });
    EXPECT_EQ(dialogs.AskScale(2, 4), std::optional<int>(3));
    EXPECT_TRUE(looked);
    WhenModalShows<QInputDialog>([](QInputDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(dialogs.AskScale(2, 4), std::nullopt);
}

TEST(ChoiceDialog, GivesTheIndexChosenAlsoOfEntriesThatReadTheSame) {
    QtDialogs dialogs;
    const QStringList items = {u"Handelsroute"_qs, u"Gefahr"_qs, u"Handelsroute"_qs};
    for (const int chosen : {0, 1, 2}) {
        WhenModalShows<QInputDialog>([chosen](QInputDialog& dialog) {
            auto* box = dialog.findChild<QComboBox*>();
            ASSERT_TRUE(box);
            EXPECT_EQ(box->count(), 3);
            EXPECT_FALSE(box->isEditable());
            box->setCurrentIndex(chosen);
            dialog.accept();
        });
        EXPECT_EQ(dialogs.AskChoice(u"Route"_qs, u"&Art der Route:"_qs, items),
                  std::optional<int>(chosen));
    }
    WhenModalShows<QInputDialog>([](QInputDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(dialogs.AskChoice(u"Route"_qs, u"&Art der Route:"_qs, items), std::nullopt);
}

// A file is read as the readable format its extension names, in any case,
// and as a system file whatever else its name is.
TEST(FileDialogs, AFileIsReadByItsExtension) {
    EXPECT_EQ(ReadFormatOfPath(u"/k/ALPHA.json"_qs).id, "json");
    EXPECT_EQ(ReadFormatOfPath(u"/k/ALPHA.JSON"_qs).id, "json");
    for (const QString& path : {u"/k/ALPHA.KVX"_qs, u"/k/alpha.txt"_qs, u"/k/ALPHA"_qs,
                                u"/k/ALPHA.json.KVX"_qs, u"/k/ALPHA.png"_qs})
        EXPECT_EQ(&ReadFormatOfPath(path), &SystemFileFormat()) << ToStd(path);
}

// What the dialog's detail view shows in `column` for the file `name`; empty
// while the file is not listed.
QString CellText(const QFileDialog& dialog, const QString& name, int column) {
    const auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree || !tree->model())
        return {};
    const QAbstractItemModel& model = *tree->model();
    const QModelIndex root = tree->rootIndex();
    for (int row = 0; row < model.rowCount(root); ++row)
        if (model.index(row, 0, root).data().toString() == name)
            return model.index(row, column, root).data().toString();
    return {};
}

constexpr int SizeColumn = 1;
constexpr int TypeColumn = 2;

std::unique_ptr<QFileDialog> ShowEveryFileIn(const QString& folder) {
    auto dialog = MakeOpenDialog(nullptr);
    dialog->setDirectory(folder);
    dialog->selectNameFilter(u"Alle Dateien (*)"_qs);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->show();
    return dialog;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Some files block whoever opens or reads them: /proc/kmsg until the kernel
// has news, a pipe until someone writes. Here a file under a lease stands
// for them: every other open of it waits until the lease is given up (or
// the system's lease-break time passes, 45 s by default), and the lease's
// holder can see that one waits. The dialog lists the folder without
// opening the file.
TEST(FileDialogs, ListAFolderWhoseFilesBlockWhoeverReadsThem) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // No extension tells the type: only its content would.
    const QString blocking = folder.filePath(QStringLiteral("kmsg"));
    WriteBytes(blocking, "<6>Kernel-Meldung\n");
    WriteBytes(folder.filePath(QStringLiteral("ALPHA.KVX")), "Bahn;Typ\r\n");
    const QByteArray pipe = QFile::encodeName(folder.filePath(QStringLiteral("fifo")));
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);

    // The lease's holder is told of each open that waits; not to end for it.
    const auto oldHandler = std::signal(SIGIO, SIG_IGN);
    const int leased = ::open(QFile::encodeName(blocking).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(leased, 0);
    if (fcntl(leased, F_SETLEASE, F_WRLCK) != 0) {
        ::close(leased);
        std::signal(SIGIO, oldHandler);
        GTEST_SKIP() << "this file system takes no leases";
    }
    // The hang guard: an open of the file is noted and let through at once,
    // and whatever waits on the pipe is let go, so a fault fails the test
    // instead of stopping it.
    std::atomic<bool> over{false};
    std::atomic<bool> opened{false};
    std::thread guard([&] {
        while (!over) {
            const int lease = fcntl(leased, F_GETLEASE);
            if (lease != F_WRLCK && lease != F_UNLCK) {
                opened = true;
                fcntl(leased, F_SETLEASE, F_UNLCK);
            }
            const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
            usleep(10000);
        }
    });

    const QString textType =
        QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment();
    {
        const auto dialog = ShowEveryFileIn(folder.path());
        // This takes milliseconds; the bound only keeps a fault from
        // hanging the test.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !CellText(*dialog, QStringLiteral("kmsg"), TypeColumn).isEmpty() &&
                       !CellText(*dialog, QStringLiteral("ALPHA.KVX"), TypeColumn).isEmpty();
            },
            15000));
        // A system file is still named a text, by its name.
        EXPECT_EQ(CellText(*dialog, QStringLiteral("ALPHA.KVX"), TypeColumn), textType);
        dialog->close();
    }
    over = true;
    guard.join();
    EXPECT_FALSE(opened) << "the dialog opened a listed file; /proc/kmsg would have kept it "
                            "waiting";
    ::close(leased);
    std::signal(SIGIO, oldHandler);
}

// Qt writes sizes by the system's locale, whose words follow the language
// of its messages ("8 bytes"); the program's sizes read German throughout.
TEST(FileDialogs, SizesReadGerman) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        const char* name;
        int bytes;
        QString shown;
    } cases[] = {
        {"EINS.KVX", 1, u"1 Byte"_qs},
        {"ACHT.KVX", 8, u"8 Bytes"_qs},
        {"GROSS.KVX", 1250, u"1,22 KiB"_qs},
        {"RIESIG.KVX", 3 * 1024 * 1024 + 300 * 1024, u"3,29 MiB"_qs},
    };
    for (const auto& c : cases)
        WriteBytes(folder.filePath(QString::fromLatin1(c.name)), QByteArray(c.bytes, 'x'));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Systeme")));

    const auto dialog = ShowEveryFileIn(folder.path());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(std::begin(cases), std::end(cases), [&](const auto& c) {
                return !CellText(*dialog, QString::fromLatin1(c.name), SizeColumn).isEmpty();
            });
        },
        15000));
    for (const auto& c : cases) {
        EXPECT_EQ(CellText(*dialog, QString::fromLatin1(c.name), SizeColumn), c.shown) << c.name;
        EXPECT_EQ(SizeText(c.bytes), c.shown) << c.name;
    }
    // A folder has no size, as before.
    EXPECT_EQ(CellText(*dialog, QStringLiteral("Systeme"), SizeColumn), QString());

    // And as the program shows it: in front of a window, waiting for the
    // user.
    SetDialogFolderSetting(folder.path());
    QWidget window;
    window.show();
    QtDialogs dialogs(&window);
    QString shown;
    WhenModalShows<QFileDialog>([&](QFileDialog& modal) {
        (void)QTest::qWaitFor(
            [&] { return !CellText(modal, u"ACHT.KVX"_qs, SizeColumn).isEmpty(); }, 15000);
        shown = CellText(modal, u"ACHT.KVX"_qs, SizeColumn);
        modal.reject();
    });
    EXPECT_EQ(dialogs.AskOpenPath(), std::nullopt);
    EXPECT_EQ(shown, u"8 Bytes"_qs);
}

// The save dialog comes back after "Nein" with the name typed in its folder
// and its "Dateiname"; and choosing a name does not yet make its folder the
// one to start in: only a save that worked does.
TEST(FileDialogs, SaveDialogOffersTheNameTypedBefore) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString start = folder.filePath(QStringLiteral("Anfang"));
    const QString other = folder.filePath(QStringLiteral("Andere"));
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(QDir().mkpath(other));
    SetDialogFolderSetting(start);
    const QString typed = other + QStringLiteral("/ALPHA.KVX");
    WriteBytes(typed, "Bahn;Typ\r\n");

    QtDialogs dialogs;
    bool looked = false;
    WhenModalShows<QFileDialog>([&](QFileDialog& dialog) {
        looked = true;
        EXPECT_EQ(dialog.directory().absolutePath(), other);
        const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_TRUE(name && name->text() == u"ALPHA.KVX"_qs)
            << (name ? ToStd(name->text()) : "no name field");
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (!save) {
            ADD_FAILURE() << "no save button";
            dialog.reject();
            return;
        }
        save->click();
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the dialog took no name";
            dialog.reject();
        }
    });
    EXPECT_EQ(dialogs.AskSavePath(typed), std::optional<QString>(typed));
    EXPECT_TRUE(looked);
    EXPECT_EQ(DialogFolderSetting(), start);

    // The first dialog offers no name.
    const auto fresh = MakeSaveDialog(nullptr);
    const auto* name = fresh->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(fresh->directory().absolutePath(), start);
}

// After "Nein" the export dialogs come back as the user left them: the path
// chosen in its folder, under its type, and "Für Spieler" checked where it
// was; the sector's typed dialog and the system's export alike.
TEST(FileDialogs, ExportDialogsOfferThePathAndTheChoiceMadeBefore) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString other = folder.filePath(QStringLiteral("Andere"));
    ASSERT_TRUE(QDir().mkpath(other));
    SetDialogFolderSetting(folder.path());
    const QString typed = other + QStringLiteral("/Karte.csv");
    WriteBytes(typed, "alt");
    const std::vector<SaveType> types = {{u"PNG-Bild"_qs, u"png"_qs}, {u"CSV"_qs, u"csv"_qs}};

    QtDialogs dialogs;
    int looked = 0;
    WhenModalShows<QFileDialog>([&](QFileDialog& dialog) {
        ++looked;
        EXPECT_EQ(dialog.directory().absolutePath(), other);
        const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_TRUE(name && name->text() == u"Karte.csv"_qs)
            << (name ? ToStd(name->text()) : "no name field");
        EXPECT_TRUE(dialog.selectedNameFilter().endsWith(u"(*.csv)"_qs))
            << ToStd(dialog.selectedNameFilter());
        EXPECT_EQ(dialog.defaultSuffix(), u"csv"_qs);
        const auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("forPlayers"));
        EXPECT_TRUE(box && box->isChecked());
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (save)
            save->click();
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the dialog took no name";
            dialog.reject();
        }
    });
    const std::optional<ExportChoice> sector =
        dialogs.AskExportOfTypes(u"Exportieren"_qs, typed, types, true);
    ASSERT_TRUE(sector);
    EXPECT_EQ(sector->path, typed);
    EXPECT_TRUE(sector->forPlayers);
    EXPECT_EQ(looked, 1);

    WhenModalShows<QFileDialog>([&](QFileDialog& dialog) {
        ++looked;
        const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_TRUE(name && name->text() == u"Karte.csv"_qs);
        EXPECT_EQ(dialog.selectedNameFilter(), u"CSV-Tabelle (*.csv)"_qs);
        const auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("forPlayers"));
        EXPECT_TRUE(box && box->isChecked());
        dialog.reject();
    });
    EXPECT_FALSE(dialogs.AskExport(typed, true));
    EXPECT_EQ(looked, 2);

    // A name without a folder is still offered with the first type.
    const auto fresh = MakeTypedSaveDialog(nullptr, types, u"Karte.csv"_qs, u"Exportieren"_qs);
    EXPECT_EQ(fresh->selectedNameFilter(), u"PNG-Bild (*.png)"_qs);
}

TEST(FileDialogs, NameFiltersFromPairs) {
    EXPECT_EQ(NameFiltersFrom("A|*.A|Alle|*.*"), (QStringList{u"A (*.A)"_qs, u"Alle (*)"_qs}));
    EXPECT_EQ(NameFiltersFrom("Ohne Muster"), QStringList{});
}

} // namespace
} // namespace kelvoran
