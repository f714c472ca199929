#include "dialogs.h"

namespace kelvoran {

QString DiscardQuestion() {
    return QStringLiteral("Aktuelle Daten verwerfen?");
}

QString SaveChangesQuestion(const QString& caption) {
    return QStringLiteral("Änderungen in ") + caption + QStringLiteral(" speichern?");
}

} // namespace kelvoran
