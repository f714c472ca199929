#pragma once

#include "ui/dialogs.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvoran {

// Answers the windows' dialogs from a script and records every question, so
// a test fails when a window asks what it should not or asks too little.
class ScriptedDialogs final : public Dialogs {
public:
    struct Message {
        MessageKind kind;
        QString text;
        MessageButtons buttons;
    };

    std::deque<Answer> answers;
    // Nothing in an entry stands for a cancelled dialog.
    std::deque<std::optional<QString>> openPaths;
    std::deque<std::optional<QString>> savePaths;
    std::deque<std::optional<QString>> exportPaths;
    QStringList exportNames;
    std::deque<std::optional<QString>> mapPaths;
    std::deque<std::optional<std::uint64_t>> seeds;

    std::vector<Message> messages;
    int openDialogs = 0;
    int saveDialogs = 0;
    // The names the map's save dialogs offered.
    QStringList mapNames;
    // What each save dialog offered.
    QStringList suggestedSavePaths;
    // What each seed dialog offered.
    std::vector<std::optional<std::uint64_t>> suggestedSeeds;
    // Looks at the windows while a message is shown.
    std::function<void(const Message&)> onMessage;

    Answer ShowMessage(MessageKind kind, const QString& text, MessageButtons buttons) override {
        messages.push_back({kind, text, buttons});
        if (onMessage)
            onMessage(messages.back());
        if (answers.empty()) {
            ADD_FAILURE() << "unscripted message: " << text.toStdString();
            return Answer::Cancel;
        }
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::optional<QString> AskOpenPath() override { return Next(openPaths, openDialogs, "open"); }
    std::optional<QString> AskSavePath(const QString& suggested) override {
        suggestedSavePaths.append(suggested);
        return Next(savePaths, saveDialogs, "save");
    }
    // Paints onto a PDF printer, as a real printer would be painted.
    void ShowPages(bool print, const std::function<void(QPrinter&)>& paint) override {
        (print ? printDialogs : previews)++;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printedTo);
        printer.setPageOrientation(QPageLayout::Landscape);
        paint(printer);
    }
    int previews = 0;
    int printDialogs = 0;
    QString printedTo = QStringLiteral("/dev/null");

    std::optional<QString> AskExportPath(const QString& name) override {
        exportNames.append(name);
        int count = 0;
        return Next(exportPaths, count, "export");
    }
    // "Für Spieler" in the export dialog, one answer per dialog; left as the
    // dialog offered it where the script says nothing.
    std::deque<bool> exportForPlayers;
    // What "Für Spieler" was at first in each export dialog.
    std::vector<bool> offeredForPlayers;
    // How each export dialog, typed or not, started, in the dialogs' order.
    std::vector<bool> presetForPlayers;
    std::optional<ExportChoice> AskExport(const QString& name, bool offered = false) override {
        offeredForPlayers.push_back(offered);
        presetForPlayers.push_back(offered);
        std::optional<QString> path = AskExportPath(name);
        bool forPlayers = offered;
        if (!exportForPlayers.empty()) {
            forPlayers = exportForPlayers.front();
            exportForPlayers.pop_front();
        }
        if (!path)
            return std::nullopt;
        return ExportChoice{*path, forPlayers};
    }
    // "Für Spieler" in the print preview or print dialog; as it started
    // where the script says nothing.
    std::optional<bool> pagesForPlayers;
    void ShowPagesFor(bool print, const std::function<void(QPrinter&, bool forPlayers)>& paint,
                      bool forPlayers = false) override {
        presetForPlayers.push_back(forPlayers);
        const bool chosen = pagesForPlayers.value_or(forPlayers);
        ShowPages(print, [&](QPrinter& printer) { paint(printer, chosen); });
    }
    std::optional<QString> AskMapSavePath(const QString& name) override {
        mapNames.append(name);
        int count = 0;
        return Next(mapPaths, count, "map save");
    }

    std::optional<std::uint64_t> AskSeed(std::optional<std::uint64_t> suggested) override {
        suggestedSeeds.push_back(suggested);
        if (seeds.empty()) {
            ADD_FAILURE() << "unscripted seed dialog";
            return std::nullopt;
        }
        const std::optional<std::uint64_t> seed = seeds.front();
        seeds.pop_front();
        return seed;
    }

    std::deque<std::optional<NewSectorChoice>> newSectors;
    std::deque<std::optional<QString>> sectorSavePaths;
    std::deque<std::optional<QString>> texts;
    std::deque<std::optional<int>> choices;
    // The names the new sector dialogs offered, the texts each text dialog
    // offered, and the items of each choice.
    QStringList suggestedSectorNames;
    QStringList suggestedSectorSavePaths;
    QStringList offeredTexts;
    std::vector<QStringList> offeredChoices;

    std::optional<NewSectorChoice> AskNewSector(const QString& name) override {
        suggestedSectorNames.append(name);
        return NextOf(newSectors, "new sector");
    }
    std::optional<QString> AskSectorSavePath(const QString& suggested) override {
        suggestedSectorSavePaths.append(suggested);
        return NextOf(sectorSavePaths, "sector save");
    }
    std::optional<QString> AskText(const QString&, const QString&, const QString& text) override {
        offeredTexts.append(text);
        return NextOf(texts, "text");
    }
    std::optional<int> AskChoice(const QString&, const QString&,
                                 const QStringList& items) override {
        offeredChoices.push_back(items);
        return NextOf(choices, "choice");
    }

    std::deque<std::optional<QString>> folders;
    QStringList folderTitles;
    std::optional<QString> AskFolder(const QString& title) override {
        folderTitles.append(title);
        int count = 0;
        return Next(folders, count, "folder");
    }

    // The typed save dialogs: what each offered, and the answers.
    struct TypedSave {
        QString title;
        QString name;
        std::vector<SaveType> types;
    };
    std::vector<TypedSave> typedSaves;
    std::deque<std::optional<QString>> typedSavePaths;
    std::optional<QString> AskSavePathOfTypes(const QString& title, const QString& name,
                                              const std::vector<SaveType>& types) override {
        typedSaves.push_back({title, name, types});
        int count = 0;
        return Next(typedSavePaths, count, "typed save");
    }
    // "Für Spieler" in a typed export dialog, as exportForPlayers.
    std::deque<bool> typedExportForPlayers;
    std::vector<bool> typedOfferedForPlayers;
    std::optional<ExportChoice> AskExportOfTypes(const QString& title, const QString& name,
                                                 const std::vector<SaveType>& types,
                                                 bool offered = false) override {
        typedOfferedForPlayers.push_back(offered);
        presetForPlayers.push_back(offered);
        std::optional<QString> path = AskSavePathOfTypes(title, name, types);
        bool forPlayers = offered;
        if (!typedExportForPlayers.empty()) {
            forPlayers = typedExportForPlayers.front();
            typedExportForPlayers.pop_front();
        }
        if (!path)
            return std::nullopt;
        return ExportChoice{*path, forPlayers};
    }

    std::deque<std::optional<int>> scales;
    // What each scale dialog offered: the suggested scale and the largest.
    std::vector<std::pair<int, int>> offeredScales;
    std::optional<int> AskScale(int suggested, int largest) override {
        offeredScales.emplace_back(suggested, largest);
        if (scales.empty()) {
            ADD_FAILURE() << "unscripted scale dialog";
            return std::nullopt;
        }
        const std::optional<int> scale = scales.front();
        scales.pop_front();
        return scale;
    }

    // Each progress shown: its label, its steps and every step reported.
    struct ProgressShown {
        QString label;
        int steps = 0;
        std::vector<int> reported;
    };
    std::vector<ProgressShown> progresses;
    // The user cancels once this many steps are done; never without it.
    std::optional<int> cancelAtStep;
    std::unique_ptr<Progress> StartProgress(const QString& label, int steps, QWidget*) override {
        progresses.push_back({label, steps, {}});
        return std::make_unique<ScriptedProgress>(*this, progresses.size() - 1);
    }

    bool AllUsed() const {
        return answers.empty() && openPaths.empty() && savePaths.empty() && mapPaths.empty() &&
               seeds.empty() && newSectors.empty() && sectorSavePaths.empty() && texts.empty() &&
               choices.empty() && folders.empty() && typedSavePaths.empty() && scales.empty();
    }

    QStringList Texts() const {
        QStringList texts;
        for (const Message& message : messages)
            texts.append(message.text);
        return texts;
    }

private:
    template <typename T>
    static std::optional<T> NextOf(std::deque<std::optional<T>>& script, const char* which) {
        if (script.empty()) {
            ADD_FAILURE() << "unscripted " << which << " dialog";
            return std::nullopt;
        }
        const std::optional<T> next = script.front();
        script.pop_front();
        return next;
    }

    class ScriptedProgress final : public Progress {
    public:
        ScriptedProgress(ScriptedDialogs& owner, std::size_t index)
            : owner_(owner), index_(index) {}
        bool Advance(int done) override {
            owner_.progresses[index_].reported.push_back(done);
            cancelled_ = cancelled_ || (owner_.cancelAtStep && done >= *owner_.cancelAtStep);
            return !cancelled_;
        }

    private:
        ScriptedDialogs& owner_;
        std::size_t index_;
        bool cancelled_ = false;
    };

    static std::optional<QString> Next(std::deque<std::optional<QString>>& script, int& count,
                                       const char* which) {
        ++count;
        if (script.empty()) {
            ADD_FAILURE() << "unscripted " << which << " dialog";
            return std::nullopt;
        }
        const bool chosen = script.front().has_value();
        const QString path = chosen ? *script.front() : QString();
        script.pop_front();
        if (!chosen)
            return std::nullopt;
        return path;
    }
};

} // namespace kelvoran
