// The JSON of a system: valid against its schema, and back in again to the
// same sheet, so that system file -> JSON -> system file gives the same bytes.
// JSON that is not ours, or holds what a system file cannot, is refused.
#include "storage/system_file.h"
#include "storage/system_json.h"
#include "storage_test_support.h"
#include "tests/support/golden.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

using testing::AddRows;

SystemSheet FromKvx(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadSystemText(buffer);
}

QByteArray ToKvx(const SystemSheet& sheet) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteSystemText(sheet, buffer);
    return buffer.data();
}

TEST(SystemJson, GoldenSystemsComeBackByteForByte) {
    for (const char* file : {"seeds-0-to-255.KVX", "seeds-around-2-64.KVX"}) {
        const QList<QByteArray> systems = golden::SystemsOf(golden::Read(file));
        for (qsizetype k = 0; k < systems.size(); ++k) {
            const QByteArray json = SystemJson(FromKvx(systems[k]));
            ASSERT_EQ(ToKvx(SheetFromJson(json, QStringLiteral("X.json"))).toStdString(),
                      systems[k].toStdString())
                << file << ", system " << k + 1;
        }
    }
}

// The structured part: bodies in their orbits, satellites and stations
// under their parents, numbers as numbers.
TEST(SystemJson, ReadingAsFields) {
    SystemSheet sheet;
    AddRows(sheet, {{"Z", "", "", "Sonne-1", "Sonne", "Ha G"},
                    {"3", "L", "", "Planet-1", "Planet", "7", "standard", "40%", "5", "6", "Hom",
                     "4", "5", "6", "7", "Ja"},
                    {"", "", "", "Raumstation-1", "RS", "", "", "", "", "2", "Mil", "1", "2", "3",
                     "4", "Ja"},
                    {"", "", "12", "Begleiter-1", "Mond", "2", "keine", "0%"},
                    {"", "", "", "unbekannt", "Etwas"}});
    const QJsonObject root = QJsonDocument::fromJson(SystemJson(sheet)).object();
    const QJsonObject system = root[QStringLiteral("system")].toObject();
    ASSERT_EQ(system[QStringLiteral("centralStars")].toArray().size(), 1);
    EXPECT_EQ(system[QStringLiteral("centralStars")][0][QStringLiteral("starType")].toString(),
              QStringLiteral("Ha G"));
    const QJsonArray orbits = system[QStringLiteral("orbits")].toArray();
    ASSERT_EQ(orbits.size(), 1);
    EXPECT_EQ(orbits[0][QStringLiteral("orbit")].toInt(), 3);
    EXPECT_TRUE(orbits[0][QStringLiteral("lifeZone")].toBool());
    const QJsonObject planet = orbits[0][QStringLiteral("body")].toObject();
    EXPECT_EQ(planet[QStringLiteral("kind")].toString(), QStringLiteral("planet"));
    EXPECT_EQ(planet[QStringLiteral("size")].toInt(), 7);
    EXPECT_EQ(planet[QStringLiteral("hydrography")].toInt(), 40);
    EXPECT_TRUE(planet[QStringLiteral("hydrography")].isDouble());
    EXPECT_EQ(planet[QStringLiteral("settlement")].toString(), QStringLiteral("Hom"));
    EXPECT_EQ(planet[QStringLiteral("stations")].toArray().size(), 1);
    ASSERT_EQ(planet[QStringLiteral("satellites")].toArray().size(), 1);
    const QJsonObject moon = planet[QStringLiteral("satellites")][0].toObject();
    EXPECT_EQ(moon[QStringLiteral("distance")].toInt(), 12);
    EXPECT_TRUE(moon[QStringLiteral("climate")].isNull());
    ASSERT_EQ(system[QStringLiteral("otherRows")].toArray().size(), 1);
    EXPECT_EQ(system[QStringLiteral("otherRows")][0][QStringLiteral("row")].toInt(), 5);
    EXPECT_EQ(root[QStringLiteral("rows")].toArray().size(), 5);
}

// Exports of rolled, edited and odd sheets validate against the schema in
// the repository, checked by Debian's python3-jsonschema.
TEST(SystemJson, ValidAgainstTheSchema) {
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import jsonschema")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-jsonschema is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    const QList<QByteArray> systems = golden::SystemsOf(golden::Read("seeds-0-to-255.KVX"));
    for (qsizetype k = 0; k < 40; ++k)
        files << dir.filePath(QStringLiteral("rolled-%1.json").arg(k));
    SystemSheet odd;
    AddRows(odd, {{"Z", "", "", "", "Sonne", "kein Stern"},
                  {"x7", "L", "", "P", "Planet", "groß"},
                  {},
                  {"", "", "", "", "Mond"}});
    files << dir.filePath(QStringLiteral("odd.json"));
    for (qsizetype k = 0; k < files.size(); ++k) {
        QFile file(files[k]);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SystemJson(k < 40 ? FromKvx(systems[k]) : odd));
    }
    QProcess check;
    const QString script =
        QStringLiteral("import json, sys, jsonschema\n"
                       "schema = json.load(open(sys.argv[1]))\n"
                       "jsonschema.Draft202012Validator.check_schema(schema)\n"
                       "for name in sys.argv[2:]:\n"
                       "    jsonschema.validate(json.load(open(name, encoding='utf-8')), schema,\n"
                       "                        cls=jsonschema.Draft202012Validator)\n");
    check.start(python, QStringList{QStringLiteral("-c"), script,
                                    QStringLiteral(KELVORAN_SOURCE_DIR
                                                   "/resources/kelvoran-system.schema.json")} +
                            files);
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
}

struct BadJson {
    const char* name;
    QByteArray json;
    const char* reason; // part of the message
};

std::ostream& operator<<(std::ostream& out, const BadJson& c) {
    return out << c.name;
}

class SheetFromBadJson : public ::testing::TestWithParam<BadJson> {};

TEST_P(SheetFromBadJson, IsRefusedWithAClearMessage) {
    try {
        SheetFromJson(GetParam().json, QStringLiteral("BETA.json"));
        ADD_FAILURE() << "accepted";
    } catch (const FileError& error) {
        EXPECT_EQ(error.FailureKind(), FileError::Kind::InvalidFormat);
        EXPECT_TRUE(error.Message().startsWith(
            QStringLiteral("Die Datei BETA.json ist keine g\u00fcltige Kelvoran-JSON-Datei: ")))
            << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains(QString::fromUtf8(GetParam().reason)))
            << error.Message().toStdString();
    }
}

QByteArray Ours(const char* rows) {
    return QByteArray(R"({"format": "kelvoran-system", "version": 1, "rows": )") + rows + "}";
}

const std::vector<BadJson> BadJsonCases = {

    BadJson{"NotJson", "Bahn;Lebenszone\r\n", "kein g\u00fcltiges JSON"},
    BadJson{"Empty", "", "kein g\u00fcltiges JSON"},
    BadJson{"OtherJson", R"({"name": "Planet-1"})", "nicht im Format"},
    BadJson{"Array", "[1, 2]", "nicht im Format"},
    BadJson{"LaterVersion", R"({"format": "kelvoran-system", "version": 2, "rows": []})",
            "unbekannte Version 2"},
    BadJson{"NoRows", R"({"format": "kelvoran-system", "version": 1})", "rows"},
    BadJson{"RowNotAList", Ours(R"(["1;L"])"), "Zeile 1 ist keine Liste"},
    BadJson{"CellNotText", Ours(R"([["1", 2]])"), "Zeile 1, Zelle 2 ist kein Text"},
    BadJson{"Semicolon", Ours(R"([["1"], ["Gas;Riese"]])"),
            "Zeile 2, Zelle 1 enth\u00e4lt \u201e;\u201c"},
    BadJson{"LineBreak", Ours(R"([["a\nb"]])"), "Zeilenumbruch"},
    BadJson{"OutsideWindows1252", Ours(R"([["\u0416"]])"), "au\u00dferhalb von Windows-1252"},
    BadJson{
        "SeventeenCells",
        Ours(R"([["1","2","3","4","5","6","7","8","9","10","11","12","13","14","15","16","17"]])"),
        "mehr als 16 Zellen"},
    BadJson{"TooLongARow", Ours(("[[\"" + std::string(250, 'x') + "\", \"yyyyy\"]]").c_str()),
            "l\u00e4nger als eine Zeile"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SheetFromBadJson, ::testing::ValuesIn(BadJsonCases));

TEST(SheetFromJson, EmptySystemAndShortRows) {
    const SystemSheet sheet = SheetFromJson(Ours(R"([[], ["1", "L"]])"), QStringLiteral("X.json"));
    EXPECT_EQ(sheet.RowCount(), 4);
    EXPECT_EQ(sheet.CellText(colName, 0), "Name");
    EXPECT_EQ(sheet.CellText(colLifeZone, 2), "L");
    EXPECT_EQ(SheetFromJson(Ours("[]"), QStringLiteral("X.json")).RowCount(), 2);
}

} // namespace
} // namespace kelvoran
