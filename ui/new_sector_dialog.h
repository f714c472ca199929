#pragma once

#include "dialogs.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kelvoran {

// "Neuer Sektor...": the name, the size (a preset or free values), the
// density in percent and the seed, empty for one from the clock. OK is
// enabled while the name is not empty and the seed is empty or a seed.
class NewSectorDialog final : public QDialog {
    Q_OBJECT
public:
    explicit NewSectorDialog(const QString& name, QWidget* parent = nullptr);

    QLineEdit* NameEdit;
    QComboBox* SizeBox; // the presets, then "Eigene Größe"
    QSpinBox* WidthBox;
    QSpinBox* HeightBox;
    QSpinBox* DensityBox;
    QLineEdit* SeedEdit;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    // What the fields hold now; nothing while OK is disabled.
    std::optional<NewSectorChoice> Choice() const;
};

} // namespace kelvoran
