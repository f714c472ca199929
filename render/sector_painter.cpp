#include "sector_painter.h"

#include "map_painter.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygonF>
#include <QStaticText>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvoran {

namespace {

// Sizes in hex sizes (centre to corner), so that the hex's contents grow
// with it: at the size of zoom 1 the texts are 10 and 11 pixels high.
constexpr double NumberFontShare = 0.21;
constexpr double NameFontShare = 0.22;
constexpr double StarRadiusShare = 0.19;
constexpr double MarkOffsetShare = 0.5; // population and station beside the star
constexpr double StarRiseShare = 0.14;  // the star a little above the centre
constexpr double NameDropShare = 0.32;  // the name's centre below the hex's centre
constexpr double RouteWidthShare = 0.07;
constexpr double NoteMarkShare = 0.15;    // the note mark's side
constexpr double SecretInsetShare = 0.86; // the dashed outline of a hidden system, inside the hex
constexpr double SelectedPen = 3;
constexpr double HoverPen = 2;

QColor WithAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// The colour over the background at the given alpha, opaque: a
// translucent fill of an antialiased hexagon costs the raster engine many
// times an opaque one, and a map has hundreds.
QColor Mixed(const QColor& background, const QColor& colour, int alpha) {
    const auto mix = [alpha](int under, int over) {
        return (under * (255 - alpha) + over * alpha + 127) / 255;
    };
    return QColor(mix(background.red(), colour.red()), mix(background.green(), colour.green()),
                  mix(background.blue(), colour.blue()));
}

bool IsLight(const QColor& background) {
    return background.lightnessF() >= 0.5;
}

QPointF ToQt(MapPoint p) {
    return {p.x, p.y};
}

QPolygonF Hexagon(const SectorLayout& layout, HexCoord hex) {
    const std::array<MapPoint, 6> corners = layout.Corners(hex);
    QPolygonF polygon;
    polygon.reserve(6);
    for (const MapPoint& corner : corners)
        polygon.append(ToQt(corner));
    return polygon;
}

// Every edge of the hexes in range once: each hex draws its top and its
// two left edges, and the edges that no neighbour in the sector draws (the
// bottom of the last row, the right edges where there is no hex to the
// right).
void AddEdges(std::vector<QLineF>& lines, const SectorLayout& layout, const HexRange& range) {
    const int columns = layout.Columns();
    const int rows = layout.Rows();
    for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
        // Odd columns stand higher: their right neighbours are the row above
        // and the same row; an even column's the same row and the one below.
        const int upperRight = column % 2 == 1 ? -1 : 0;
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            const auto c = layout.Corners({column, row});
            const auto line = [&](int a, int b) {
                lines.emplace_back(ToQt(c[static_cast<std::size_t>(a)]),
                                   ToQt(c[static_cast<std::size_t>(b)]));
            };
            line(4, 5); // top
            line(3, 4); // upper left
            line(2, 3); // lower left
            if (row == rows)
                line(1, 2); // bottom
            const bool lastColumn = column == columns;
            if (lastColumn || !HexInSector({column + 1, row + upperRight}, columns, rows))
                line(5, 0); // upper right
            if (lastColumn || !HexInSector({column + 1, row + upperRight + 1}, columns, rows))
                line(0, 1); // lower right
        }
    }
}

// The marks are filled shapes only, their rims a larger shape beneath:
// hundreds of stroked outlines at a small zoom would cost the raster engine
// many times the fills.
void PaintStar(QPainter& painter, QPointF centre, double radius, StarLook look) {
    const QColor colour = QColor::fromRgba(StarColour(look));
    const double rim = std::max(0.8, radius / 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour.darker(170));
    painter.drawEllipse(centre, radius + rim / 2, radius + rim / 2);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius - rim / 2, radius - rim / 2);
    if (look.group == StarGroup::SL) {
        // A dark disc needs a light rim on a dark background.
        painter.setBrush(QColor(0x9a, 0x94, 0xb0));
        painter.drawEllipse(centre, radius * 0.8, radius * 0.8);
        painter.setBrush(colour);
        painter.drawEllipse(centre, radius * 0.8 - rim, radius * 0.8 - rim);
    }
}

// A station: a small square turned on its corner.
void PaintStation(QPainter& painter, QPointF centre, double half, const QColor& colour) {
    const auto diamond = [&](double h) {
        const std::array<QPointF, 4> corners = {
            QPointF(centre.x(), centre.y() - h), QPointF(centre.x() + h, centre.y()),
            QPointF(centre.x(), centre.y() + h), QPointF(centre.x() - h, centre.y())};
        painter.drawPolygon(corners.data(), static_cast<int>(corners.size()));
    };
    const double rim = std::max(0.7, half / 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour.darker(140));
    diamond(half + rim * 0.7);
    painter.setBrush(colour);
    diamond(half - rim * 0.7);
}

// The marks of the occupied hexes. On a raster device (a window, a PNG)
// each look of a mark at each size is painted once into a small picture and
// then copied into place, whole pixels apart from where it would be drawn:
// hundreds of antialiased discs cost the raster engine many times the
// copies. Elsewhere (SVG, PDF, a printer) they are drawn as shapes.
bool OnRaster(QPainter& painter) {
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
}

class Marks {
public:
    explicit Marks(QPainter& painter)
        : painter_(painter), transform_(painter.worldTransform()),
          sprites_(OnRaster(painter) && transform_.type() <= QTransform::TxScale &&
                   transform_.m11() > 0 && transform_.m22() > 0) {}

    // Draws what `paint` draws round 0,0, reaching at most `extent` units
    // from it; `key` names its look and size.
    template <typename Paint>
    void Draw(QPointF centre, double extent, const std::string& key, const Paint& paint) {
        if (!sprites_) {
            painter_.translate(centre);
            paint(painter_);
            painter_.translate(-centre);
            return;
        }
        const QImage& sprite = Sprite(extent, key, paint);
        const QPointF at = transform_.map(centre);
        painter_.setWorldTransform(QTransform());
        painter_.drawImage(QPointF(std::round(at.x() - sprite.width() / 2.0),
                                   std::round(at.y() - sprite.height() / 2.0)),
                           sprite);
        painter_.setWorldTransform(transform_);
    }

private:
    // Past this many the kept pictures are dropped: each zoom has its own.
    static constexpr std::size_t MaxSprites = 512;

    template <typename Paint>
    const QImage& Sprite(double extent, const std::string& key, const Paint& paint) {
        thread_local std::unordered_map<std::string, QImage> sprites;
        const double sx = transform_.m11();
        const double sy = transform_.m22();
        std::string full = key;
        full += '@';
        full += std::to_string(std::lround(sx * 4096));
        full += 'x';
        full += std::to_string(std::lround(sy * 4096));
        if (const auto it = sprites.find(full); it != sprites.end())
            return it->second;
        if (sprites.size() >= MaxSprites)
            sprites.clear();
        const int width = static_cast<int>(std::ceil(2 * extent * sx)) + 2;
        const int height = static_cast<int>(std::ceil(2 * extent * sy)) + 2;
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter sprite(&image);
            sprite.setRenderHint(QPainter::Antialiasing);
            sprite.translate(width / 2.0, height / 2.0);
            sprite.scale(sx, sy);
            paint(sprite);
        }
        return sprites.emplace(std::move(full), std::move(image)).first->second;
    }

    QPainter& painter_;
    QTransform transform_;
    bool sprites_;
};

std::string MarkKey(char kind, std::initializer_list<double> sizes, std::uint32_t colour) {
    std::string key(1, kind);
    key += std::to_string(colour);
    for (const double size : sizes) {
        key += ',';
        key += std::to_string(std::lround(size * 1000));
    }
    return key;
}

void DrawStar(Marks& marks, QPointF centre, double radius, StarLook look) {
    marks.Draw(centre, radius + 1, MarkKey('s', {radius}, StarColour(look)),
               [&](QPainter& p) { PaintStar(p, QPointF(0, 0), radius, look); });
}

void DrawStation(Marks& marks, QPointF centre, double half, const QColor& colour) {
    marks.Draw(centre, half + 1, MarkKey('t', {half}, colour.rgba()),
               [&](QPainter& p) { PaintStation(p, QPointF(0, 0), half, colour); });
}

// A ring round the star of a populated system.
void DrawRing(Marks& marks, QPointF centre, double radius, double width, const QColor& colour) {
    marks.Draw(centre, radius + width, MarkKey('r', {radius, width}, colour.rgba()),
               [&](QPainter& p) {
                   QPainterPath ring;
                   ring.addEllipse(QPointF(0, 0), radius + width / 2, radius + width / 2);
                   ring.addEllipse(QPointF(0, 0), radius - width / 2, radius - width / 2);
                   p.fillPath(ring, colour);
               });
}

QFont Bold(QFont font) {
    font.setBold(true);
    return font;
}

int FontPixels(double size, double share) {
    return std::max(1, static_cast<int>(std::lround(size * share)));
}

// The fonts and measures of one paint.
struct HexTexts {
    explicit HexTexts(double size)
        : numberFont(SectorMapFont(FontPixels(size, NumberFontShare))),
          nameFont(SectorMapFont(FontPixels(size, NameFontShare))),
          populationFont(Bold(numberFont)), numberMetrics(numberFont), nameMetrics(nameFont),
          populationMetrics(populationFont),
          numberWidth(numberMetrics.horizontalAdvance(QStringLiteral("0000"))) {}

    QFont numberFont;
    QFont nameFont;
    QFont populationFont;
    QFontMetricsF numberMetrics;
    QFontMetricsF nameMetrics;
    QFontMetricsF populationMetrics;
    double numberWidth;
};

// A text laid out once and kept: a map's numbers and names come again at
// every paint, and laying them out (shaping, shortening names to fit) costs
// more than drawing them.
struct LaidText {
    QStaticText text;
    double width = 0;
};

// Past this many texts the kept ones are dropped and gathered anew.
constexpr std::size_t MaxLaidTexts = 16384;

// The text `make` gives, laid out in the font, kept by its kind, the font's
// size, the room it was fitted into and its source.
template <typename Make>
const LaidText& Laid(char kind, const QFont& font, const QFontMetricsF& metrics, double room,
                     std::string_view source, const Make& make) {
    thread_local std::unordered_map<std::string, LaidText> texts;
    std::string key;
    key.reserve(source.size() + 24);
    key += kind;
    key += std::to_string(font.pixelSize());
    key += '/';
    key += std::to_string(std::lround(room * 100));
    key += '/';
    key += source;
    if (const auto it = texts.find(key); it != texts.end())
        return it->second;
    if (texts.size() >= MaxLaidTexts)
        texts.clear();
    const QString text = make();
    LaidText laid;
    laid.text.setTextFormat(Qt::PlainText);
    laid.text.setText(text);
    laid.text.prepare(QTransform(), font);
    laid.width = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
    return texts.emplace(std::move(key), std::move(laid)).first->second;
}

double Baseline(const QFontMetricsF& metrics) {
    return (metrics.ascent() - metrics.descent()) / 2;
}

} // namespace

QFont SectorMapFont(int pixelSize) {
    QFont font = MapFont();
    font.setPixelSize(pixelSize);
    return font;
}

QString SectorText(std::string_view utf8) {
    QString text = XmlSafeText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

SectorMapColors SectorMapColors::ForPalette(const QPalette& palette) {
    SectorMapColors colors;
    colors.background = palette.color(QPalette::Active, QPalette::Base);
    colors.text = palette.color(QPalette::Active, QPalette::Text);
    colors.highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const bool light = IsLight(colors.background);
    colors.grid = Mixed(colors.background, colors.text, light ? 90 : 110);
    colors.faint = Mixed(colors.background, colors.text, light ? 150 : 160);
    colors.occupied = Mixed(colors.background, colors.text, light ? 14 : 22);
    colors.populated = light ? QColor(0x1f, 0x8a, 0x3c) : QColor(0x6c, 0xd8, 0x84);
    colors.station = light ? QColor(0x4a, 0x7e, 0xc8) : QColor(0x8c, 0xb4, 0xf0);
    colors.hover = WithAlpha(colors.highlight, 150);
    colors.secret = light ? QColor(0x8e, 0x3b, 0xb0) : QColor(0xcf, 0x9c, 0xf4);
    return colors;
}

SectorMapColors SectorMapColors::Light() {
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Base, Qt::white);
    palette.setColor(QPalette::Active, QPalette::Text, Qt::black);
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    return ForPalette(palette);
}

QRectF SectorHexBounds(const SectorLayout& layout, HexCoord hex) {
    const MapRect box = layout.Bounds(hex);
    const double pen = std::max(SelectedPen, HoverPen);
    return QRectF(box.x, box.y, box.width, box.height).adjusted(-pen, -pen, pen, pen);
}

void PaintSectorMap(QPainter& painter, const SectorLayout& layout, const SectorMapData& data,
                    const SectorMapColors& colors, const QRectF& exposed,
                    std::optional<HexCoord> selected, std::optional<HexCoord> hovered) {
    const double size = layout.HexSize();
    if (exposed.isEmpty() || size <= 0)
        return;
    painter.save();
    // The pens and texts reach a little past a hex's box. The ground too,
    // and not antialiased, so that an exposed rectangle whose edges fall
    // between pixels has no seam.
    const QRectF reach = exposed.adjusted(-SelectedPen, -SelectedPen, SelectedPen, SelectedPen);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(reach, colors.background);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const HexRange range = layout.HexesIn({reach.x(), reach.y(), reach.width(), reach.height()});
    if (range.Empty()) {
        painter.restore();
        return;
    }
    const auto first = std::ranges::lower_bound(
        data.hexes, HexCoord{range.firstColumn, 1}, [](HexCoord a, HexCoord b) { return a < b; },
        &SectorMapHex::hex);
    const auto visible = [&](const SectorMapHex& hex) { return range.Contains(hex.hex); };

    // The ground of the occupied hexes, then the grid over it. Not
    // antialiased: the grid's lines cover the edges, and antialiasing the
    // hexagons' insides would cost more than the rest of the paint.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.occupied);
    for (auto it = first; it != data.hexes.end() && it->hex.column <= range.lastColumn; ++it)
        if (visible(*it))
            painter.drawPolygon(Hexagon(layout, it->hex));
    if (selected && range.Contains(*selected)) {
        painter.setBrush(WithAlpha(colors.highlight, 56));
        painter.drawPolygon(Hexagon(layout, *selected));
    }
    painter.setRenderHint(QPainter::Antialiasing);

    std::vector<QLineF> lines;
    lines.reserve(static_cast<std::size_t>(3 * (range.lastColumn - range.firstColumn + 1) *
                                           (range.lastRow - range.firstRow + 2)));
    AddEdges(lines, layout, range);
    // One unit wide, but never below a pixel of the device: a cosmetic pen,
    // which the raster engine draws without stroking.
    const QTransform& transform = painter.worldTransform();
    const double devicePerUnit =
        std::sqrt(std::abs(transform.m11() * transform.m22() - transform.m12() * transform.m21()));
    QPen gridPen(colors.grid, std::max(1.0, devicePerUnit));
    gridPen.setCosmetic(true);
    painter.setPen(gridPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));

    // Routes under the marks, so that the marks stay whole. On a raster
    // device a route is parallel lines half a device pixel apart, each of
    // the raster engine's quick cosmetic kind, which it clips to what is seen
    // before drawing: a wide pen or a filled band costs it many times more
    // and grows with the whole length. Elsewhere (SVG, PDF, a printer) it is
    // one line of its width.
    const bool raster = OnRaster(painter);
    const double routeWidth = std::max(1.5, size * RouteWidthShare);
    // Half a pixel apart: a pixel apart, a slanted route shows stripes.
    const int strands =
        std::max(1, static_cast<int>(std::lround(2 * routeWidth * devicePerUnit)) - 1);
    for (const SectorMapRoute& route : data.routes) {
        const QLineF line(ToQt(layout.Centre(route.from)), ToQt(layout.Centre(route.to)));
        if (line.length() <= 0 || !QRectF(line.p1(), line.p2())
                                       .normalized()
                                       .adjusted(-routeWidth, -routeWidth, routeWidth, routeWidth)
                                       .intersects(reach))
            continue;
        const QColor colour = QColor::fromRgba(route.colour);
        if (!raster) {
            painter.setPen(QPen(colour, routeWidth, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(line);
            continue;
        }
        QPen pen(colour, 1);
        pen.setCosmetic(true);
        painter.setPen(pen);
        // Half a device pixel across the line, in the layout's units.
        const QPointF across =
            QPointF(-line.dy(), line.dx()) / (2 * line.length() * std::max(devicePerUnit, 1e-9));
        for (int k = 0; k < strands; ++k)
            painter.drawLine(line.translated(across * (k - (strands - 1) / 2.0)));
    }

    // The game master's marks, drawn only where a hex has them: a map
    // without notes is what it was. A hidden system has a dashed outline
    // inside its hex, open at the top, under its texts and marks; a
    // system with notes a small square in the note mark's colour at the top
    // right, over everything, as a noted body has on the system map.
    const double devicePixel = 1 / std::max(devicePerUnit, 1e-9);
    QPen secretPen(colors.secret, std::max(size * 0.05, 1.5 * devicePixel), Qt::CustomDashLine,
                   Qt::FlatCap);
    secretPen.setDashPattern({3, 2});
    painter.setPen(secretPen);
    painter.setBrush(Qt::NoBrush);
    for (auto it = first; it != data.hexes.end() && it->hex.column <= range.lastColumn; ++it) {
        if (!it->hidden || !visible(*it))
            continue;
        const QPointF c = ToQt(layout.Centre(it->hex));
        QPolygonF inner = Hexagon(layout, it->hex);
        for (QPointF& corner : inner)
            corner = c + (corner - c) * SecretInsetShare;
        // Open at the top edge, where the hex's number stands: a dash
        // through it would make it hard to read.
        const qsizetype n = inner.size();
        qsizetype top = 0;
        for (qsizetype k = 0; k < n; ++k)
            if (inner[k].y() + inner[(k + 1) % n].y() < inner[top].y() + inner[(top + 1) % n].y())
                top = k;
        QPolygonF open;
        for (qsizetype k = 1; k <= n; ++k)
            open << inner[(top + k) % n];
        painter.drawPolyline(open);
    }

    const double devicePixels = size * devicePerUnit;
    const bool texts = devicePixels >= SectorTextsFromPixels;
    const double starRadius = size * StarRadiusShare;
    const double markOffset = size * MarkOffsetShare;
    const double starRise = size * StarRiseShare;
    const double half = layout.HexHeight() / 2;

    Marks marks(painter);
    if (texts) {
        const HexTexts fonts(size);
        const double numberBaseline = Baseline(fonts.numberMetrics);
        const double nameBaseline = Baseline(fonts.nameMetrics);
        const double numberY = -half + 2 + fonts.numberMetrics.height() / 2;
        const double nameY = size * NameDropShare;
        // The hex's width at the name's lower edge, less a little room.
        const double nameBottom = nameY + fonts.nameMetrics.height() / 2;
        const double nameRoom = 2 * (size - nameBottom / std::numbers::sqrt3) - size * 0.06;
        for (auto it = first; it != data.hexes.end() && it->hex.column <= range.lastColumn; ++it) {
            const SectorMapHex& hex = *it;
            if (!visible(hex))
                continue;
            const QPointF c = ToQt(layout.Centre(hex.hex));
            const QPointF star(c.x(), c.y() - starRise);
            if (hex.hasStar)
                DrawStar(marks, star, starRadius, hex.star);
            if (hex.stations)
                DrawStation(marks, QPointF(star.x() + markOffset, star.y()), starRadius * 0.55,
                            colors.station);
            const double numberTop =
                c.y() + numberY + numberBaseline - fonts.numberMetrics.ascent();
            painter.setFont(fonts.numberFont);
            painter.setPen(colors.faint);
            painter.drawStaticText(
                QPointF(c.x() - fonts.numberWidth / 2, numberTop),
                Laid('n', fonts.numberFont, fonts.numberMetrics, {}, hex.number, [&] {
                    return QString::fromLatin1(hex.number);
                }).text);
            if (hex.population > 0) {
                const std::string grade = std::to_string(hex.population);
                const LaidText& laid = Laid('p', fonts.populationFont, fonts.populationMetrics, {},
                                            grade, [&] { return QString::fromLatin1(grade); });
                painter.setFont(fonts.populationFont);
                painter.setPen(colors.populated);
                painter.drawStaticText(QPointF(star.x() - markOffset - laid.width / 2,
                                               star.y() + Baseline(fonts.populationMetrics) -
                                                   fonts.populationMetrics.ascent()),
                                       laid.text);
            }
            const LaidText& name =
                Laid('m', fonts.nameFont, fonts.nameMetrics, nameRoom, hex.name, [&] {
                    return fonts.nameMetrics.elidedText(SectorText(hex.name), Qt::ElideRight,
                                                        nameRoom);
                });
            if (name.width > 0) {
                painter.setFont(fonts.nameFont);
                painter.setPen(colors.text);
                painter.drawStaticText(
                    QPointF(c.x() - name.width / 2,
                            c.y() + nameY + nameBaseline - fonts.nameMetrics.ascent()),
                    name.text);
            }
        }
    } else {
        // Too small for texts: the star a little larger, a ring for a
        // populated world, a dot for stations.
        for (auto it = first; it != data.hexes.end() && it->hex.column <= range.lastColumn; ++it) {
            const SectorMapHex& hex = *it;
            if (!visible(hex))
                continue;
            const QPointF c = ToQt(layout.Centre(hex.hex));
            if (hex.population > 0)
                DrawRing(marks, c, starRadius * 1.9, size * 0.1, colors.populated);
            if (hex.hasStar)
                DrawStar(marks, c, starRadius * 1.4, hex.star);
            if (hex.stations)
                DrawStation(marks, QPointF(c.x() + markOffset * 1.35, c.y()), starRadius * 0.8,
                            colors.station);
        }
    }

    const double noteSide = std::max(size * NoteMarkShare, 3 * devicePixel);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NoteMarkColor());
    for (auto it = first; it != data.hexes.end() && it->hex.column <= range.lastColumn; ++it) {
        if (!it->noted || !visible(*it))
            continue;
        const QPointF c = ToQt(layout.Centre(it->hex));
        painter.drawRect(QRectF(c.x() + size * 0.42 - noteSide / 2,
                                c.y() - half * 0.62 - noteSide / 2, noteSide, noteSide));
    }

    painter.setBrush(Qt::NoBrush);
    if (hovered && range.Contains(*hovered) && hovered != selected) {
        painter.setPen(QPen(colors.hover, HoverPen));
        painter.drawPolygon(Hexagon(layout, *hovered));
    }
    if (selected && range.Contains(*selected)) {
        painter.setPen(QPen(colors.highlight, SelectedPen));
        painter.drawPolygon(Hexagon(layout, *selected));
    }
    painter.restore();
}

} // namespace kelvoran
