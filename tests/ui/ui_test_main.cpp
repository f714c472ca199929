#include "ui/application.h"

#include <gtest/gtest.h>

#include <QApplication>

// The windows need a QApplication, set up as the program sets it up.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time, without a display) needs no windows.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    kelvoran::UseGermanSystemLocale();
    QApplication application(argc, argv);
    kelvoran::SetUpApplication(application);
    return RUN_ALL_TESTS();
}
