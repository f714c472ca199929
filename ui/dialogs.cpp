/*
 * Runs the loop that asks for a target file until its path is accepted or a dialog is cancelled,
 * builds the German question texts, and turns an exception in flight into an error message. The
 * question functions only return strings; asking them and acting on the answer is left to the
 * caller.
 */
#include "dialogs.h"

#include "storage/system_file.h"

#include <exception>
#include <new>
#include <utility>

namespace kelvoran {

std::optional<ExportChoice>
AskFileToWrite(const QString& name,
               const std::function<std::optional<ExportChoice>(const ExportChoice& offered)>& ask,
               const std::function<bool(const QString& path)>& mayReplace, bool forPlayers) {
    ExportChoice offered{name, forPlayers};
    for (;;) {
        std::optional<ExportChoice> choice = ask(offered);
        if (!choice || mayReplace(choice->path))
            return choice;
        // The refused choice, path and check box together, becomes the next offer, so the user
        // corrects it instead of starting again from `name`.
        offered = std::move(*choice);
    }
}

QString DiscardQuestion() {
    return QStringLiteral("Aktuelle Daten verwerfen?");
}

QString OverwriteInPlaceQuestion() {
    return QStringLiteral("Der Ordner erlaubt kein sicheres Speichern. Die Datei direkt "
                          "\u00fcberschreiben?");
}

QString ReplaceFileQuestion(const QString& name) {
    return QStringLiteral("Die Datei ") + name + QStringLiteral(" existiert bereits. Ersetzen?");
}

QString SaveChangesQuestion(const QString& caption) {
    return QStringLiteral("Änderungen in ") + caption + QStringLiteral(" speichern?");
}

void ShowCurrentFailure(Dialogs& dialogs) {
    try {
        // Throws the handled exception again so that the clauses below can sort it by type. The
        // first match wins, so std::bad_alloc has to stand before its base std::exception.
        throw;
    } catch (const FileError& error) {
        ShowError(dialogs, error.Message());
    } catch (const std::bad_alloc&) {
        // The command is over and what it built is gone again: the program,
        // and every other window, goes on.
        ShowError(dialogs, QString::fromLatin1(OutOfMemoryText));
    } catch (const std::exception& error) {
        ShowError(dialogs,
                  QStringLiteral("Unerwarteter Fehler: ") + QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowError(dialogs, QStringLiteral("Unerwarteter Fehler."));
    }
}

} // namespace kelvoran
