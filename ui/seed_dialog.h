#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvoran {

// A seed as the user writes it: decimal digits only, 0 to
// 18446744073709551615, blanks around it allowed; nothing otherwise.
std::optional<std::uint64_t> ParseSeed(const QString& text);

// "Erstellen mit Startwert...": asks for the seed of the dice. OK is
// enabled only while the text is a seed, so the answer is always one.
class SeedDialog final : public QDialog {
    Q_OBJECT
public:
    // Shows `suggested`, the seed of the system shown, when there is one.
    explicit SeedDialog(std::optional<std::uint64_t> suggested, QWidget* parent = nullptr);

    QLabel* Prompt;
    QLineEdit* SeedEdit;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    std::optional<std::uint64_t> Seed() const;
};

} // namespace kelvoran
