/*
 * Turns typed text into a 64-bit seed and keeps the dialog's OK button in step with whether that
 * works. The constructor builds the widgets and runs one check on each text change; the check goes
 * through Seed, which hands the field's text to ParseSeed, so the enabled button and the value
 * read afterwards follow the same rule.
 */
#include "seed_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <charconv>

namespace kelvoran {

std::optional<std::uint64_t> ParseSeed(const QString& text) {
    const QByteArray digits = text.trimmed().toLatin1();
    if (digits.isEmpty())
        return std::nullopt;
    // Signs and inner blanks are refused here as well, while leading zeros pass: 007 gives 7.
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    std::uint64_t seed = 0;
    const char* const end = digits.constData() + digits.size();
    // The largest seed has 20 digits, so the length alone decides nothing: 18446744073709551615 is
    // read, 18446744073709551616 comes back with an error code.
    const auto result = std::from_chars(digits.constData(), end, seed);
    if (result.ec != std::errc{} || result.ptr != end)
        return std::nullopt; // beyond 64 bits
    return seed;
}

std::optional<std::uint64_t> SeedDialog::Seed() const {
    return ParseSeed(SeedEdit->text());
}

SeedDialog::SeedDialog(std::optional<std::uint64_t> suggested, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Erstellen mit Startwert"));
    Prompt = new QLabel(QStringLiteral("&Startwert (0 bis 18446744073709551615):"), this);
    SeedEdit = new QLineEdit(this);
    Prompt->setBuddy(SeedEdit);
    // Up to 20 digits may be typed; whether they fit in 64 bits decides OK.
    SeedEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,20}")), SeedEdit));
    if (suggested)
        SeedEdit->setText(QString::number(*suggested));
    SeedEdit->selectAll();
    SeedEdit->setMinimumWidth(SeedEdit->fontMetrics().horizontalAdvance(QString(24, u'0')));

    auto* buttons = new QDialogButtonBox(this);
    OkButton = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    CancelButton = buttons->addButton(QStringLiteral("&Abbruch"), QDialogButtonBox::RejectRole);
    OkButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto update = [this] { OkButton->setEnabled(Seed().has_value()); };
    connect(SeedEdit, &QLineEdit::textChanged, this, update);
    // Sets the button for the opening text, as setText above ran before the connection: an empty
    // field starts with OK disabled.
    update();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Prompt);
    layout->addWidget(SeedEdit);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace kelvoran
