#pragma once

// The golden system streams of tests/golden: what kelvoran-roll wrote for
// fixed seeds before any change of shape. Tests compare against them byte for
// byte; they are never regenerated to make a test pass.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace kelvoran::golden {

inline QByteArray Read(const char* name) {
    QFile file(QDir(QStringLiteral(KELVORAN_GOLDEN_DIR)).filePath(QString::fromUtf8(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The systems of a stream, each a whole file with its header line.
inline QList<QByteArray> SystemsOf(const QByteArray& stream) {
    QList<QByteArray> systems;
    qsizetype start = 0;
    while (start < stream.size()) {
        qsizetype next = stream.indexOf("\r\nBahn;", start);
        next = next < 0 ? stream.size() : next + 2;
        systems.append(stream.mid(start, next - start));
        start = next;
    }
    return systems;
}

} // namespace kelvoran::golden
