/*
 * Turns SVG resources into icons and pixmaps. Each public function picks a resource; Icon asks
 * Render for one pixmap per size and scale, AboutPicture for a single one, and Render loads the
 * resources on first use.
 */
#include "pictures.h"

#include <QPainter>
#include <QSvgRenderer>

#include <initializer_list>

// The pictures live in a static library: nothing would pull them into the
// program unless asked for by name.
static void InitPictureResources() {
    // Q_INIT_RESOURCE does not work inside a namespace, hence this function at file scope.
    Q_INIT_RESOURCE(resources);
}

namespace kelvoran {

namespace {

void EnsureResources() {
    static const bool done = (InitPictureResources(), true);
    (void)done;
}

QPixmap Render(const QString& resource, int size, qreal ratio) {
    EnsureResources();
    QSvgRenderer renderer(resource);
    // Size 19 at 1.5 is 28.5, rounded to 29 pixels.
    const int pixels = qRound(size * ratio);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is changed and returned.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    }
    // Set after painting: set earlier, the ratio would scale the painter's coordinates, which are
    // meant as device pixels.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QIcon Icon(const QString& resource, std::initializer_list<int> sizes) {
    QIcon icon;
    for (const int size : sizes)
        for (const qreal ratio : {1.0, 1.5, 2.0})
            icon.addPixmap(Render(resource, size, ratio));
    return icon;
}

} // namespace

QIcon MainWindowPicture() {
    return Icon(QStringLiteral(":/pictures/main.svg"), {16, 32, 48});
}
QIcon TablePicture() {
    return Icon(QStringLiteral(":/pictures/table.svg"), {16, 32, 48});
}
QIcon NewPicture() {
    return Icon(QStringLiteral(":/pictures/new.svg"), {19});
}
QIcon OpenPicture() {
    return Icon(QStringLiteral(":/pictures/open.svg"), {19});
}
QIcon SavePicture() {
    return Icon(QStringLiteral(":/pictures/save.svg"), {19});
}
QIcon AutoPicture() {
    return Icon(QStringLiteral(":/pictures/auto.svg"), {19});
}

QPixmap AboutPicture(int size, qreal devicePixelRatio) {
    return Render(QStringLiteral(":/pictures/about.svg"), size, devicePixelRatio);
}

} // namespace kelvoran
