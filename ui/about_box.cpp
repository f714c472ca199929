#include "about_box.h"

#include "pictures.h"
#include "sheet_view.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <qdrawutil.h>

namespace kelvoran {

namespace {

QFont LabelFont(bool bold) {
    QFont font = GridFont();
    font.setBold(bold);
    return font;
}

QLabel* AddLabel(QWidget* parent, const QRect& bounds, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(bounds);
    label->setFont(LabelFont(true));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect outer = rect();
    qDrawShadeRect(&painter, outer, palette(), true, 1);                         // lowered
    qDrawShadeRect(&painter, outer.adjusted(1, 1, -1, -1), palette(), false, 1); // raised
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Über..."));
    setModal(false);
    setFixedSize(298, 213);
    setSizeGripEnabled(false);

    Panel1 = new BevelPanel(this);
    Panel1->setGeometry(8, 8, 281, 161);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(16, 16, 56, 56);
    ProgramIcon->setScaledContents(false);

    ProductName = AddLabel(Panel1, {88, 16, 93, 13}, QStringLiteral("Kelvoran Creator"));
    Version = AddLabel(Panel1, {88, 40, 119, 13}, QStringLiteral("Version 1.1 01-09-95"));
    Copyright =
        AddLabel(Panel1, {16, 80, 233, 13}, QStringLiteral("Copyright © 1995 Kelvoran-Spielrunde"));
    Comments = AddLabel(Panel1, {16, 104, 249, 52},
                        QStringLiteral("Planetensystemerschaffung für Kelvoran: würfelt "
                                       "Sonnen, Planeten, Monde und Raumstationen nach den "
                                       "Tabellen des Spiels."));
    Comments->setWordWrap(true);
    // The one-line labels size themselves to their text, so that a wider
    // face than the one they were laid out for cuts nothing off.
    for (QLabel* label : {ProductName, Version, Copyright})
        label->adjustSize();

    ColourLabels();

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(104, 180, 81, 25);
    Button1->setFont(LabelFont(false));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TAboutBox::Button1Click);
}

void TAboutBox::ColourLabels() {
    // Black text is the box's look on a light window; on a dark one (a dark
    // desktop theme) black would be unreadable, and the palette's own text
    // colour is taken instead.
    const QColor text = palette().color(QPalette::Window).lightnessF() >= 0.5
                            ? QColor(Qt::black)
                            : palette().color(QPalette::WindowText);
    for (QLabel* label : {ProductName, Version, Copyright, Comments}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, text);
        label->setPalette(colours);
    }
}

void TAboutBox::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The desktop's theme may change while the program runs.
    if (event->type() == QEvent::PaletteChange)
        ColourLabels();
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Drawn for the screen it is on, so it stays crisp at any scaling.
    ProgramIcon->setPixmap(AboutPicture(56, devicePixelRatioF()));
}

void TAboutBox::ShowBox() {
    if (!isVisible()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}

void TAboutBox::Button1Click() {
    hide();
}

} // namespace kelvoran
