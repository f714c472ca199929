// What a command that fails shows: whatever it throws ends in one German
// message box, and the program goes on.
#include "scripted_dialogs.h"

#include "storage/system_file.h"
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>

namespace kelvoran {
namespace {

struct FailureCase {
    const char* name;
    std::function<void()> command;
    QString shown;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class CurrentFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CurrentFailure, IsShownInGerman) {
    ScriptedDialogs dialogs;
    dialogs.answers = {Answer::Ok};
    try {
        GetParam().command();
        FAIL() << "the command did not fail";
    } catch (...) {
        ShowCurrentFailure(dialogs);
    }
    ASSERT_EQ(dialogs.messages.size(), 1U);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages[0].text, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentFailure,
    ::testing::Values(
        FailureCase{"FileError",
                    [] { throw FileError(QStringLiteral("Die Datei A konnte nicht ...")); },
                    QStringLiteral("Die Datei A konnte nicht ...")},
        // A command that ran out of memory says so, not "std::bad_alloc".
        FailureCase{"OutOfMemory", [] { throw std::bad_alloc(); },
                    QStringLiteral("Nicht genug Arbeitsspeicher.")},
        FailureCase{"Other", [] { throw std::runtime_error("kaputt"); },
                    QStringLiteral("Unerwarteter Fehler: kaputt")}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

} // namespace
} // namespace kelvoran
