// The about box and the program start.
#include "ui_fixture.h"

#include "ui/about_box.h"
#include "ui/application.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <ostream>

namespace kelvoran {
namespace {

// Gives each test a host with its own about box. The base SetUp has to run first, because host is
// used right after it.
class AboutBoxTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host->SetAboutBox(&box);
    }
    TAboutBox box;
};

// Looks through the top-level widgets of the whole application, so a second box opened by the host
// would be counted as well as the fixture's own. Hidden boxes don't count.
int VisibleAboutBoxes() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<TAboutBox*>(widget) && widget->isVisible())
            ++count;
    return count;
}

TEST_F(AboutBoxTest, ShowsWithoutWaitingAndOnceOnly) {
    EXPECT_FALSE(box.isVisible());
    host->About->trigger();
    EXPECT_TRUE(box.isVisible());
    EXPECT_FALSE(box.isModal());
    // Triggering again while the box is open must not open another. box.isVisible() would be true
    // either way, so the visible boxes are counted.
    host->About->trigger();
    EXPECT_EQ(VisibleAboutBoxes(), 1);

    // The main window goes on working while it is open.
    host->New->trigger();
    EXPECT_EQ(host->TableCount(), 1);

    // The box is a member of the fixture, so closing may only hide it: the same object is shown
    // again after the button and then closed as a window.
    box.Button1->click();
    EXPECT_FALSE(box.isVisible());
    host->About->trigger();
    EXPECT_TRUE(box.isVisible());
    box.close();
    EXPECT_FALSE(box.isVisible());
}

TEST_F(AboutBoxTest, HasItsTextsAndLayout) {
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Über..."));
    EXPECT_EQ(box.size(), QSize(298, 213));
    // Equal minimum and maximum sizes are what keeps a Qt window from being resized.
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "fixed size";
    EXPECT_EQ(box.ProductName->text(), QStringLiteral("Kelvoran Creator"));
    EXPECT_EQ(box.Version->text(), QStringLiteral("Version 1.1 01-09-95"));
    EXPECT_TRUE(box.Copyright->text().contains(QStringLiteral("1995")));
    EXPECT_TRUE(box.Comments->text().startsWith(QStringLiteral("Planetensystemerschaffung für "
                                                               "Kelvoran")));
    EXPECT_TRUE(box.Comments->wordWrap());
    EXPECT_EQ(box.Panel1->geometry(), QRect(8, 8, 281, 161));
    EXPECT_EQ(box.ProgramIcon->geometry(), QRect(16, 16, 56, 56));
    EXPECT_EQ(box.Button1->geometry(), QRect(104, 180, 81, 25));
    EXPECT_EQ(box.Button1->text(), QStringLiteral("OK"));
    host->About->trigger();
    EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
}

// The labels' text against the box's window, for a palette the desktop gives.
struct PaletteCase {
    // Also the suffix of the generated test name, so it must be unique and made of letters and
    // digits.
    const char* name;
    QColor window;
    QColor text;
    QColor expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const PaletteCase& c, std::ostream* out) {
    *out << c.name;
}

class AboutBoxColours : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(AboutBoxColours, LabelsStayReadable) {
    const PaletteCase& c = GetParam();
    TAboutBox box;
    QPalette palette = box.palette();
    palette.setColor(QPalette::Window, c.window);
    palette.setColor(QPalette::WindowText, c.text);
    // The palette is set after the box is built, so the labels have to follow a later change and
    // not just the colours they started with.
    box.setPalette(palette);
    for (const QLabel* label : {box.ProductName, box.Version, box.Copyright, box.Comments}) {
        const QColor shown = label->palette().color(QPalette::WindowText);
        EXPECT_EQ(shown, c.expected) << c.name << ": " << label->text().toStdString();
        // Lightness runs from 0 to 1. In the dark case the window is 53/255, about 0.21, and the
        // text 238/255, about 0.93, a gap of 0.73. Black text there would give only 0.21 and fail.
        EXPECT_GT(std::abs(shown.lightnessF() - c.window.lightnessF()), 0.4) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, AboutBoxColours,
    ::testing::Values(
        // The light standard look: black, as the box always had it, also where
        // the palette's own text is a dark grey.
        PaletteCase{"light", QColor(0xef, 0xef, 0xef), QColor(0x30, 0x30, 0x30), Qt::black},
        PaletteCase{"white", Qt::white, Qt::black, Qt::black},
        // A dark theme: its own light text, never black on dark grey.
        PaletteCase{"dark", QColor(0x35, 0x35, 0x35), QColor(0xee, 0xee, 0xee),
                    QColor(0xee, 0xee, 0xee)},
        PaletteCase{"black", Qt::black, Qt::white, Qt::white}),
    [](const ::testing::TestParamInfo<PaletteCase>& info) { return info.param.name; });

TEST(ProgramStart, ShowsTheMainWindowMaximizedAndEndsWithZero) {
    bool looked = false;
    // Queued before the program starts, this runs only once RunProgram processes events, when the
    // windows exist. They are looked up among the top-level widgets because RunProgram hands out
    // no pointers.
    QTimer::singleShot(0, [&looked] {
        looked = true;
        TMDIHost* host = nullptr;
        TAboutBox* box = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* h = qobject_cast<TMDIHost*>(widget))
                host = h;
            if (auto* b = qobject_cast<TAboutBox*>(widget))
                box = b;
        }
        ASSERT_NE(host, nullptr);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(host->windowTitle(), QStringLiteral("Kelvoran Creator"));
        EXPECT_TRUE(host->isMaximized());
        EXPECT_FALSE(host->windowIcon().isNull());
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Kelvoran Creator"));
        // An open about box does not keep the program running.
        host->About->trigger();
        host->Quit->trigger();
    });
    EXPECT_EQ(RunProgram(*qApp), 0);
    // Without this the test would pass even if the checks in the timer had never run.
    EXPECT_TRUE(looked);
}

} // namespace
} // namespace kelvoran
