// Renders the program's SVG icon into the PNG sizes of the hicolor icon
// theme at build time, so the pictures always follow the one SVG:
//   render_icon ICON.svg OUTPUT_DIR NAME SIZE...
// writes OUTPUT_DIR/<SIZE>x<SIZE>/apps/NAME.png for every size.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const QString& message) {
    std::fprintf(stderr, "render_icon: %s\n", message.toUtf8().constData());
    std::exit(EXIT_FAILURE);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5)
        Fail(QStringLiteral("usage: render_icon ICON.svg OUTPUT_DIR NAME SIZE..."));
    const QString svg = QString::fromLocal8Bit(argv[1]);
    const QDir output(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        Fail(QStringLiteral("cannot read %1").arg(svg));
    for (int i = 4; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 1 || size > 4096)
            Fail(QStringLiteral("bad size %1").arg(QString::fromLocal8Bit(argv[i])));
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            renderer.render(&painter, QRectF(0, 0, size, size));
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!output.mkpath(folder))
            Fail(QStringLiteral("cannot create %1").arg(output.filePath(folder)));
        const QString png =
            output.filePath(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
        // Straight alpha, as PNG stores it.
        if (!image.convertToFormat(QImage::Format_ARGB32).save(png, "PNG"))
            Fail(QStringLiteral("cannot write %1").arg(png));
    }
    return EXIT_SUCCESS;
}
