// Golden files: what kelvoran-roll writes for fixed seeds, byte for byte.
// Any change of the rules' shape, the sheet or the writer must leave these
// streams as they are. The files were written once by
//   kelvoran-roll --seed FIRST --count N > tests/golden/NAME.KVX
// and are never regenerated to make a test pass.
#include "tests/support/golden.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using kelvoran::golden::SystemsOf;

struct GoldenStream {
    const char* file;
    const char* firstSeed;
    const char* count;
};

std::ostream& operator<<(std::ostream& out, const GoldenStream& golden) {
    return out << golden.file;
}

// Runs the built roller; standard output, or nothing when it failed.
QByteArray Roll(const QStringList& arguments) {
    QProcess roller;
    roller.start(QStringLiteral(KELVORAN_ROLL), arguments);
    EXPECT_TRUE(roller.waitForFinished(120000));
    EXPECT_EQ(roller.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(roller.exitCode(), 0) << roller.readAllStandardError().toStdString();
    return roller.readAllStandardOutput();
}

class RollerGolden : public ::testing::TestWithParam<GoldenStream> {};

TEST_P(RollerGolden, StandardOutputStreamIsUnchanged) {
    const GoldenStream& golden = GetParam();
    const QByteArray expected = kelvoran::golden::Read(golden.file);
    ASSERT_FALSE(expected.isEmpty());
    const QByteArray rolled = Roll({QStringLiteral("--seed"), QString::fromUtf8(golden.firstSeed),
                                    QStringLiteral("--count"), QString::fromUtf8(golden.count)});
    // Compared system by system, so a failure names the first seed that moved.
    const QList<QByteArray> want = SystemsOf(expected);
    const QList<QByteArray> got = SystemsOf(rolled);
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype k = 0; k < want.size(); ++k)
        ASSERT_EQ(got[k].toStdString(), want[k].toStdString())
            << "system " << k + 1 << " of the stream from seed " << golden.firstSeed;
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, RollerGolden,
    ::testing::Values(GoldenStream{"seeds-0-to-255.KVX", "0", "256"},
                      // The last 32 seeds below 2^64 and the first 32 after the wrap.
                      GoldenStream{"seeds-around-2-64.KVX", "18446744073709551584", "64"},
                      GoldenStream{"seeds-around-2-63.KVX", "9223372036854775800", "16"},
                      GoldenStream{"seeds-around-2-32.KVX", "4294967290", "16"}));

// --output and --directory write through the file paths, not standard
// output: the same bytes must arrive there.
TEST(RollerGoldenFiles, OutputAndDirectoryWriteTheSameSystems) {
    const QList<QByteArray> want = SystemsOf(kelvoran::golden::Read("seeds-0-to-255.KVX"));
    ASSERT_GE(want.size(), 12);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    const QString single = folder.filePath(QStringLiteral("ALPHA.KVX"));
    Roll({QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--output"), single});
    QFile file(single);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), want[7].toStdString());

    const QString many = folder.filePath(QStringLiteral("viele"));
    ASSERT_TRUE(QDir().mkdir(many));
    Roll({QStringLiteral("--seed"), QStringLiteral("9"), QStringLiteral("--count"),
          QStringLiteral("3"), QStringLiteral("--directory"), many});
    for (int k = 1; k <= 3; ++k) {
        QFile written(QDir(many).filePath(QStringLiteral("System-%1.KVX").arg(k)));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << k;
        EXPECT_EQ(written.readAll().toStdString(), want[8 + k].toStdString()) << "System-" << k;
    }
}

} // namespace
