// window_probe: opens one file in the windows of the program, as a start
// with a file name does, optionally paints the main window with the system
// window and its map once, and ends. Every message the windows show goes to
// standard error instead of a dialog that waits for a click; the exit code
// is 1 when one was shown, 0 otherwise. For scripts/memory_limits.sh, which
// runs it under limits of the address space; it is no part of the program.
//   window_probe [--paint] FILE
#include "tools/command_line.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/mdi_host.h"
#include "ui/system_map.h"
#include "ui/table.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPrinter>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

class NoProgress final : public kelvoran::Progress {
public:
    bool Advance(int) override { return true; }
};

class PrintedDialogs final : public kelvoran::Dialogs {
public:
    int shown = 0;

    kelvoran::Answer ShowMessage(kelvoran::MessageKind, const QString& text,
                                 kelvoran::MessageButtons) override {
        ++shown;
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return kelvoran::Answer::Ok;
    }
    std::optional<QString> AskOpenPath() override { return std::nullopt; }
    std::optional<QString> AskSavePath(const QString&) override { return std::nullopt; }
    std::optional<QString> AskMapSavePath(const QString&) override { return std::nullopt; }
    std::optional<QString> AskExportPath(const QString&) override { return std::nullopt; }
    void ShowPages(bool, const std::function<void(QPrinter&)>&) override {}
    std::optional<std::uint64_t> AskSeed(std::optional<std::uint64_t>) override {
        return std::nullopt;
    }
    // The probe opens one file and asks nothing else.
    std::optional<kelvoran::NewSectorChoice> AskNewSector(const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> AskSectorSavePath(const QString&) override { return std::nullopt; }
    std::optional<QString> AskText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<int> AskChoice(const QString&, const QString&, const QStringList&) override {
        return std::nullopt;
    }
    std::optional<QString> AskFolder(const QString&) override { return std::nullopt; }
    std::optional<QString> AskSavePathOfTypes(const QString&, const QString&,
                                              const std::vector<kelvoran::SaveType>&) override {
        return std::nullopt;
    }
    std::optional<int> AskScale(int, int) override { return std::nullopt; }
    std::unique_ptr<kelvoran::Progress> StartProgress(const QString&, int, QWidget*) override {
        return std::make_unique<NoProgress>();
    }
};

} // namespace

int main(int argc, char** argv) {
    kelvoran::ShareOneHeapBetweenThreads();
    kelvoran::UseGermanSystemLocale();
    QApplication application(argc, argv);
    kelvoran::SetUpApplication(application);
    QStringList arguments = QApplication::arguments().mid(1);
    const bool paint = arguments.removeAll(QStringLiteral("--paint")) > 0;
    if (arguments.size() != 1) {
        std::fputs("Aufruf: window_probe [--paint] DATEI\n", stderr);
        return 2;
    }
    PrintedDialogs dialogs;
    kelvoran::TMDIHost host(dialogs);
    host.showMaximized();
    host.OpenSystemFile(QDir::current().absoluteFilePath(arguments.front()));
    if (paint) {
        // What the screen would show: the main window and every child,
        // the map of the system window among them.
        const QPixmap picture = host.grab();
        if (picture.isNull()) {
            std::fputs("window_probe: kein Bild\n", stderr);
            return 1;
        }
        for (const kelvoran::TTable* table : host.Tables())
            if (const QString note = table->Map->PaintFailure(); !note.isEmpty()) {
                std::fprintf(stderr, "%s\n", note.toUtf8().constData());
                ++dialogs.shown;
            }
    }
    return dialogs.shown > 0 ? 1 : 0;
}
