#pragma once

// Poppler's tools, to read back the PDFs the tests make.
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace kelvoran {

// What one of poppler's tools prints.
inline QString Poppler(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF's pages, by pdftotext: laid out as on the page, or in
// the order drawn.
inline QString PdfText(const QString& pdf,
                       const QStringList& options = {QStringLiteral("-layout")}) {
    return Poppler(QStringLiteral("pdftotext"), options + QStringList{pdf, QStringLiteral("-")});
}

inline QString PageText(const QString& pdf, int page) {
    const QString n = QString::number(page);
    return PdfText(pdf,
                   {QStringLiteral("-layout"), QStringLiteral("-f"), n, QStringLiteral("-l"), n});
}

// A field of pdfinfo's answer, such as "Title" or "Pages".
inline QString PdfInfo(const QString& pdf, const QString& field) {
    const QRegularExpression line(QStringLiteral("^") + field +
                                      QStringLiteral(":[ \\t]*([^\\n]*)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(Poppler(QStringLiteral("pdfinfo"), {pdf})).captured(1).trimmed();
}

inline QString WithoutSpace(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

inline bool PopplerMissing() {
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

inline constexpr auto PopplerHint =
    "poppler-utils (pdftotext, pdfinfo) is not installed; scripts/install-deps.sh installs it";

} // namespace kelvoran
