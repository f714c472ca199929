// Systems rolled in a window, saved, opened again and saved again give the
// bytes of the golden streams: the windows change nothing on the way.
#include "ui_fixture.h"

#include "tests/support/golden.h"

#include <cstdint>

namespace kelvoran {
namespace {

struct GoldenSeed {
    std::uint64_t seed;
    const char* file; // the golden stream that holds its system
    int index;        // its place there, from 0
};

std::ostream& operator<<(std::ostream& out, const GoldenSeed& golden) {
    return out << golden.seed;
}

class WindowGolden : public HostTest, public ::testing::WithParamInterface<GoldenSeed> {};

TEST_P(WindowGolden, RollSaveOpenSaveKeepsTheRollersBytes) {
    const GoldenSeed& golden = GetParam();
    const QList<QByteArray> systems = golden::SystemsOf(golden::Read(golden.file));
    ASSERT_GT(systems.size(), golden.index);
    const QByteArray expected = systems[golden.index];

    TTable* rolled = NewWindow();
    ASSERT_NE(rolled, nullptr);
    ASSERT_TRUE(rolled->GenerateSystem(golden.seed));
    const QString first = PathOf(QStringLiteral("ERST.KVX"));
    dialogs.savePaths = {first};
    host->Speichernunter1->trigger();
    EXPECT_FALSE(rolled->Modified());
    EXPECT_EQ(ReadFile(first).toStdString(), expected.toStdString());

    // Closed first: a file that is open in a window only brings that window
    // to the front.
    EXPECT_TRUE(rolled->close());
    dialogs.openPaths = {first};
    host->Open->trigger();
    TTable* reopened = host->ActiveTable();
    ASSERT_NE(reopened, rolled);
    EXPECT_EQ(reopened->Caption(), QStringLiteral("ERST.KVX"));
    EXPECT_FALSE(reopened->Modified());
    const QString second = PathOf(QStringLiteral("ZWEIT.KVX"));
    dialogs.savePaths = {second};
    host->Speichernunter1->trigger();
    EXPECT_EQ(ReadFile(second).toStdString(), expected.toStdString());
    EXPECT_TRUE(dialogs.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, WindowGolden,
    ::testing::Values(GoldenSeed{0, "seeds-0-to-255.KVX", 0},
                      GoldenSeed{42, "seeds-0-to-255.KVX", 42},
                      GoldenSeed{255, "seeds-0-to-255.KVX", 255},
                      GoldenSeed{18446744073709551615u, "seeds-around-2-64.KVX", 31},
                      GoldenSeed{9223372036854775807u, "seeds-around-2-63.KVX", 7}));

} // namespace
} // namespace kelvoran
