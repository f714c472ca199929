// The list of a sector's file forms, as kelvoran-export and the sector's
// dialogs ask it: each form found by its id and by its extension in any
// case, the sector file's own type for the dialogs, and what each text form
// writes.
#include "formats/sector_formats.h"
#include "storage/sector_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kelvoran {
namespace {

QString Text(std::string_view field) {
    return QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
}

TEST(SectorFormats, TheSectorFileIsKnownByItsExtension) {
    EXPECT_EQ(SectorFileTypes(), "Kelvoran Sektordatei|*.KVS");
    EXPECT_EQ(SectorFileFormat().kind, SectorFormatKind::SectorFile);
    EXPECT_TRUE(SectorFileFormat().Reads());
    for (const char* path : {"GRENZMARK.KVS", "/a.b/grenzmark.kvs", "x.Kvs"})
        EXPECT_TRUE(IsSectorPath(QString::fromUtf8(path))) << path;
    for (const char* path : {"GRENZMARK.KVX", "a.KVS.json", "KVS", "/x.KVS/a", ""})
        EXPECT_FALSE(IsSectorPath(QString::fromUtf8(path))) << path;
}

TEST(SectorFormats, EachFormIsFoundByItsIdAndExtension) {
    const SectorFormatList written = WrittenSectorFormats();
    const SectorFormatList exports = SectorExportFormats();
    ASSERT_FALSE(written.empty());
    for (const SectorFormat& format : SectorFormats()) {
        SCOPED_TRACE(std::string(format.id));
        EXPECT_EQ(SectorFormatNamed(Text(format.id).toUpper()), &format);
        if (!format.Writes())
            continue;
        // Text forms make their bytes from the sector alone, drawn ones render.
        EXPECT_NE(format.write == nullptr, format.render == nullptr);
        EXPECT_EQ(format.drawn, format.render != nullptr);
        for (const QString& path :
             {u"/k/S."_qs + Text(format.extension), u"/k/S."_qs + Text(format.extension).toLower(),
              u"/k/S."_qs + Text(format.extension).toUpper()})
            EXPECT_EQ(SectorFormatOfPath(path, written), &format) << path.toStdString();
        const bool exported = std::ranges::find(exports, &format) != exports.end();
        EXPECT_EQ(exported, format.kind != SectorFormatKind::SectorFile);
    }
    EXPECT_EQ(SectorFormatNamed(u"kvx"), nullptr);
    EXPECT_EQ(SectorFormatOfPath(u"S.md"_qs, written), nullptr);
    // Documents first, then the map's pictures.
    EXPECT_TRUE(std::ranges::is_sorted(exports, {}, [](const SectorFormat* format) {
        return format->kind == SectorFormatKind::Picture;
    }));
    EXPECT_EQ(SectorFileTypesOf({&SectorFileFormat(), SectorFormatNamed(u"csv")}),
              "Kelvoran Sektordatei|*.KVS|CSV-Tabelle|*.csv");
}

// JSON is the sector file itself; a form's file is written whole.
TEST(SectorFormats, TextFormsWriteTheSectorsBytes) {
    const Sector sector = RollSector("Grenzmark", 4, 4, 50, 9);
    const QByteArray file = SectorJson(sector);
    EXPECT_EQ(SectorFormatNamed(u"json")->Bytes(sector, {}), file);
    EXPECT_EQ(SectorFileFormat().Bytes(sector, {}), file);
    EXPECT_EQ(SectorFormatNamed(u"csv")->Bytes(sector, {}).toStdString(), SectorCsv(sector));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"S.json"_qs);
    WriteSectorFormatFile(*SectorFormatNamed(u"json"), sector, path);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), file);
    EXPECT_EQ(SectorJson(ReadSectorFile(path)), file);
}

} // namespace
} // namespace kelvoran
