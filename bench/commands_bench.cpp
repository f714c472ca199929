// What the game master meets with a rolled system of 70 rows (seed 710), in
// a 1920 x 1080 main window, each command timed on its own from the menu
// entry until its work is done and the window has painted: Projekt -> Öffnen
// until grid and map are painted, Speichern (written, synced and put in
// place), Exportieren into each format the export dialog offers, the print
// preview (every page laid out and painted into the preview, and the preview
// painted) and Drucken onto a PDF printer. The counters give p50, p95, p99
// and maximum in milliseconds.
//
//   QT_QPA_PLATFORM=offscreen build-release/bin/commands_bench
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-release/bin/commands_bench

#include "bench_windows.h"
#include "formats/file_formats.h"
#include "generator/system_sheet.h"
#include "ui/edit_menu.h"
#include "ui/mdi_host.h"
#include "ui/sheet_view.h"
#include "ui/system_map.h"
#include "ui/table.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileInfo>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace kelvoran;
using namespace kelvoran::bench;

constexpr std::uint64_t Seed = 710; // rolls 70 rows

// Notes every widget that paints, wherever it is: a window that a command
// makes is not there to be watched before the command.
class PaintWatch final : public QObject {
public:
    PaintWatch() { QApplication::instance()->installEventFilter(this); }
    ~PaintWatch() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted.insert(object);
        return false;
    }
    // Handles events, waiting for them, until every one of `widgets` has
    // painted since the last Clear.
    bool WaitForPaints(const std::vector<const QObject*>& widgets) {
        QElapsedTimer waited;
        waited.start();
        const auto allPainted = [&] {
            return std::all_of(widgets.begin(), widgets.end(),
                               [&](const QObject* widget) { return painted.contains(widget); });
        };
        while (!allPainted() && waited.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QApplication::processEvents();
        return allPainted();
    }
    QSet<const QObject*> painted;
};

// The main window every benchmark here shares, and the rolled system's file
// in a folder of its own; made once and never destroyed (as statics they
// would go after the application object, which Qt forbids).
struct RolledSystem {
    QTemporaryDir folder;
    Windows* windows = nullptr;
    QString path;
    int rows = 0;
};

RolledSystem& Rolled() {
    static RolledSystem* rolled = [] {
        auto* r = new RolledSystem;
        r->windows = new Windows;
        r->path = r->folder.filePath(QStringLiteral("SYSTEM.KVX"));
        BenchDialogs& dialogs = r->windows->dialogs;
        TMDIHost& host = *r->windows->host;
        // Rolled and saved as the user does it; then the window is closed,
        // so that each benchmark opens the file as it needs it.
        host.New->trigger();
        dialogs.seed = Seed;
        host.Bearbeiten->ErstellenMitStartwert->trigger();
        dialogs.savePath = r->path;
        host.Speichernunter1->trigger();
        dialogs.savePath.reset();
        r->rows = host.ActiveTable()->Sheet().RowCount() - 2;
        host.ActiveTable()->close();
        Windows::FinishPaint();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return r;
    }();
    return *rolled;
}

// The rolled system's window, opened if it is not open, and in front.
TTable* OpenedSystem(RolledSystem& rolled) {
    TMDIHost& host = *rolled.windows->host;
    TTable* table = host.TableOfFile(rolled.path);
    if (!table) {
        host.OpenSystemFile(rolled.path);
        table = host.ActiveTable();
    }
    host.BringToFront(table);
    Windows::FinishPaint();
    return table;
}

void CloseAll(TMDIHost& host) {
    for (TTable* table : host.Tables())
        table->close();
    Windows::FinishPaint();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Seconds(benchmark::State& state, std::vector<double>& seconds, const QElapsedTimer& timer) {
    seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    state.SetIterationTime(seconds.back());
}

// Each iteration: `prepare` (untimed), then the action triggered and all it
// posted handled, timed, until `done` says it did not do its work.
template <typename Prepare, typename Done>
std::vector<double> TimeCommand(benchmark::State& state, QAction* action, Prepare prepare,
                                Done done, const char* failure) {
    std::vector<double> seconds;
    for (auto _ : state) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        action->trigger();
        Windows::FinishPaint();
        Seconds(state, seconds, timer);
        if (!done()) {
            state.SkipWithError(failure);
            break;
        }
    }
    return seconds;
}

// Projekt -> Öffnen... of the rolled system, the window closed before each
// (untimed), until its grid and its map have painted.
void BM_Open(benchmark::State& state) {
    RolledSystem& rolled = Rolled();
    TMDIHost& host = *rolled.windows->host;
    rolled.windows->dialogs.openPath = rolled.path;
    PaintWatch watch;
    std::vector<double> seconds;
    for (auto _ : state) {
        CloseAll(host);
        watch.painted.clear();
        QElapsedTimer timer;
        timer.start();
        host.Open->trigger();
        TTable* table = host.ActiveTable();
        const bool painted =
            table && watch.WaitForPaints({table->StringGrid1->viewport(), table->Map});
        Seconds(state, seconds, timer);
        if (!painted) {
            state.SkipWithError("the opened system was not painted");
            break;
        }
    }
    rolled.windows->dialogs.openPath.reset();
    ReportPercentiles(state, seconds);
    state.counters["rows"] = rolled.rows;
}
BENCHMARK(BM_Open)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// Speichern after a cell was typed into (untimed), until the file is in
// place and the window no longer counts as changed.
void BM_Save(benchmark::State& state) {
    RolledSystem& rolled = Rolled();
    TTable* table = OpenedSystem(rolled);
    QAbstractItemModel* model = table->StringGrid1->model();
    const QModelIndex cell = model->index(0, colName);
    const QVariant name = model->data(cell, Qt::EditRole);
    int typed = 0;
    const std::vector<double> seconds = TimeCommand(
        state, rolled.windows->host->Save,
        [&] {
            model->setData(cell, QStringLiteral("Welt-%1").arg(++typed), Qt::EditRole);
            Windows::FinishPaint();
        },
        [&] { return !table->Modified(); }, "the system was not saved");
    // The file as it was rolled, for the benchmarks after this one.
    model->setData(cell, name, Qt::EditRole);
    rolled.windows->host->Save->trigger();
    Windows::FinishPaint();
    ReportPercentiles(state, seconds);
    state.counters["bytes"] = static_cast<double>(QFileInfo(rolled.path).size());
}
BENCHMARK(BM_Save)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// The extensions of what the export dialog offers, in its order.
std::vector<QString> ExportExtensions() {
    std::vector<QString> extensions;
    for (const FileFormat* format : ExportFormats())
        extensions.push_back(QString::fromUtf8(format->extension.data(),
                                               static_cast<qsizetype>(format->extension.size())));
    return extensions;
}

// Exportieren into the format the export dialog offers at the argument's
// place, the file written into place.
void BM_Export(benchmark::State& state) {
    const std::vector<QString> extensions = ExportExtensions();
    const auto which = static_cast<std::size_t>(state.range(0));
    if (which >= extensions.size()) {
        state.SkipWithError("the export dialog offers no format there");
        return;
    }
    RolledSystem& rolled = Rolled();
    OpenedSystem(rolled);
    const QString path = rolled.folder.filePath(QStringLiteral("EXPORT.") + extensions[which]);
    rolled.windows->dialogs.exportPath = path;
    state.SetLabel(extensions[which].toStdString());
    const std::vector<double> seconds = TimeCommand(
        state, rolled.windows->host->Exportieren, [&] { QFile::remove(path); },
        [&] { return QFileInfo::exists(path); }, "nothing was exported");
    rolled.windows->dialogs.exportPath.reset();
    ReportPercentiles(state, seconds);
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
// One argument per format the export dialog offers, in its order.
void ExportArguments(benchmark::internal::Benchmark* benchmark) {
    for (std::size_t i = 0; i < ExportFormats().size(); ++i)
        benchmark->Arg(static_cast<std::int64_t>(i));
}
BENCHMARK(BM_Export)
    ->Apply(ExportArguments)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

// The printer the program's preview and print dialog start with.
void SetUpPrinter(QPrinter& printer) {
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// Projekt -> Seitenansicht: the pages laid out and painted into a print
// preview as the preview dialog holds it, until the preview has painted
// them on the screen.
void BM_PrintPreview(benchmark::State& state) {
    RolledSystem& rolled = Rolled();
    OpenedSystem(rolled);
    bool shown = false;
    int pages = 0;
    rolled.windows->dialogs.showPages = [&](bool, const std::function<void(QPrinter&)>& paint) {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer);
        QPrintPreviewWidget preview(&printer, rolled.windows->host.get(), Qt::Window);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
                         [&paint](QPrinter* onPreview) { paint(*onPreview); });
        preview.resize(1200, 900);
        const auto* view = preview.findChild<QGraphicsView*>();
        PaintCounter counter;
        if (view)
            view->viewport()->installEventFilter(&counter);
        // The preview lays out and paints the pages when it is shown.
        preview.show();
        shown = view && counter.WaitForPaint(0);
        pages = preview.pageCount();
    };
    const std::vector<double> seconds = TimeCommand(
        state, rolled.windows->host->Seitenansicht, [] {}, [&] { return shown && pages > 0; },
        "the preview showed no pages");
    rolled.windows->dialogs.showPages = nullptr;
    ReportPercentiles(state, seconds);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintPreview)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// Projekt -> Drucken onto a PDF printer: every page laid out and painted,
// and the PDF written.
void BM_PrintToPdf(benchmark::State& state) {
    RolledSystem& rolled = Rolled();
    OpenedSystem(rolled);
    const QString path = rolled.folder.filePath(QStringLiteral("DRUCK.pdf"));
    rolled.windows->dialogs.showPages = [&](bool, const std::function<void(QPrinter&)>& paint) {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        paint(printer);
    };
    const std::vector<double> seconds = TimeCommand(
        state, rolled.windows->host->Drucken, [&] { QFile::remove(path); },
        [&] { return QFileInfo(path).size() > 0; }, "nothing was printed");
    rolled.windows->dialogs.showPages = nullptr;
    ReportPercentiles(state, seconds);
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_PrintToPdf)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return kelvoran::bench::RunWindowBenchmarks(argc, argv);
}
