// The sector's hex map as painted: the marks of an occupied hex in their
// colours, what an exposed rectangle repaints, and where the selection and
// the hover mark go.
#include "map/sector_layout.h"
#include "render/map_painter.h"
#include "render/sector_painter.h"
#include "tests/support/sheet_fixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPalette>

#include <cmath>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

using testing::SheetOf;

SystemSheet SystemWithStar(std::string_view type, bool populated, bool station) {
    std::vector<std::string> lines = {"Z;;;Sonne-1;Sonne;" + std::string(type)};
    lines.push_back(populated ? "1;L;;Planet-1;Planet;5;standard;40%;5;6;Hom;4;5;6;7;Ja"
                              : "1;L;;Planet-1;Planet;5;keine;0%");
    if (station)
        lines.push_back(";;;Raumstation-1;RS;;;;;2;Mil;1;1;1;1;Ja");
    return SheetOf(std::vector<std::string_view>(lines.begin(), lines.end()));
}

struct Occupant {
    HexCoord hex;
    std::string_view type;
    bool populated = false;
    bool station = false;
};

// A 4 x 3 sector whose systems differ in their star, population and
// stations; the other hexes are empty.
const std::vector<Occupant>& Occupants() {
    static const std::vector<Occupant> occupants = {
        {{1, 1}, "Ha A", true, false}, {{2, 1}, "Ha G", false, true},
        {{2, 2}, "Gi E", true, true},  {{3, 3}, "SL", false, false},
        {{4, 1}, "NS", true, false},   {{4, 3}, "Su C", false, false},
    };
    return occupants;
}

Sector MarkedSector() {
    Sector sector;
    sector.name = "Marken";
    sector.width = 4;
    sector.height = 3;
    for (const Occupant& o : Occupants())
        sector.systems.push_back({o.hex, "System " + HexNumber(o.hex), std::nullopt,
                                  SystemWithStar(o.type, o.populated, o.station)});
    return sector;
}

QImage Painted(const SectorLayout& layout, const SectorMapData& data, double zoom,
               std::optional<HexCoord> selected = {}, std::optional<HexCoord> hovered = {},
               const SectorMapColors& colors = SectorMapColors::Light()) {
    QImage image(static_cast<int>(std::ceil(layout.Width() * zoom)),
                 static_cast<int>(std::ceil(layout.Height() * zoom)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    PaintSectorMap(painter, layout, data, colors, QRectF(0, 0, layout.Width(), layout.Height()),
                   selected, hovered);
    return image;
}

// The pixels of exactly this colour inside the hexagon of a hex, at the
// zoom the image was painted at.
int PixelsOf(const QImage& image, const SectorLayout& layout, HexCoord hex, double zoom,
             QRgb colour) {
    const MapRect box = layout.Bounds(hex);
    const MapPoint centre = layout.Centre(hex);
    int count = 0;
    for (int y = static_cast<int>(box.y * zoom); y < static_cast<int>(box.Bottom() * zoom); ++y) {
        for (int x = static_cast<int>(box.x * zoom); x < static_cast<int>(box.Right() * zoom);
             ++x) {
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
                continue;
            // Inside the circle the hexagon holds, clear of its neighbours.
            const double dx = (x + 0.5) / zoom - centre.x;
            const double dy = (y + 0.5) / zoom - centre.y;
            if (std::hypot(dx, dy) > layout.HexHeight() / 2 - 1)
                continue;
            count += image.pixel(x, y) == colour;
        }
    }
    return count;
}

// The pixels inside a hex (the circle its hexagon holds, as PixelsOf)
// close to a colour (each channel within `tolerance`): a thin antialiased
// line seldom has its colour exactly.
int PixelsNear(const QImage& image, const SectorLayout& layout, HexCoord hex, double zoom,
               QColor colour, int tolerance) {
    const MapRect box = layout.Bounds(hex);
    const MapPoint centre = layout.Centre(hex);
    int count = 0;
    for (int y = static_cast<int>(box.y * zoom); y < static_cast<int>(box.Bottom() * zoom); ++y)
        for (int x = static_cast<int>(box.x * zoom); x < static_cast<int>(box.Right() * zoom);
             ++x) {
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height() ||
                std::hypot((x + 0.5) / zoom - centre.x, (y + 0.5) / zoom - centre.y) >
                    layout.HexHeight() / 2 - 1)
                continue;
            const QColor pixel = image.pixelColor(x, y);
            count += std::abs(pixel.red() - colour.red()) <= tolerance &&
                     std::abs(pixel.green() - colour.green()) <= tolerance &&
                     std::abs(pixel.blue() - colour.blue()) <= tolerance;
        }
    return count;
}

// The game master's marks: the note mark on a hex whose system has notes,
// the dashed outline on a hidden system, each only where the map's data has
// it, in the light colours and the dark, with texts and without; a hex with
// both shows both.
TEST(SectorPainter, NoteAndHiddenMarksShowOnlyWhereSet) {
    const Sector sector = MarkedSector();
    const SectorLayout layout(sector.width, sector.height);
    SectorMapData data = SectorMapDataOf(sector);
    const struct {
        HexCoord hex;
        bool noted;
        bool hidden;
    } marked[] = {{{1, 1}, true, false}, {{2, 2}, false, true}, {{4, 1}, true, true}};
    for (const auto& m : marked) {
        SectorMapHex hex = *data.At(m.hex);
        hex.noted = m.noted;
        hex.hidden = m.hidden;
        data.Put(hex);
    }
    QPalette dark;
    dark.setColor(QPalette::Active, QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Active, QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Active, QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    for (const SectorMapColors& colors :
         {SectorMapColors::Light(), SectorMapColors::ForPalette(dark)}) {
        // Readable on its background: far from it in lightness.
        EXPECT_GT(std::abs(colors.secret.lightness() - colors.background.lightness()), 60);
        for (const double zoom : {1.0, 0.4}) {
            SCOPED_TRACE("zoom " + std::to_string(zoom) + " on " +
                         colors.background.name().toStdString());
            const QImage image = Painted(layout, data, zoom, {}, {}, colors);
            for (int c = 1; c <= sector.width; ++c)
                for (int r = 1; r <= sector.height; ++r) {
                    const HexCoord hex{c, r};
                    const auto it =
                        std::ranges::find(marked, hex, [](const auto& m) { return m.hex; });
                    const bool noted = it != std::end(marked) && it->noted;
                    const bool hidden = it != std::end(marked) && it->hidden;
                    EXPECT_EQ(PixelsOf(image, layout, hex, zoom, NoteMarkColor().rgba()) > 0, noted)
                        << HexNumber(hex);
                    // A good stretch of outline, not a stray pixel.
                    const int outline = PixelsNear(image, layout, hex, zoom, colors.secret, 24);
                    EXPECT_EQ(outline > 20 * zoom, hidden) << HexNumber(hex) << ": " << outline;
                }
        }
    }
}

// Every occupied hex shows its star in the colour of its class, at zoom 1
// with its texts and zoomed out to the marks alone; an empty hex shows no
// star colour and no population or station mark, and those marks show only
// where the system has them.
TEST(SectorPainter, OccupiedHexesShowTheirStarsColourAndTheirMarks) {
    const Sector sector = MarkedSector();
    const SectorLayout layout(sector.width, sector.height);
    const SectorMapData data = SectorMapDataOf(sector);
    const SectorMapColors colors = SectorMapColors::Light();
    std::vector<QRgb> starColours;
    for (const Occupant& o : Occupants())
        starColours.push_back(StarColour(LookOfStar(o.type)));
    for (const double zoom : {1.0, 2.0, 0.4}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        ASSERT_EQ(zoom * SectorHexSize >= SectorTextsFromPixels, zoom >= 1)
            << "the cases cover the map with and without texts";
        const QImage image = Painted(layout, data, zoom);
        // A disc of the star's size, less its antialiased rim.
        const int disc = static_cast<int>(std::pow(SectorHexSize * zoom * 0.12, 2));
        for (int c = 1; c <= sector.width; ++c) {
            for (int r = 1; r <= sector.height; ++r) {
                const HexCoord hex{c, r};
                const auto occupant = std::ranges::find(Occupants(), hex, &Occupant::hex);
                const bool occupied = occupant != Occupants().end();
                for (std::size_t i = 0; i < Occupants().size(); ++i) {
                    const int pixels = PixelsOf(image, layout, hex, zoom, starColours[i]);
                    if (occupied && Occupants()[i].hex == hex) {
                        EXPECT_GE(pixels, disc) << HexNumber(hex) << " " << Occupants()[i].type;
                    } else if (!occupied ||
                               starColours[i] != StarColour(LookOfStar(occupant->type))) {
                        EXPECT_EQ(pixels, 0)
                            << HexNumber(hex) << " shows the colour of " << Occupants()[i].type;
                    }
                }
                const int populated = PixelsOf(image, layout, hex, zoom, colors.populated.rgba());
                const int station = PixelsOf(image, layout, hex, zoom, colors.station.rgba());
                EXPECT_EQ(populated > 0, occupied && occupant->populated) << HexNumber(hex);
                EXPECT_EQ(station > 0, occupied && occupant->station) << HexNumber(hex);
            }
        }
    }
}

// Painting an exposed rectangle gives there exactly the pixels of painting
// everything: no hex that reaches into it is left out, at any zoom, routes
// included, and its edges are painted whole. (Not clipped: a clip takes
// another path through the rasteriser, whose edges differ by a shade.)
TEST(SectorPainter, AnExposedRectangleIsPaintedAsInTheWholeMap) {
    Sector sector = RollSector("Ausschnitt", 12, 14, 60, 77);
    ASSERT_GE(sector.systems.size(), 6u);
    sector.routes = {{sector.systems[0].hex, sector.systems.back().hex, 0},
                     {sector.systems[2].hex, sector.systems[5].hex, 2}};
    const SectorLayout layout(sector.width, sector.height);
    const SectorMapData data = SectorMapDataOf(sector);
    const HexCoord selected = sector.systems[3].hex;
    const HexCoord hovered{5, 5};
    for (const double zoom : {1.0, 0.35, 1.7}) {
        const QImage whole = Painted(layout, data, zoom, selected, hovered);
        const std::vector<QRect> rects = {
            QRect(0, 0, 40, 40),     QRect(101, 57, 313, 211),
            QRect(250, 390, 3, 500), QRect(333, 0, 200, 17),
            QRect(0, 222, 999, 5),   QRect(whole.width() - 90, whole.height() - 70, 90, 70)};
        for (const QRect& rect : rects) {
            QImage part(whole.size(), whole.format());
            part.fill(Qt::magenta);
            {
                QPainter painter(&part);
                painter.scale(zoom, zoom);
                const QRectF exposed(rect.x() / zoom, rect.y() / zoom, rect.width() / zoom,
                                     rect.height() / zoom);
                PaintSectorMap(painter, layout, data, SectorMapColors::Light(), exposed, selected,
                               hovered);
            }
            const QRect inside = rect.intersected(whole.rect());
            int differing = 0;
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    differing += part.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(differing, 0) << "zoom " << zoom << " at " << rect.x() << "," << rect.y()
                                    << " " << rect.width() << "x" << rect.height();
        }
    }
}

// The selection and the hover mark change the map only within the hex's
// bounds that a window repaints when they move.
TEST(SectorPainter, SelectionAndHoverStayWithinTheHexBounds) {
    const Sector sector = MarkedSector();
    const SectorLayout layout(sector.width, sector.height);
    const SectorMapData data = SectorMapDataOf(sector);
    const QImage plain = Painted(layout, data, 1);
    for (const HexCoord hex : {HexCoord{1, 1}, HexCoord{2, 2}, HexCoord{3, 2}, HexCoord{4, 3}}) {
        for (const bool selecting : {true, false}) {
            const QImage marked = selecting ? Painted(layout, data, 1, hex)
                                            : Painted(layout, data, 1, std::nullopt, hex);
            const QRectF bounds = SectorHexBounds(layout, hex);
            int changed = 0;
            int outside = 0;
            for (int y = 0; y < plain.height(); ++y) {
                for (int x = 0; x < plain.width(); ++x) {
                    if (plain.pixel(x, y) == marked.pixel(x, y))
                        continue;
                    ++changed;
                    outside += !bounds.intersects(QRectF(x, y, 1, 1));
                }
            }
            EXPECT_GT(changed, 100) << HexNumber(hex) << (selecting ? " selected" : " hovered");
            EXPECT_EQ(outside, 0) << HexNumber(hex) << (selecting ? " selected" : " hovered");
        }
    }
}

TEST(SectorPainter, NamesAreDrawnWithoutWhatHasNoGlyph) {
    const struct {
        std::string_view utf8;
        QString drawn;
    } cases[] = {
        {"Tau Ceti", QStringLiteral("Tau Ceti")},
        {"W\xc3\xbcste", QStringLiteral("W\u00fcste")},
        {"A\x01"
         "B\x1f"
         "C\x7f",
         QStringLiteral("ABC\u007f")},
        {"Zeile\neins\tund\rzwei", QStringLiteral("Zeile eins und zwei")},
        {"x\xef\xbf\xbey\xef\xbf\xbfz", QStringLiteral("xyz")}, // U+FFFE, U+FFFF
        {"\xf0\x9f\x9a\x80 Start", QString::fromUtf8("\xf0\x9f\x9a\x80 Start")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SectorText(c.utf8), c.drawn) << c.utf8;
}

} // namespace
} // namespace kelvoran
