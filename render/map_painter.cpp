/*
 * Draws a laid-out system map with QPainter and supplies the font, text and colours it needs.
 * PaintSystemMap works from back to front: background, bands, axis and tracks, the highlight's
 * fill, symbols, the highlight's ring, note marks, labels. Labels go through MapText both when
 * FontTextMetrics measures them and when they are drawn, so the widths a layout was built with
 * match the drawing. HighlightBounds repeats the geometry of the highlight, so the two must change
 * together. PaintThenEnd stands apart: it runs a painting function on a device and ends the
 * painter before passing on a failure.
 */
#include "map_painter.h"

#include "storage/windows1252.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <numbers>
#include <string>

namespace kelvoran {

namespace {

QColor SymbolStarColour(const MapSymbol& symbol) {
    return QColor::fromRgba(StarColour(StarLook{symbol.starGroup, symbol.starClass}));
}

QRectF ToQt(const MapRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// The ring round the highlighted body.
constexpr double HighlightPenWidth = 2;
// Half the longer side plus 4.5, so a shape of 20 by 10 gets a circle of radius 14.5.
// PaintSystemMap draws with this value and HighlightBounds computes the repaint area from it.
double HighlightRadius(const QRectF& shape) {
    return std::max(shape.width(), shape.height()) / 2 + 4.5;
}

QColor WithAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// A lighter background than this counts as light.
bool IsLight(const QColor& background) {
    return background.lightnessF() >= 0.5;
}

// Leaves its own pen and brush set on the painter, so a caller that goes on drawing sets what it
// needs itself.
void FillDisc(QPainter& painter, const QRectF& shape, const QColor& fill) {
    painter.setPen(QPen(fill.darker(170), 1));
    painter.setBrush(fill);
    painter.drawEllipse(shape);
}

// All sizes follow from the width of the shape. With a width of 20, outer is 10 and the disc's
// radius 6.8; the rays run from 8.3 to 9.3, and the round cap of the 1.4 wide pen adds the last
// 0.7 up to the edge.
void PaintStar(QPainter& painter, const MapSymbol& symbol) {
    const QRectF shape = ToQt(symbol.shape);
    const QColor colour = SymbolStarColour(symbol);
    const QPointF centre = shape.center();
    const double outer = shape.width() / 2;
    const double r = outer * 0.68;
    // Rays make a star of it, whatever its size or colour; they end at the
    // symbol's edge, so the layout's box holds all of it.
    painter.setPen(QPen(colour.darker(130), 1.4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        const double angle = i * std::numbers::pi / 4;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * (r + 1.5), centre + direction * (outer - 0.7));
    }
    const QRectF disc(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    FillDisc(painter, disc, colour);
    if (symbol.starGroup == StarGroup::SL) {
        // A dark disc needs a light rim on a dark background.
        painter.setPen(QPen(QColor(0x9a, 0x94, 0xb0), 1.2));
        painter.setBrush(Qt::NoBrush);
        // Drawn 0.6 inside the disc, half the pen's width, so the rim's outer side meets the
        // disc's edge and does not widen the star.
        painter.drawEllipse(disc.adjusted(0.6, 0.6, -0.6, -0.6));
    }
}

void PaintGasGiant(QPainter& painter, const QRectF& shape) {
    const QColor fill(0xd3, 0x9b, 0x5c);
    FillDisc(painter, shape, fill);
    // Two bands across the disc, as chords, so no clipping is needed (the
    // SVG writer keeps none).
    const QPointF centre = shape.center();
    // One less than the disc's radius, which keeps the bands off the outline. The bands' thickness
    // grows with it but does not go below 1.5.
    const double r = shape.width() / 2 - 1;
    painter.setPen(QPen(fill.darker(135), std::max(1.5, r * 0.22)));
    for (const double dy : {-0.38 * r, 0.3 * r}) {
        // Half the chord at height dy by Pythagoras, shortened by 1 at each end. For r = 10 and dy
        // = -3.8 that is 9.25 - 1 = 8.25 to either side of the centre.
        const double half = std::sqrt(r * r - dy * dy) - 1;
        painter.drawLine(QPointF(centre.x() - half, centre.y() + dy),
                         QPointF(centre.x() + half, centre.y() + dy));
    }
}

void PaintBelt(QPainter& painter, const QRectF& shape) {
    // Fixed places, so that every paint and every picture shows the same belt.
    static constexpr std::array<std::array<double, 2>, 11> Dots = {{{0.30, 0.05},
                                                                    {0.75, 0.15},
                                                                    {0.15, 0.27},
                                                                    {0.55, 0.35},
                                                                    {0.90, 0.45},
                                                                    {0.30, 0.52},
                                                                    {0.70, 0.62},
                                                                    {0.10, 0.70},
                                                                    {0.50, 0.80},
                                                                    {0.85, 0.88},
                                                                    {0.35, 0.97}}};
    const QColor colour(0x9c, 0x86, 0x6a);
    painter.setPen(QPen(colour.darker(140), 0.6));
    painter.setBrush(colour);
    for (std::size_t i = 0; i < Dots.size(); ++i) {
        // Dots 0, 3, 6 and 9 are the larger ones, which breaks up the pattern without any random
        // numbers.
        const double radius = i % 3 == 0 ? 1.8 : 1.3;
        // The table holds fractions of the shape's box, so the dots spread with the belt while
        // their radii stay fixed. In a box 10 wide and 100 high the first dot lies 3 from the left
        // and 5 from the top.
        const QPointF at(shape.left() + Dots[i][0] * shape.width(),
                         shape.top() + Dots[i][1] * shape.height());
        painter.drawEllipse(at, radius, radius);
    }
}

void PaintClearedOrbit(QPainter& painter, const QRectF& shape, const QColor& faint) {
    painter.setPen(QPen(faint, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(shape);
    // Hatching as chords of the circle at 45 degrees.
    const QPointF centre = shape.center();
    const double r = shape.width() / 2;
    // The offset is the chord's distance from the centre; dividing by the root of 2 turns it into
    // equal steps in x and y. For r = 10 and offset 5 the chord's middle lies at (3.54, -3.54)
    // from the centre and half its length is 8.66, so both ends fall on the circle.
    for (const double offset : {-0.5 * r, 0.0, 0.5 * r}) {
        const double half = std::sqrt(r * r - offset * offset);
        const QPointF middle = centre + QPointF(offset, -offset) / std::numbers::sqrt2;
        const QPointF along = QPointF(1, 1) / std::numbers::sqrt2 * half;
        painter.drawLine(middle - along, middle + along);
    }
}

// Each case sets its own pen and brush and relies on nothing left by the symbol before. The switch
// has no default: a new BodyKind without a case here would draw nothing but the ring of a
// populated body.
void PaintSymbol(QPainter& painter, const MapSymbol& symbol, const MapColors& colors) {
    const QRectF shape = ToQt(symbol.shape);
    switch (symbol.kind) {
    case BodyKind::CentralStar:
    case BodyKind::OrbitingStar:
        PaintStar(painter, symbol);
        break;
    case BodyKind::GasGiant:
        PaintGasGiant(painter, shape);
        break;
    case BodyKind::Planet:
        FillDisc(painter, shape, QColor(0x5d, 0x8e, 0xc2));
        break;
    case BodyKind::Moon:
        FillDisc(painter, shape, QColor(0xa9, 0xa9, 0xa9));
        break;
    case BodyKind::AsteroidBelt:
        PaintBelt(painter, shape);
        break;
    case BodyKind::EmptyOrbit:
        painter.setPen(QPen(colors.faint, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(shape);
        break;
    case BodyKind::ClearedOrbit:
        PaintClearedOrbit(painter, shape, colors.faint);
        break;
    case BodyKind::Ring:
        painter.setPen(QPen(QColor(0xb8, 0x98, 0x6a), 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(shape);
        break;
    case BodyKind::Station:
        painter.setPen(QPen(WithAlpha(colors.text, 170), 1));
        painter.setBrush(QColor(0xc6, 0xcc, 0xd6));
        painter.drawRect(shape);
        break;
    }
    // Comes after the symbol and is a circle even round an oblong shape. Its 1.5 wide line reaches
    // 3.25 beyond half the longer side, and the highlight's ring begins at 3.5, so both can be
    // seen on the same body.
    if (symbol.populated) {
        const double r = std::max(shape.width(), shape.height()) / 2 + 2.5;
        painter.setPen(QPen(colors.populated, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(shape.center(), r, r);
    }
}

// The return after the switch is reached only by a value outside the listed roles. A new role
// without a case gets the plain text colour.
QColor LabelColour(LabelRole role, const MapColors& colors) {
    switch (role) {
    case LabelRole::Name:
        return colors.text;
    case LabelRole::Settlement:
        return colors.populated;
    case LabelRole::LifeZone:
        return colors.lifeZoneText;
    case LabelRole::StarType:
    case LabelRole::OrbitNumber:
    case LabelRole::More:
    case LabelRole::Note:
        return colors.faint;
    }
    return colors.text;
}

} // namespace

QFont MapFont() {
    // A narrow face where there is one: a map's columns are narrow and its
    // names long.
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    // Qt tries the families in this order and uses the style hint when it has to look for a
    // substitute. PaintSystemMap draws its labels in this font, so a layout has to be measured in
    // it too if the labels are to fit their places.
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed"),
                      QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QString MapText(std::string_view text) {
    // Below 0x20 the code page is ASCII: the bytes are the characters.
    const auto control = [](char c) {
        // The cast matters where char is signed: a byte such as 0xE4 would be negative there,
        // count as below 0x20 and be dropped as a control character.
        return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
    };
    // Most of the work is saved for a text without control characters, which is decoded as it is;
    // only the others are copied first.
    if (std::ranges::none_of(text, control))
        return DecodeWindows1252(text);
    std::string kept(text);
    std::erase_if(kept, control);
    return DecodeWindows1252(kept);
}

QString XmlSafeText(QStringView text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // A valid surrogate pair is kept as two units and the index moves past the second. The
        // bounds check comes before the look at the next unit, so a high surrogate at the very end
        // is not paired with anything and falls through to be left out.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            kept += c;
            kept += text[++i];
        } else if ((u >= 0x20 || u == '\t' || u == '\n' || u == '\r') && !c.isSurrogate() &&
                   u != 0xFFFE && u != 0xFFFF) {
            kept += c;
        }
    }
    return kept;
}

// The height is read from metrics_, which must therefore stay declared before height_. It is
// rounded up to a whole number, so a line's box is not lower than the font asks for.
FontTextMetrics::FontTextMetrics(const QFont& font)
    : metrics_(font), height_(std::ceil(metrics_.height())) {}

// Writes to widths_ although it is const, and without a lock, so one object must not be used from
// two threads at the same time. The lookup takes the string_view directly, through the transparent
// hash, and copies the text only when a new width is stored.
double FontTextMetrics::Width(std::string_view text) const {
    if (const auto kept = widths_.find(text); kept != widths_.end())
        return kept->second;
    // Emptied before the new entry goes in, so the map never holds more than MaxKeptWidths.
    // Nothing outside refers to its entries, since Width returns the number itself.
    if (widths_.size() >= MaxKeptWidths)
        widths_.clear();
    // Measured after MapText, as PaintSystemMap draws it: a control character that is not drawn
    // takes up no width either.
    const double width = metrics_.horizontalAdvance(MapText(text));
    widths_.emplace(text, width);
    return width;
}

// Reads the Active group whatever state the window is in, so the map does not change its colours
// when the window loses the focus. Only three roles come from the palette; the rest is chosen by
// the lightness of the background.
MapColors MapColors::ForPalette(const QPalette& palette) {
    MapColors colors;
    colors.background = palette.color(QPalette::Active, QPalette::Base);
    colors.text = palette.color(QPalette::Active, QPalette::Text);
    colors.highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const bool light = IsLight(colors.background);
    // The text's own colour made partly transparent, about half opaque on a light background and
    // somewhat more on a dark one, so it follows any text colour.
    colors.faint = WithAlpha(colors.text, light ? 130 : 150);
    colors.lifeZone = light ? QColor(0x3c, 0xa8, 0x55, 42) : QColor(0x5c, 0xd0, 0x78, 46);
    colors.lifeZoneText = light ? QColor(0x23, 0x7a, 0x3b) : QColor(0x8e, 0xdc, 0xa0);
    colors.populated = light ? QColor(0xc2, 0x62, 0x00) : QColor(0xff, 0xab, 0x4a);
    return colors;
}

// Sets exactly the roles ForPalette reads, which keeps the desktop's theme out of saved pictures.
// White makes ForPalette take its light branch.
MapColors MapColors::Light() {
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Base, Qt::white);
    palette.setColor(QPalette::Active, QPalette::Text, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    return ForPalette(palette);
}

QColor NoteMarkColor() {
    return QColor(0xd0, 0x80, 0x00);
}

// The square stands outside the shape, its lower left corner on the shape's top right one. For a
// right edge at 50 and a top at 30 it covers 50 to 56 across and 24 to 30 down.
QRectF NoteMarkBounds(const MapSymbol& symbol) {
    constexpr double Side = 6;
    return {symbol.shape.Right(), symbol.shape.y - Side, Side, Side};
}

void PaintSystemMap(QPainter& painter, const MapLayout& layout, const MapColors& colors,
                    int highlightedRow) {
    // Paired with the restore at the end: the caller gets back its pen, brush, font and render
    // hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(0, 0, layout.width, layout.height), colors.background);

    for (const MapRect& band : layout.lifeZone)
        painter.fillRect(ToQt(band), colors.lifeZone);

    painter.setPen(QPen(colors.faint, 1));
    painter.setBrush(Qt::NoBrush);
    if (layout.axisRight > layout.axisLeft)
        painter.drawLine(QPointF(layout.axisLeft, layout.axisY),
                         QPointF(layout.axisRight, layout.axisY));
    for (const MapTrack& track : layout.tracks) {
        // Beyond this check the root below is real for every point, as dy reaches halfHeight at
        // both ends. A smaller radius would give the root of a negative number.
        if (track.radius <= track.halfHeight)
            continue;
        // The short piece of a large circle, as a few points on it: an arc of
        // the whole circle's size would cost a great many.
        constexpr int Steps = 8;
        std::array<QPointF, Steps + 1> points;
        for (int i = 0; i <= Steps; ++i) {
            // Runs from -halfHeight to +halfHeight in nine points, with point 4 on the axis. For
            // radius 100 and halfHeight 60, dx is 80 at the ends and 100 in the middle, measured
            // from the star.
            const double dy = track.halfHeight * (2.0 * i / Steps - 1);
            const double dx = std::sqrt(track.radius * track.radius - dy * dy);
            points[static_cast<std::size_t>(i)] = QPointF(layout.starX + dx, layout.axisY + dy);
        }
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    }

    // The highlight comes in two parts: this fill lies under the symbols so as not to tint them,
    // and the ring is drawn once they are all there. A row without a symbol gets neither.
    if (highlightedRow > 0) {
        if (const MapSymbol* symbol = layout.SymbolOfRow(highlightedRow)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(WithAlpha(colors.highlight, 48));
            painter.drawRoundedRect(ToQt(symbol->hit), 3, 3);
        }
    }

    for (const MapSymbol& symbol : layout.symbols)
        PaintSymbol(painter, symbol, colors);

    if (highlightedRow > 0) {
        if (const MapSymbol* symbol = layout.SymbolOfRow(highlightedRow)) {
            const QRectF shape = ToQt(symbol->shape);
            painter.setPen(QPen(colors.highlight, HighlightPenWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(shape.center(), HighlightRadius(shape), HighlightRadius(shape));
        }
    }
    // Over the highlight's ring, which would hide it. Drawn only where there
    // are notes: a map without any is what it was.
    for (const MapSymbol& symbol : layout.symbols) {
        if (!symbol.noted)
            continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(NoteMarkColor());
        painter.drawRect(NoteMarkBounds(symbol));
    }

    const QFont font = MapFont();
    painter.setFont(font);
    // From the baseline: the quick way to draw a line of text. The label's
    // box is one line high, so its text is centred in it.
    const QFontMetricsF metrics(font);
    // How far the baseline lies below the middle of the line. With an ascent of 10 and a descent
    // of 3 it is 3.5, so the text reaches 6.5 above and 6.5 below the middle.
    const double baseline = (metrics.ascent() - metrics.descent()) / 2;
    for (const MapLabel& label : layout.labels) {
        painter.setPen(LabelColour(label.role, colors));
        painter.drawText(QPointF(label.bounds.x, label.bounds.CentreY() + baseline),
                         MapText(label.text));
    }
    painter.restore();
}

QRect HighlightBounds(const MapLayout& layout, int highlightedRow) {
    const MapSymbol* symbol = highlightedRow > 0 ? layout.SymbolOfRow(highlightedRow) : nullptr;
    if (!symbol)
        return {};
    const QRectF shape = ToQt(symbol->shape);
    // The pen straddles the circle, so half its width lies outside. A shape of 20 by 20 gives a
    // radius of 14.5, an outer edge of 15.5 and a ring box 31 wide.
    const double outer = HighlightRadius(shape) + HighlightPenWidth / 2;
    const QRectF ring(shape.center() - QPointF(outer, outer), QSizeF(2 * outer, 2 * outer));
    // One pixel more on every side for what antialiasing touches.
    return (ring | ToQt(symbol->hit)).toAlignedRect().adjusted(-1, -1, 1, 1);
}

void PaintThenEnd(QPaintDevice& device, const std::function<void(QPainter&)>& paint) {
    std::exception_ptr failure;
    // On the heap so that the painter can be let go without its destructor running, which a local
    // object would not allow.
    auto painter = std::make_unique<QPainter>(&device);
    try {
        paint(*painter);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        // Reached whether painting succeeded or not. If both painting and ending fail, the failure
        // of the painting is the one passed on, as it came first.
        painter->end();
    } catch (...) {
        // Qt's painter would end again in its destructor, and fail again
        // there: it is given up instead, the one object it is.
        (void)painter.release();
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace kelvoran
