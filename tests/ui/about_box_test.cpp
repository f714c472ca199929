// The about box and the program start.
#include "ui_fixture.h"

#include "ui/about_box.h"
#include "ui/application.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace kelvoran {
namespace {

class AboutBoxTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host->SetAboutBox(&box);
    }
    TAboutBox box;
};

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
    host->About->trigger();
    EXPECT_EQ(VisibleAboutBoxes(), 1);

    // The main window goes on working while it is open.
    host->New->trigger();
    EXPECT_EQ(host->TableCount(), 1);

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

TEST(ProgramStart, ShowsTheMainWindowMaximizedAndEndsWithZero) {
    bool looked = false;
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
    EXPECT_TRUE(looked);
}

} // namespace
} // namespace kelvoran
