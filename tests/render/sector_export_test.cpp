// The sector on file and on paper: the map's SVG and PNG, and the
// Sektorheft's pages.
#include "map/sector_layout.h"
#include "render/sector_export.h"
#include "render/sector_painter.h"
#include "render/system_pages.h"
#include "tests/support/sheet_fixture.h"
#include "tests/ui/pdf_tools.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cmath>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

// The parsed SVG's title and the texts of its text elements; an error
// message where it does not parse.
struct ParsedSvg {
    QString error;
    QString title;
    QStringList texts;
};

ParsedSvg ParseSvg(const QByteArray& svg) {
    ParsedSvg parsed;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"title")
            parsed.title = xml.readElementText();
        else if (xml.name() == u"text")
            parsed.texts.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    if (xml.hasError())
        parsed.error =
            xml.errorString() + QStringLiteral(" at line ") + QString::number(xml.lineNumber());
    return parsed;
}

// Names with what XML must escape, what it cannot hold at all, and what is
// outside the Basic Multilingual Plane.
Sector SectorWithAwkwardNames() {
    Sector sector = RollSector("W\xc3\xbcste & <Sterne> \"1\"\x01\x1f]]>", 4, 4, 100, 5);
    const std::vector<std::string> names = {
        "A&B", "<x>", "\x02Kon\x7ftrolle", "]]>", "\xf0\x9f\x9a\x80", "Zeile\nzwei", "&amp;", ""};
    for (std::size_t i = 0; i < sector.systems.size() && i < names.size(); ++i)
        sector.systems[i].name = names[i];
    sector.routes = {{sector.systems[0].hex, sector.systems[1].hex, 0},
                     {sector.systems[1].hex, sector.systems[2].hex, 1}};
    return sector;
}

TEST(SectorExport, EverySvgParsesAndKeepsItsTexts) {
    const Sector awkward = SectorWithAwkwardNames();
    Sector empty;
    empty.name = "Leer";
    empty.width = 1;
    empty.height = 1;
    const Sector large = RollSector("Gross", 32, 40, 50, 99);
    for (const Sector* sector : std::vector<const Sector*>{&awkward, &empty, &large}) {
        const ParsedSvg svg = ParseSvg(SectorSvg(*sector));
        ASSERT_TRUE(svg.error.isEmpty()) << sector->name << ": " << svg.error.toStdString();
        EXPECT_EQ(svg.title, SectorText(sector->name)) << sector->name;
    }
    const ParsedSvg svg = ParseSvg(SectorSvg(awkward));
    EXPECT_EQ(svg.title, QStringLiteral("W\u00fcste & <Sterne> \"1\"]]>"));
    for (const QString& name :
         {QStringLiteral("A&B"), QStringLiteral("<x>"), QStringLiteral("Kon\u007ftrolle"),
          QStringLiteral("]]>"), QString::fromUtf8("\xf0\x9f\x9a\x80"),
          QStringLiteral("Zeile zwei"), QStringLiteral("&amp;")})
        EXPECT_TRUE(svg.texts.contains(name)) << name.toStdString();
    EXPECT_TRUE(svg.texts.contains(QStringLiteral("0101")));
}

TEST(SectorExport, PngIsTheWholeMapAtItsScale) {
    const Sector sector = SectorWithAwkwardNames();
    const SectorLayout layout(sector.width, sector.height);
    const SectorMapData data = SectorMapDataOf(sector);
    for (const double scale : {0.5, 1.0, 2.0, 3.0}) {
        QImage image;
        ASSERT_TRUE(image.loadFromData(SectorPng(sector, scale), "PNG")) << scale;
        EXPECT_EQ(image.width(), static_cast<int>(std::ceil(layout.Width() * scale))) << scale;
        EXPECT_EQ(image.height(), static_cast<int>(std::ceil(layout.Height() * scale))) << scale;
        // Each system's star in its colour somewhere in its hex.
        for (const SectorMapHex& hex : data.hexes) {
            const MapRect box = layout.Bounds(hex.hex);
            const QRgb colour = StarColour(hex.star);
            bool found = false;
            for (int y = static_cast<int>(box.y * scale); !found && y < box.Bottom() * scale; ++y)
                for (int x = static_cast<int>(box.x * scale); !found && x < box.Right() * scale;
                     ++x)
                    found = image.pixel(x, y) == colour;
            EXPECT_TRUE(found) << hex.number << " at scale " << scale;
        }
    }
}

// An A4 landscape PDF as the export writes it, to lay the pages out on.
class BookPdf {
public:
    BookPdf() : writer_(&buffer_) {
        buffer_.open(QIODevice::WriteOnly);
        writer_.setPageLayout(SectorBookPageLayout());
        writer_.setResolution(300);
    }
    QPdfWriter& Device() { return writer_; }

private:
    QBuffer buffer_;
    QPdfWriter writer_;
};

int PdfPages(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// A system of 300 rows, several pages long.
SystemSheet LongSystem() {
    std::vector<std::string> lines;
    for (int r = 0; r < 300; ++r)
        lines.push_back(std::to_string(r % 20 + 1) + ";L;;Planet-" + std::to_string(r) +
                        ";Planet;7;lebensfeindlich;40%;5;6;Hom;4;5;6;7;Ja");
    return testing::SheetOf(std::vector<std::string_view>(lines.begin(), lines.end()));
}

// The map on page 1, the contents from page 2 over as many pages as its
// rows need, then each system in hex order from a new page, as many pages
// as its own printout has: the contents' page numbers are where each
// system starts, and the PDF has exactly the pages laid out.
TEST(SectorBook, SystemsFollowTheMapAndTheContentsInHexOrder) {
    Sector sector = RollSector("Heft", 8, 10, 50, 314);
    ASSERT_GT(sector.systems.size(), 30u);
    sector.systems[3].sheet = LongSystem();
    sector.systems[4].name = "Umbenannt & neu";
    // Out of hex order in the sector: the book still goes by hex.
    std::swap(sector.systems[0], sector.systems[7]);

    BookPdf pdf;
    const SectorBookLayout book = LayoutSectorBook(sector, pdf.Device());
    ASSERT_EQ(book.entries.size(), sector.systems.size());
    EXPECT_EQ(book.contentsFirstPage, 2);
    ASSERT_GT(book.contentsRowsPerPage, 5);
    EXPECT_EQ(book.contentsPages,
              (static_cast<int>(sector.systems.size()) + book.contentsRowsPerPage - 1) /
                  book.contentsRowsPerPage);
    int next = book.contentsFirstPage + book.contentsPages;
    for (std::size_t i = 0; i < book.entries.size(); ++i) {
        const SectorBookEntry& entry = book.entries[i];
        if (i > 0) {
            EXPECT_LT(book.entries[i - 1].hex, entry.hex) << "hex order";
        }
        const auto system = std::ranges::find(sector.systems, entry.hex, &SectorSystem::hex);
        ASSERT_NE(system, sector.systems.end());
        EXPECT_EQ(entry.heading, QString::fromStdString(HexNumber(entry.hex) + " " + system->name));
        EXPECT_EQ(entry.firstPage, next) << HexNumber(entry.hex);
        const auto own = SystemPages(system->sheet, entry.heading, QDate(2026, 1, 2))
                             .Layout(pdf.Device())
                             .pages.size();
        EXPECT_EQ(entry.pageCount, static_cast<int>(own)) << HexNumber(entry.hex);
        next += entry.pageCount;
    }
    EXPECT_EQ(book.pageCount, next - 1);
    const SectorBookEntry& longOne =
        *std::ranges::find(book.entries, sector.systems[3].hex, &SectorBookEntry::hex);
    EXPECT_GT(longOne.pageCount, 3);

    const QByteArray bytes = SectorBookPdf(sector, QDate(2026, 1, 2));
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(PdfPages(bytes), book.pageCount);
}

TEST(SectorBook, AnEmptySectorHasTheMapAndAnEmptyContentsPage) {
    Sector sector;
    sector.name = "Leer";
    BookPdf pdf;
    const SectorBookLayout book = LayoutSectorBook(sector, pdf.Device());
    EXPECT_TRUE(book.entries.empty());
    EXPECT_EQ(book.contentsPages, 1);
    EXPECT_EQ(book.pageCount, 2);
    EXPECT_EQ(PdfPages(SectorBookPdf(sector, QDate(2026, 1, 2))), 2);
}

// The same pages on any paged device: what PaintSectorBook paints onto a
// device is what LayoutSectorBook says for it.
TEST(SectorBook, PaintingGivesThePagesOfTheLayout) {
    const Sector sector = RollSector("Druck", 4, 5, 60, 8);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int painted = 0;
    int laid = 0;
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(SectorBookPageLayout());
        writer.setResolution(150);
        laid = LayoutSectorBook(sector, writer).pageCount;
        QPainter painter(&writer);
        painted = PaintSectorBook(painter, writer, sector, QDate(2026, 1, 2));
    }
    EXPECT_EQ(painted, laid);
    EXPECT_EQ(PdfPages(buffer.data()), laid);
}

// Every page's footer counts the booklet's pages as the contents do, the
// systems' pages too (a system's own printout counts from 1 of its own):
// page n of the PDF says "Seite n von total", and the first page of each
// system is the one its contents row names. The system's own printout
// still numbers its own pages.
TEST(SectorBook, EveryFooterGivesTheBookletsPageNumber) {
    if (PopplerMissing())
        GTEST_SKIP() << PopplerHint;
    Sector sector = RollSector("Zaehlung", 3, 3, 70, 21);
    ASSERT_GT(sector.systems.size(), 2u);
    sector.systems[1].sheet = LongSystem();
    const QByteArray bytes = SectorBookPdf(sector, QDate(2026, 1, 2));
    BookPdf device;
    const SectorBookLayout book = LayoutSectorBook(sector, device.Device());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("heft.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QStringList pages = PdfText(path).split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), book.pageCount);
    static const QRegularExpression footer(QStringLiteral("Seite (\\d+) von (\\d+)"));
    for (int n = 1; n <= book.pageCount; ++n) {
        const QString& text = pages[n - 1];
        QStringList found;
        for (const auto& match : footer.globalMatch(text))
            found << match.captured(0);
        EXPECT_EQ(found, QStringList{QStringLiteral("Seite %1 von %2").arg(n).arg(book.pageCount)})
            << "page " << n;
    }
    for (const SectorBookEntry& entry : book.entries)
        EXPECT_TRUE(pages[entry.firstPage - 1].contains(entry.heading))
            << entry.heading.toStdString() << " on page " << entry.firstPage;

    const auto& longOne =
        *std::ranges::find(book.entries, sector.systems[1].hex, &SectorBookEntry::hex);
    const QString own = dir.filePath(QStringLiteral("system.pdf"));
    QFile ownFile(own);
    ASSERT_TRUE(ownFile.open(QIODevice::WriteOnly));
    ownFile.write(SystemPdf(sector.systems[1].sheet, longOne.heading, QDate(2026, 1, 2)));
    ownFile.close();
    const QStringList ownPages = PdfText(own).split(QLatin1Char('\f'));
    ASSERT_GE(ownPages.size(), longOne.pageCount);
    for (int n = 1; n <= longOne.pageCount; ++n)
        EXPECT_TRUE(ownPages[n - 1].contains(
            QStringLiteral("Seite %1 von %2").arg(n).arg(longOne.pageCount)))
            << "own page " << n;
}

} // namespace
} // namespace kelvoran
