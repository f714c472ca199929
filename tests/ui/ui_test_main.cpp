#include "ui/application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <utility>

namespace {

// Each test starts with settings of its own, in a folder that goes with the
// run: no test sees the user's settings (recent files, folders, the view) or
// what an earlier test left.
class FreshSettings final : public ::testing::EmptyTestEventListener {
public:
    explicit FreshSettings(QString root) : root_(std::move(root)) {}

    void OnTestStart(const ::testing::TestInfo&) override {
        const QString folder = root_ + QStringLiteral("/test-") + QString::number(++tests_);
        QDir().mkpath(folder);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    }

private:
    QString root_;
    int tests_ = 0;
};

} // namespace

// The windows need a QApplication, set up as the program sets it up.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time, without a display) needs no windows.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QStandardPaths::setTestModeEnabled(true);
    const QTemporaryDir settings;
    if (!settings.isValid())
        return 1;
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings(settings.path()));
    // A test that runs the program in this process makes it listen for later
    // starts; tests beside it in other processes must not find it.
    qputenv("KELVORAN_INSTANCE",
            "ui-tests-" + QByteArray::number(QCoreApplication::applicationPid()));
    kelvoran::UseGermanSystemLocale();
    QApplication application(argc, argv);
    kelvoran::SetUpApplication(application);
    return RUN_ALL_TESTS();
}
