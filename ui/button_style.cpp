#include "button_style.h"

#include <QApplication>
#include <QDialogButtonBox>

namespace kelvoran {

int NoButtonPicturesStyle::styleHint(StyleHint hint, const QStyleOption* option,
                                     const QWidget* widget, QStyleHintReturn* returnData) const {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
        return 0;
    // Buttons in the order the program names them: "&Ja", "&Nein",
    // "&Abbruch", whatever the desktop's convention.
    if (hint == SH_DialogButtonLayout)
        return QDialogButtonBox::WinLayout;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void SwitchOffButtonPictures() {
    if (qobject_cast<NoButtonPicturesStyle*>(QApplication::style()))
        return;
    // The application takes ownership of the style.
    QApplication::setStyle(new NoButtonPicturesStyle);
}

} // namespace kelvoran
