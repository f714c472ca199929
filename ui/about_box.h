#pragma once

#include <QDialog>
#include <QFrame>

class QLabel;
class QPushButton;

namespace kelvoran {

// A panel with a raised inner bevel inside a lowered outer one.
class BevelPanel final : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The about box: shown without waiting, hidden again by OK or its close box,
// never destroyed before the program ends.
class TAboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    BevelPanel* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QPushButton* Button1;

    // Makes the box visible, centred on the screen when it was hidden, and
    // brings it to the front. Returns at once.
    void ShowBox();
    void Button1Click();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The labels' text colour for the box's palette.
    void ColourLabels();
};

} // namespace kelvoran
