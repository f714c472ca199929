#pragma once

// What the window benchmarks share: a main window at 1920 x 1080 whose
// dialogs answer without a person, a counter of paints, so that a
// measurement knows its paint happened, and the percentiles of the times.

#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/mdi_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvoran::bench {

// Discards without asking and answers every file dialog with the path it
// was given (none: cancelled). The pages go to `showPages`, which paints
// them as the preview or the printer would; unset, nothing is shown.
class BenchDialogs final : public Dialogs {
public:
    Answer ShowMessage(MessageKind, const QString&, MessageButtons) override { return Answer::Ok; }
    std::optional<QString> AskOpenPath() override { return openPath; }
    std::optional<QString> AskSavePath(const QString&) override { return savePath; }
    std::optional<QString> AskMapSavePath(const QString&) override { return std::nullopt; }
    std::optional<QString> AskExportPath(const QString&) override { return exportPath; }
    void ShowPages(bool print, const std::function<void(QPrinter&)>& paint) override {
        if (showPages)
            showPages(print, paint);
    }
    std::optional<std::uint64_t> AskSeed(std::optional<std::uint64_t>) override { return seed; }
    std::optional<NewSectorChoice> AskNewSector(const QString&) override { return newSector; }
    std::optional<QString> AskSectorSavePath(const QString&) override { return savePath; }
    std::optional<QString> AskText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<int> AskChoice(const QString&, const QString&, const QStringList&) override {
        return std::nullopt;
    }
    std::optional<QString> AskFolder(const QString&) override { return folder; }
    std::optional<QString> AskSavePathOfTypes(const QString&, const QString&,
                                              const std::vector<SaveType>&) override {
        return exportPath;
    }
    std::optional<int> AskScale(int suggested, int) override { return suggested; }
    // Never cancelled.
    std::unique_ptr<Progress> StartProgress(const QString&, int, QWidget*) override {
        struct Steady final : Progress {
            bool Advance(int) override { return true; }
        };
        return std::make_unique<Steady>();
    }

    std::optional<QString> openPath;
    std::optional<QString> savePath;
    std::optional<QString> exportPath;
    std::optional<std::uint64_t> seed;
    std::optional<NewSectorChoice> newSector;
    std::optional<QString> folder;
    std::function<void(bool, const std::function<void(QPrinter&)>&)> showPages;
};

// Counts the paints of a widget, so a measurement knows its paint happened.
class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    // Handles events, waiting for them, until the widget has painted again:
    // Qt paints a little after the change asked for it, as the user sees it.
    bool WaitForPaint(int before) const {
        QElapsedTimer waited;
        waited.start();
        while (paints == before && waited.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        // Whatever else the change posted is done too.
        QApplication::processEvents();
        return paints != before;
    }
    int paints = 0;
};

struct Windows {
    BenchDialogs dialogs;
    std::unique_ptr<TMDIHost> host;

    Windows() {
        host = std::make_unique<TMDIHost>(dialogs);
        host->resize(1920, 1080);
        host->show();
        QApplication::processEvents();
    }
    // Everything the last command asked for is painted.
    static void FinishPaint() { QApplication::processEvents(); }
};

inline double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

inline void ReportPercentiles(benchmark::State& state, const std::vector<double>& seconds) {
    if (seconds.empty())
        return;
    state.counters["p50_ms"] = Percentile(seconds, 0.50) * 1e3;
    state.counters["p95_ms"] = Percentile(seconds, 0.95) * 1e3;
    state.counters["p99_ms"] = Percentile(seconds, 0.99) * 1e3;
    state.counters["max_ms"] = *std::max_element(seconds.begin(), seconds.end()) * 1e3;
}

// The main of a window benchmark: runs the benchmarks the command line
// names in the program's German, with settings of its own, gone with the
// run: a benchmark opens and saves files (the recent files list) and must
// not change, nor depend on, the user's view settings, the map shown
// included (shown, as in a new window).
inline int RunWindowBenchmarks(int argc, char** argv) {
    UseGermanSystemLocale();
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QApplication application(argc, argv);
    SetUpApplication(application);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kelvoran::bench
