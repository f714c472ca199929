// What the user waits for in the windows: an Auto click until its paint is
// done, and opening, paging through and typing into a 100,000-row system, in
// a 1920 x 1080 main window; a 32 x 40 sector rolled, opened, panned and
// zoomed until painted, a key typed into a long note of its notes panel, its
// players' view switched on and off. Every click and every step is timed on
// its own; the counters give their p50, p95, p99 and maximum in milliseconds.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-release/bin/window_bench
//   QT_QPA_PLATFORM=offscreen build-release/bin/window_bench      (no display)

#include "bench_windows.h"
#include "document/sector_document.h"
#include "document/system_document.h"
#include "storage/sector_file.h"
#include "storage/system_file.h"
#include "ui/mdi_host.h"
#include "ui/sector_window.h"
#include "ui/sheet_view.h"
#include "ui/system_map.h"
#include "ui/table.h"
#include "ui/view_settings.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kelvoran;
using namespace kelvoran::bench;

// The windows the benchmarks share are made once and never destroyed: as
// statics they would go after the application object, which Qt forbids.
Windows& AutoWindows() {
    static Windows* windows = [] {
        auto* w = new Windows;
        w->host->New->trigger();
        Windows::FinishPaint();
        return w;
    }();
    return *windows;
}

// From the click on the Auto button until the grid has painted the new system.
void BM_AutoClickToPainted(benchmark::State& state) {
    Windows& windows = AutoWindows();
    TTable* table = windows.host->ActiveTable();
    PaintCounter counter;
    table->StringGrid1->viewport()->installEventFilter(&counter);
    std::vector<double> seconds;
    for (auto _ : state) {
        const int before = counter.paints;
        QElapsedTimer timer;
        timer.start();
        windows.host->ButtonAuto->click();
        const bool painted = counter.WaitForPaint(before);
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(seconds.back());
        if (!painted) {
            state.SkipWithError("the click was not painted");
            break;
        }
    }
    table->StringGrid1->viewport()->removeEventFilter(&counter);
    ReportPercentiles(state, seconds);
    state.counters["grid_width"] = table->StringGrid1->viewport()->width();
    state.counters["grid_height"] = table->StringGrid1->viewport()->height();
}
BENCHMARK(BM_AutoClickToPainted)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

// A system file of `rows` rows, of the kinds a roll writes.
QString WriteLargeFile(const QTemporaryDir& folder, int rows = 100000) {
    const QString path = folder.filePath(QStringLiteral("GROSS-%1.KVX").arg(rows));
    std::string bytes(
        "Bahn;Lebenszone;Begleiter;Name;Typ;Gr\xF6\xDF"
        "e;Atmosph\xE4re;Hydrografik;Klimatyp;Bev\xF6lkerungsgrad;Siedlungstyp;Justizgrad;"
        "Kriminalit\xE4t;Service;Verf\xFCgbarkeit;Datenraster\r\n");
    for (int r = 0; r < rows; ++r) {
        const std::string n = std::to_string(r);
        switch (r % 3) {
        case 0:
            bytes += std::to_string(r % 20 + 1) + ";L;;Planet-" + n +
                     ";Planet;7;standard;40%;5;6;Hom;4;5;6;7;Ja\r\n";
            break;
        case 1:
            bytes += ";;40;Begleiter-" + n + ";Mond;2;keine;0%;;;;;;;;\r\n";
            break;
        default:
            bytes += ";;;Raumstation-" + n + ";RS;;;;;3;Mil;2;3;4;5;Ja\r\n";
            break;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
        return {};
    return path;
}

// The window with a 100,000-row system that the page step and the typing
// share, opened once.
Windows& LargeWindows() {
    static QTemporaryDir folder;
    static Windows* windows = [] {
        auto* w = new Windows;
        w->dialogs.openPath = WriteLargeFile(folder);
        w->host->Open->trigger();
        Windows::FinishPaint();
        return w;
    }();
    return *windows;
}

// One Page Down in the grid of a 100,000-row system, until it is painted.
void BM_PageStepLargeSystem(benchmark::State& state) {
    Windows* windows = &LargeWindows();
    TTable* table = windows->host->ActiveTable();
    SheetView* grid = table->StringGrid1;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    Windows::FinishPaint();
    PaintCounter counter;
    grid->viewport()->installEventFilter(&counter);
    std::vector<double> seconds;
    for (auto _ : state) {
        const int before = counter.paints;
        if (grid->currentIndex().row() >= grid->model()->rowCount() - 200)
            grid->setCurrentIndex(grid->model()->index(0, 0)); // back to the top, untimed
        Windows::FinishPaint();
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        const bool painted = counter.WaitForPaint(before);
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(seconds.back());
        if (!painted) {
            state.SkipWithError("the step was not painted");
            break;
        }
    }
    grid->viewport()->removeEventFilter(&counter);
    ReportPercentiles(state, seconds);
    state.counters["rows"] = grid->model()->rowCount();
    state.counters["grid_height"] = grid->viewport()->height();
}
BENCHMARK(BM_PageStepLargeSystem)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// A value typed into a cell of a 100,000-row system, written through the
// model as the cell editor writes it, until both the grid and the map have
// painted it. The cell is the name of the first planet, which the map shows.
void BM_TypeIntoLargeSystem(benchmark::State& state) {
    TTable* table = LargeWindows().host->ActiveTable();
    SheetView* grid = table->StringGrid1;
    QAbstractItemModel* model = grid->model();
    const QModelIndex cell = model->index(0, colName);
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->scrollToTop();
    Windows::FinishPaint();
    PaintCounter gridPaints;
    PaintCounter mapPaints;
    grid->viewport()->installEventFilter(&gridPaints);
    table->Map->installEventFilter(&mapPaints);
    std::vector<double> seconds;
    int typed = 0;
    for (auto _ : state) {
        const int gridBefore = gridPaints.paints;
        const int mapBefore = mapPaints.paints;
        const QString text = QStringLiteral("Welt-%1").arg(++typed);
        QElapsedTimer timer;
        timer.start();
        model->setData(cell, text, Qt::EditRole);
        const bool painted =
            gridPaints.WaitForPaint(gridBefore) && mapPaints.WaitForPaint(mapBefore);
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(seconds.back());
        if (!painted) {
            state.SkipWithError("the typing was not painted");
            break;
        }
    }
    grid->viewport()->removeEventFilter(&gridPaints);
    table->Map->removeEventFilter(&mapPaints);
    ReportPercentiles(state, seconds);
    state.counters["rows"] = model->rowCount();
}
BENCHMARK(BM_TypeIntoLargeSystem)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// A note of 50,000 characters of Markdown.
std::string LongNote() {
    std::string note;
    for (int line = 0; note.size() < 50000; ++line)
        note += "## Abschnitt " + std::to_string(line) + "\n- *Hafen* und **Dock**, Zeile\n";
    note.resize(50000);
    return note;
}

// Keys typed at the end of the note in `editor`, each timed from the key
// press until the editor has painted it.
void TimeKeysIntoNote(benchmark::State& state, QPlainTextEdit& editor) {
    editor.moveCursor(QTextCursor::End);
    Windows::FinishPaint();
    PaintCounter paints;
    editor.viewport()->installEventFilter(&paints);
    std::vector<double> seconds;
    for (auto _ : state) {
        const int before = paints.paints;
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&editor, &release);
        const bool painted = paints.WaitForPaint(before);
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(seconds.back());
        if (!painted) {
            state.SkipWithError("the key was not painted");
            break;
        }
    }
    editor.viewport()->removeEventFilter(&paints);
    ReportPercentiles(state, seconds);
}

// A key typed into a note of 50,000 characters in the notes panel of the
// 100,000-row system's window, from the key press until the note's editor
// has painted it: the note goes to the document as an undoable step merged
// with the keys before it, and the grid's and the map's marks follow.
void BM_TypeIntoLongNote(benchmark::State& state) {
    TTable* table = LargeWindows().host->ActiveTable();
    table->SetNotesShown(true);
    table->Document().SetRowNote(1, Note{LongNote(), true}, QStringLiteral("Notiz"));
    table->SelectRow(1);
    auto* edit = table->findChild<QPushButton*>(QStringLiteral("ZeilennotizBearbeiten"));
    auto* editor = table->findChild<QPlainTextEdit*>(QStringLiteral("ZeilennotizText"));
    if (!edit || !editor) {
        state.SkipWithError("no notes panel");
        return;
    }
    edit->click();
    const int stepsBefore = table->Document().UndoStack().count();
    TimeKeysIntoNote(state, *editor);
    state.counters["chars"] =
        static_cast<double>(table->Document().Notes().Row(1).note.text.size());
    // One: the keys typed into the note merge into one undo step.
    state.counters["undo_steps"] = table->Document().UndoStack().count() - stepsBefore;
    edit->click();
    table->SetNotesShown(false);
}
BENCHMARK(BM_TypeIntoLongNote)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// The process's resident memory in kB: "VmRSS" or "VmHWM" (its peak).
double ResidentKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field)) + 1)
                .trimmed()
                .split(' ')
                .front()
                .toDouble();
    return 0;
}

// Opening a 100,000-row system until its grid and map are painted, and what
// the window holds then, the whole program with it. Run each case alone, as
// a fresh process does it (--benchmark_filter=OpenLargeSystem/map:1, then
// OpenLargeSystem/map:0), so that no other window counts and nothing is
// warm. map:1 with the system map shown, as a new window has it; map:0
// without.
void BM_OpenLargeSystem(benchmark::State& state) {
    SetMapShownSetting(state.range(0) != 0);
    QTemporaryDir folder;
    const QString path = WriteLargeFile(folder);
    for (auto _ : state) {
        Windows windows;
        windows.dialogs.openPath = path;
        QElapsedTimer timer;
        timer.start();
        windows.host->Open->trigger();
        Windows::FinishPaint();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.counters["rows"] = windows.host->ActiveTable()->Sheet().RowCount() - 2;
        state.counters["rss_MB"] = ResidentKilobytes("VmRSS:") / 1024;
        state.counters["peak_rss_MB"] = ResidentKilobytes("VmHWM:") / 1024;
    }
}
BENCHMARK(BM_OpenLargeSystem)
    ->ArgName("map")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A 32 x 40 sector at density 50, about 640 systems.
NewSectorChoice LargeSector() {
    return {QStringLiteral("Randzone"), SectorMaxWidth, SectorMaxHeight, SectorDefaultDensity,
            4711u};
}

// From the new sector dialog's OK until the whole map is painted.
void BM_NewSectorToPainted(benchmark::State& state) {
    Windows windows;
    windows.dialogs.newSector = LargeSector();
    std::vector<double> seconds;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        windows.host->NeuerSektor->trigger();
        SectorWindow* sector = windows.host->ActiveSector();
        PaintCounter counter;
        sector->Map->viewport()->installEventFilter(&counter);
        const bool painted = counter.WaitForPaint(0);
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(seconds.back());
        sector->Map->viewport()->removeEventFilter(&counter);
        state.counters["systems"] = static_cast<double>(sector->Document().Hexes().size());
        sector->CloseAgreed();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!painted) {
            state.SkipWithError("the sector was not painted");
            break;
        }
    }
    ReportPercentiles(state, seconds);
}
BENCHMARK(BM_NewSectorToPainted)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Opening a 32 x 40 sector file until its map is painted; run alone, as a
// fresh process does it (--benchmark_filter=OpenLargeSector).
void BM_OpenLargeSector(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Randzone.KVS"));
    const NewSectorChoice choice = LargeSector();
    WriteSectorFile(RollSector(choice.name.toStdString(), choice.width, choice.height,
                               choice.density, *choice.seed),
                    path);
    for (auto _ : state) {
        Windows windows;
        windows.dialogs.openPath = path;
        QElapsedTimer timer;
        timer.start();
        windows.host->Open->trigger();
        SectorWindow* sector = windows.host->ActiveSector();
        PaintCounter counter;
        sector->Map->viewport()->installEventFilter(&counter);
        const bool painted = counter.WaitForPaint(0);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        sector->Map->viewport()->removeEventFilter(&counter);
        state.counters["file_KB"] = static_cast<double>(QFileInfo(path).size()) / 1024;
        if (!painted)
            state.SkipWithError("the sector was not painted");
    }
}
BENCHMARK(BM_OpenLargeSector)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A step of panning (pan:1) or zooming (pan:0) the 32 x 40 map until it is
// painted: a scroll by a tenth of the view, across and down in turn, as a
// drag does it; or a zoom step in and out about the centre, as the wheel.
void BM_PanAndZoomSector(benchmark::State& state) {
    const bool panning = state.range(0) != 0;
    Windows windows;
    windows.dialogs.newSector = LargeSector();
    windows.host->NeuerSektor->trigger();
    SectorWindow* sector = windows.host->ActiveSector();
    SectorMapView& map = *sector->Map;
    Windows::FinishPaint();
    map.SetHexSize(SectorHexSize);
    Windows::FinishPaint();
    PaintCounter counter;
    map.viewport()->installEventFilter(&counter);
    std::vector<double> seconds;
    int step = 0;
    for (auto _ : state) {
        const int before = counter.paints;
        QElapsedTimer timer;
        timer.start();
        const bool even = step++ % 2 == 0;
        if (!panning)
            even ? map.ZoomIn() : map.ZoomOut();
        else if (even)
            map.horizontalScrollBar()->setValue(map.horizontalScrollBar()->value() +
                                                map.viewport()->width() / 10);
        else
            map.verticalScrollBar()->setValue(map.verticalScrollBar()->value() +
                                              map.viewport()->height() / 10);
        const bool painted = counter.WaitForPaint(before);
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(seconds.back());
        if (!painted) {
            state.SkipWithError(("step " + std::to_string(step) + " was not painted, size " +
                                 std::to_string(map.HexSize()) + ", scroll " +
                                 std::to_string(map.horizontalScrollBar()->value()) + "/" +
                                 std::to_string(map.horizontalScrollBar()->maximum()))
                                    .c_str());
            break;
        }
        if (map.horizontalScrollBar()->value() >= map.horizontalScrollBar()->maximum())
            map.horizontalScrollBar()->setValue(0);
        if (map.verticalScrollBar()->value() >= map.verticalScrollBar()->maximum())
            map.verticalScrollBar()->setValue(0);
    }
    map.viewport()->removeEventFilter(&counter);
    ReportPercentiles(state, seconds);
    state.counters["view_width"] = map.viewport()->width();
    state.counters["view_height"] = map.viewport()->height();
}
BENCHMARK(BM_PanAndZoomSector)
    ->ArgName("pan")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

// A key typed into a system's note of 50,000 characters in the notes panel
// of a 32 x 40 sector's window, until the editor has painted it: the note
// goes to the hex's document, the sector follows (its summary, its map's
// marks, the panel).
void BM_TypeIntoLongSectorNote(benchmark::State& state) {
    Windows windows;
    windows.dialogs.newSector = LargeSector();
    windows.host->NeuerSektor->trigger();
    SectorWindow* sector = windows.host->ActiveSector();
    sector->SetNotesShown(true);
    const HexCoord hex = sector->Document().Hexes().begin()->first;
    SystemDocument& system = *sector->Document().SystemOf(hex);
    system.SetSystemNote(Note{LongNote(), true}, QStringLiteral("Notiz"));
    sector->Map->Select(hex);
    auto* edit = sector->findChild<QPushButton*>(QStringLiteral("SystemnotizBearbeiten"));
    auto* editor = sector->findChild<QPlainTextEdit*>(QStringLiteral("SystemnotizText"));
    if (!edit || !editor) {
        state.SkipWithError("no notes panel");
        return;
    }
    edit->click();
    const int stepsBefore = system.UndoStack().count();
    TimeKeysIntoNote(state, *editor);
    state.counters["chars"] = static_cast<double>(system.Notes().SystemNote().text.size());
    state.counters["undo_steps"] = system.UndoStack().count() - stepsBefore;
    state.counters["systems"] = static_cast<double>(sector->Document().Hexes().size());
}
BENCHMARK(BM_TypeIntoLongSectorNote)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// "Spieleransicht" switched on and off in a 32 x 40 sector's window, until
// its map is painted: the players' sector is made anew from every system.
void BM_PlayersViewOfSector(benchmark::State& state) {
    Windows windows;
    windows.dialogs.newSector = LargeSector();
    windows.host->NeuerSektor->trigger();
    SectorWindow* sector = windows.host->ActiveSector();
    // Every tenth system hidden, every other one with a note.
    int i = 0;
    for (const auto& [hex, entry] : sector->Document().Hexes()) {
        if (i % 10 == 0)
            entry.document->SetSystemHidden(true, QStringLiteral("x"));
        if (i++ % 2 == 0)
            entry.document->SetSystemNote(Note{"Notiz", false}, QStringLiteral("x"));
    }
    Windows::FinishPaint();
    PaintCounter counter;
    sector->Map->viewport()->installEventFilter(&counter);
    std::vector<double> seconds;
    for (auto _ : state) {
        const int before = counter.paints;
        QElapsedTimer timer;
        timer.start();
        windows.host->Spieleransicht->trigger();
        const bool painted = counter.WaitForPaint(before);
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.SetIterationTime(seconds.back());
        if (!painted) {
            state.SkipWithError("the map was not painted");
            break;
        }
    }
    sector->Map->viewport()->removeEventFilter(&counter);
    if (sector->PlayersView())
        windows.host->Spieleransicht->trigger();
    ReportPercentiles(state, seconds);
    state.counters["systems"] = static_cast<double>(sector->Document().Hexes().size());
}
BENCHMARK(BM_PlayersViewOfSector)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return kelvoran::bench::RunWindowBenchmarks(argc, argv);
}
