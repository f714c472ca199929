/*
 * Asks for a new sector's name, size, density and seed, and hands them out as one value. The
 * preset box and the two size fields are kept in step in both directions, and the numbers in the
 * fields are what counts. Choice() reads and checks the widgets afresh on each call. OK is enabled
 * by that same check, so it can be pressed only while Choice() has a value.
 */
#include "new_sector_dialog.h"

#include "seed_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

namespace kelvoran {

namespace {

struct SizePreset {
    const char16_t* text;
    int width;
    int height;
};

// The position here is also the entry's index in SizeBox, with "Eigene Größe" after the last. A
// size outside the spin boxes' ranges would be clamped by them and then no longer match its
// preset.
constexpr std::array<SizePreset, 3> SizePresets = {{
    {u"Subsektor 8 \u00d7 10", 8, 10},
    {u"Quadrant 16 \u00d7 20", 16, 20},
    {u"Sektor 32 \u00d7 40", 32, 40},
}};

} // namespace

NewSectorDialog::NewSectorDialog(const QString& name, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Neuer Sektor"));
    NameEdit = new QLineEdit(name, this);
    NameEdit->selectAll();
    SizeBox = new QComboBox(this);
    for (const SizePreset& preset : SizePresets)
        SizeBox->addItem(QString::fromUtf16(preset.text));
    SizeBox->addItem(QStringLiteral("Eigene Gr\u00f6\u00dfe"));
    WidthBox = new QSpinBox(this);
    WidthBox->setRange(SectorMinWidth, SectorMaxWidth);
    WidthBox->setValue(SectorDefaultWidth);
    WidthBox->setSuffix(QStringLiteral(" Spalten"));
    HeightBox = new QSpinBox(this);
    HeightBox->setRange(SectorMinHeight, SectorMaxHeight);
    HeightBox->setValue(SectorDefaultHeight);
    HeightBox->setSuffix(QStringLiteral(" Zeilen"));
    DensityBox = new QSpinBox(this);
    DensityBox->setRange(0, 100);
    DensityBox->setValue(SectorDefaultDensity);
    DensityBox->setSuffix(QStringLiteral(" %"));
    SeedEdit = new QLineEdit(this);
    SeedEdit->setPlaceholderText(QStringLiteral("leer: von der Uhr"));
    // Limits the field to digits and their number, not their value; whether they make a seed is up
    // to ParseSeed.
    SeedEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,20}")), SeedEdit));

    // A preset sets the free values; changing them chooses "Eigene Größe".
    const auto customIndex = static_cast<int>(SizePresets.size());
    // activated comes only from the user's choice, not from setCurrentIndex, so follow can set the
    // box without starting this again.
    connect(SizeBox, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(SizePresets.size()))
            return;
        const SizePreset& preset = SizePresets[static_cast<std::size_t>(index)];
        // Each setValue that changes a number runs follow. From 8 × 10 to the quadrant, 16 × 10
        // matches nothing and selects "Eigene Größe" for a moment, then 16 × 20 selects index 1.
        WidthBox->setValue(preset.width);
        HeightBox->setValue(preset.height);
    });
    // Takes customIndex by value, since the connections outlive the constructor.
    const auto follow = [this, customIndex] {
        int matching = customIndex;
        for (int i = 0; i < customIndex; ++i)
            if (SizePresets[static_cast<std::size_t>(i)].width == WidthBox->value() &&
                SizePresets[static_cast<std::size_t>(i)].height == HeightBox->value())
                matching = i;
        SizeBox->setCurrentIndex(matching);
    };
    connect(WidthBox, &QSpinBox::valueChanged, this, follow);
    connect(HeightBox, &QSpinBox::valueChanged, this, follow);

    auto* size = new QHBoxLayout;
    size->addWidget(SizeBox, 1);
    size->addWidget(WidthBox);
    size->addWidget(new QLabel(QStringLiteral("\u00d7"), this));
    size->addWidget(HeightBox);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Name:"), NameEdit);
    // A row of several fields takes no buddy of its own: the label's letter
    // goes to the presets.
    auto* sizeLabel = new QLabel(QStringLiteral("&Gr\u00f6\u00dfe:"), this);
    sizeLabel->setBuddy(SizeBox);
    form->addRow(sizeLabel, size);
    form->addRow(QStringLiteral("&Dichte:"), DensityBox);
    form->addRow(QStringLiteral("&Startwert:"), SeedEdit);

    auto* buttons = new QDialogButtonBox(this);
    OkButton = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    CancelButton = buttons->addButton(QStringLiteral("&Abbruch"), QDialogButtonBox::RejectRole);
    OkButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto update = [this] { OkButton->setEnabled(Choice().has_value()); };
    connect(NameEdit, &QLineEdit::textChanged, this, update);
    connect(SeedEdit, &QLineEdit::textChanged, this, update);
    // No textChanged comes for the name passed in, so the first state of OK is set here; an empty
    // name starts with it disabled.
    update();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Empty when the name is blank or ParseSeed rejects the digits. A blank seed is valid and leaves
// choice.seed as it was created. Width, height and density need no check, as their boxes keep them
// in range.
std::optional<NewSectorChoice> NewSectorDialog::Choice() const {
    NewSectorChoice choice;
    choice.name = NameEdit->text().trimmed();
    if (choice.name.isEmpty())
        return std::nullopt;
    choice.width = WidthBox->value();
    choice.height = HeightBox->value();
    choice.density = DensityBox->value();
    if (!SeedEdit->text().trimmed().isEmpty()) {
        choice.seed = ParseSeed(SeedEdit->text());
        if (!choice.seed)
            return std::nullopt;
    }
    return choice;
}

} // namespace kelvoran
