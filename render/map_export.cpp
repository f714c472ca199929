#include "map_export.h"

#include "map/map_layout.h"
#include "map_painter.h"
#include "storage/system_file.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <new>

namespace kelvoran {

namespace {

// What the SVG writer is given as the title, to be put in its place by the
// title as XML: the writer takes its title as markup, unescaped.
constexpr QLatin1StringView TitleMark("kelvoran-map-title");

QByteArray RenderSvg(const MapLayout& layout, const QString& title) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    const QSize size(static_cast<int>(layout.width), static_cast<int>(layout.height));
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // Its millimetres as large as the map on a screen of 96 dots per inch.
    svg.setResolution(96);
    svg.setTitle(TitleMark);
    svg.setDescription(QStringLiteral("Systemkarte, erstellt mit Kelvoran Creator"));
    PaintThenEnd(svg,
                 [&](QPainter& painter) { PaintSystemMap(painter, layout, MapColors::Light()); });
    QByteArray bytes = buffer.data();
    const QByteArray mark = "<title>" + QByteArray(TitleMark.data(), TitleMark.size()) + "</title>";
    if (const qsizetype at = bytes.indexOf(mark); at >= 0)
        bytes.replace(at, mark.size(), "<title>" + SvgText(title).toUtf8() + "</title>");
    return bytes;
}

// Qt fills a large picture in threads of its own, and where one of them
// cannot start it waits for it for ever: the room for every thread's stack
// is asked for first, so that a picture too large for the memory left is an
// error instead.
void RequireRoomForPaintingThreads() {
    rlimit stack{};
    std::size_t stackBytes = std::size_t{8} << 20;
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY)
        stackBytes = static_cast<std::size_t>(stack.rlim_cur);
    const auto threads = static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()));
    RequireMemoryRoom(threads * (stackBytes + (std::size_t{1} << 16)));
}

QByteArray RenderPng(const MapLayout& layout) {
    constexpr int Scale = 2;
    QImage image(static_cast<int>(layout.width) * Scale, static_cast<int>(layout.height) * Scale,
                 QImage::Format_ARGB32_Premultiplied);
    // Qt gives a null picture where it has no memory for it.
    if (image.isNull())
        throw std::bad_alloc();
    image.setDevicePixelRatio(Scale);
    RequireRoomForPaintingThreads();
    PaintThenEnd(image,
                 [&](QPainter& painter) { PaintSystemMap(painter, layout, MapColors::Light()); });
    return PngBytes(image);
}

} // namespace

QString SvgText(QStringView text) {
    const QString kept = XmlSafeText(text);
    QString xml;
    xml.reserve(kept.size());
    for (const QChar c : kept) {
        if (c == u'&')
            xml += u"&amp;";
        else if (c == u'<')
            xml += u"&lt;";
        else if (c == u'>')
            xml += u"&gt;";
        else
            xml += c;
    }
    return xml;
}

QByteArray PngBytes(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    // At Qt's default level: a faster one would give the same pixels in other
    // bytes, and a picture written again stays the file it was.
    // Into memory only running out of it can fail.
    if (!writer.write(image))
        throw std::bad_alloc();
    return buffer.data();
}

QByteArray RenderMap(const SystemReading& reading, MapFormat format, const QString& title) {
    const FontTextMetrics metrics(MapFont());
    const MapSize size = NaturalMapSize(reading, metrics);
    const MapLayout layout = LayoutSystemMap(reading, metrics, size.width, size.height);
    return format == MapFormat::Svg ? RenderSvg(layout, title) : RenderPng(layout);
}

} // namespace kelvoran
