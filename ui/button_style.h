#pragma once

#include <QProxyStyle>

namespace kelvoran {

// The application's style with two changes: dialog buttons carry no pictures
// (on X11 Qt puts icons on message box and file dialog buttons; the program's
// dialogs show plain text buttons), and they stand in one order everywhere,
// the affirmative first.
class NoButtonPicturesStyle final : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// Installs NoButtonPicturesStyle on the application once; later calls do
// nothing. Must run before the first dialog is created.
void SwitchOffButtonPictures();

} // namespace kelvoran
