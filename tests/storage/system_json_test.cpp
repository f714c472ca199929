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

// Each kind of body has the fields of its kind, each from its own cell.
// Every cell of these rows differs, so a value under another key shows.
struct BodyFields {
    const char* path;   // from "system", keys and list indexes by "/"
    const char* fields; // compact, each list as its length, each object as "{}"
};

std::ostream& operator<<(std::ostream& out, const BodyFields& c) {
    return out << c.path;
}

class SystemJsonBody : public ::testing::TestWithParam<BodyFields> {};

QJsonObject EveryKindOfBody() {
    SystemSheet sheet;
    AddRows(sheet,
            {{"Z", "", "", "Sonne-1", "Sonne", "Ha G"},
             {"1", "L", "", "Stern-2", "Sonne", "Ha K"},
             {"2", "-"},
             {"3"},
             {"4", "", "", "Gas-5", "Gasriese", "gG"},
             {"5", "L", "", "Ast-6", "Asteroiden"},
             {"6", "", "", "Planet-7", "Planet", "7", "standard", "40%", "5", "6", "Hom", "4", "5",
              "6", "7", "Ja"},
             {"", "", "", "RS-8", "RS", "", "", "", "", "2", "Mil", "9", "10", "8", "3", "Nein"},
             {"", "", "12", "Mond-9", "Mond", "2", "keine", "0%", "x", "1", "Bio", "11", "12", "13",
              "14", "Ja"},
             {"", "", "", "RS-10", "RS"},
             {"", "", "20", "Ring-11", "Ring"}});
    return QJsonDocument::fromJson(SystemJson(sheet)).object();
}

TEST_P(SystemJsonBody, HasTheFieldsOfItsKind) {
    static const QJsonObject root = EveryKindOfBody();
    QJsonValue value = root[QStringLiteral("system")];
    for (const QString& step : QString::fromUtf8(GetParam().path).split(u'/')) {
        bool index = false;
        const int i = step.toInt(&index);
        value = index ? value.toArray()[i] : value.toObject()[step];
    }
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isArray())
            it.value() = it.value().toArray().size();
        else if (it.value().isObject())
            it.value() = QStringLiteral("{}");
    }
    EXPECT_EQ(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
              GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SystemJsonBody,
    ::testing::Values(
        BodyFields{"centralStars/0",
                   R"({"kind":"centralStar","name":"Sonne-1","row":1,"satellites":0,)"
                   R"("starType":"Ha G","stations":0,"type":"Sonne"})"},
        BodyFields{"orbits/0", R"({"body":"{}","lifeZone":true,"orbit":1})"},
        BodyFields{"orbits/0/body",
                   R"({"kind":"orbitingStar","name":"Stern-2","row":2,"satellites":0,)"
                   R"("starType":"Ha K","stations":0,"type":"Sonne"})"},
        BodyFields{"orbits/1/body", R"({"kind":"clearedOrbit","name":null,"row":3,)"
                                    R"("satellites":0,"stations":0,"type":null})"},
        BodyFields{"orbits/2/body", R"({"kind":"emptyOrbit","name":null,"row":4,)"
                                    R"("satellites":0,"stations":0,"type":null})"},
        BodyFields{"orbits/3/body", R"({"kind":"gasGiant","name":"Gas-5","row":5,"satellites":0,)"
                                    R"("sizeClass":"gG","stations":0,"type":"Gasriese"})"},
        BodyFields{"orbits/4", R"({"body":"{}","lifeZone":true,"orbit":5})"},
        BodyFields{"orbits/4/body", R"({"kind":"asteroidBelt","name":"Ast-6","row":6,)"
                                    R"("satellites":0,"stations":0,"type":"Asteroiden"})"},
        BodyFields{"orbits/5", R"({"body":"{}","lifeZone":false,"orbit":6})"},
        BodyFields{"orbits/5/body",
                   R"({"atmosphere":"standard","availability":7,"climate":5,"crime":5,)"
                   R"("dataGrid":"Ja","hydrography":40,"justice":4,"kind":"planet",)"
                   R"("name":"Planet-7","population":6,"row":7,"satellites":2,"service":6,)"
                   R"("settlement":"Hom","size":7,"stations":1,"type":"Planet"})"},
        BodyFields{"orbits/5/body/stations/0",
                   R"({"availability":3,"crime":10,"dataGrid":"Nein","justice":9,)"
                   R"("kind":"station","name":"RS-8","population":2,"row":8,"satellites":0,)"
                   R"("service":8,"settlement":"Mil","stations":0,"type":"RS"})"},
        BodyFields{"orbits/5/body/satellites/0",
                   R"({"atmosphere":"keine","availability":14,"climate":"x","crime":12,)"
                   R"("dataGrid":"Ja","distance":12,"hydrography":0,"justice":11,"kind":"moon",)"
                   R"("name":"Mond-9","population":1,"row":9,"satellites":0,"service":13,)"
                   R"("settlement":"Bio","size":2,"stations":1,"type":"Mond"})"},
        BodyFields{"orbits/5/body/satellites/0/stations/0",
                   R"({"availability":null,"crime":null,"dataGrid":null,"justice":null,)"
                   R"("kind":"station","name":"RS-10","population":null,"row":10,)"
                   R"("satellites":0,"service":null,"settlement":null,"stations":0,)"
                   R"("type":"RS"})"},
        BodyFields{"orbits/5/body/satellites/1",
                   R"({"distance":20,"kind":"ring","name":"Ring-11","row":11,"satellites":0,)"
                   R"("stations":0,"type":"Ring"})"}));

// Windows-1252 cells (0x80 to 0x9F are not Latin-1) and characters JSON
// escapes, in the rows and in the system's fields alike.
TEST(SystemJson, CodePageTextsAndEscapes) {
    SystemSheet sheet;
    const std::string name = "\x80\x8a\x9f \xe4\xff \"q\" a\\b\tc\x01/";
    AddRows(sheet, {{"1", "", "", name, "Planet", "", "\x93gro\xdf\x94"}});
    const QByteArray json = SystemJson(sheet);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    const QString expected =
        QString::fromUtf8("\u20ac\u0160\u0178 \u00e4\u00ff \"q\" a\\b\tc\x01/");
    EXPECT_EQ(root[QStringLiteral("rows")][0][colName].toString(), expected);
    const QJsonValue planet =
        root[QStringLiteral("system")][QStringLiteral("orbits")][0][QStringLiteral("body")];
    EXPECT_EQ(planet[QStringLiteral("name")].toString(), expected);
    EXPECT_EQ(planet[QStringLiteral("atmosphere")].toString(),
              QString::fromUtf8("\u201cgro\u00df\u201d"));
    EXPECT_EQ(ToKvx(SheetFromJson(json, QStringLiteral("X.json"))).toStdString(),
              ToKvx(sheet).toStdString());
}

// A sheet big enough to be built in parts: every row and every body in its
// place, in order, and back to the same system file.
TEST(SystemJson, ManyRowsInOrder) {
    SystemSheet sheet;
    int cursor = 1;
    constexpr int Orbits = 12'000;
    for (int orbit = 1; orbit <= Orbits; ++orbit) {
        sheet.SetCellInt(orbit, colOrbit, cursor);
        sheet.SetCellText("Planet-" + std::to_string(orbit) + (orbit % 7 == 0 ? "\xe4" : ""),
                          colName, cursor);
        sheet.SetCellText("Planet", colType, cursor);
        sheet.SetCellInt(orbit % 10, colSize, cursor);
        sheet.NextRow(cursor);
        sheet.SetCellText("Mond-" + std::to_string(orbit), colName, cursor);
        sheet.SetCellText("Mond", colType, cursor);
        sheet.SetCellInt(orbit % 100, colCompanion, cursor);
        sheet.NextRow(cursor);
    }
    const QByteArray json = SystemJson(sheet);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    const QJsonArray rows = root[QStringLiteral("rows")].toArray();
    const QJsonArray orbits = root[QStringLiteral("system")][QStringLiteral("orbits")].toArray();
    ASSERT_EQ(rows.size(), 2 * Orbits);
    ASSERT_EQ(orbits.size(), Orbits);
    for (int k = 0; k < Orbits; ++k) {
        const QJsonObject orbit = orbits[k].toObject();
        const QJsonValue body = orbit[QStringLiteral("body")];
        const QJsonValue moon = body[QStringLiteral("satellites")][0];
        ASSERT_EQ(orbit[QStringLiteral("orbit")].toInt(), k + 1);
        ASSERT_EQ(body[QStringLiteral("row")].toInt(), 2 * k + 1);
        ASSERT_EQ(body[QStringLiteral("size")].toInt(), (k + 1) % 10);
        ASSERT_EQ(moon[QStringLiteral("row")].toInt(), 2 * k + 2);
        ASSERT_EQ(moon[QStringLiteral("distance")].toInt(), (k + 1) % 100);
        ASSERT_EQ(body[QStringLiteral("name")], rows[2 * k][colName]) << "orbit " << k + 1;
        ASSERT_EQ(moon[QStringLiteral("name")], rows[2 * k + 1][colName]) << "orbit " << k + 1;
    }
    EXPECT_EQ(ToKvx(SheetFromJson(json, QStringLiteral("X.json"))).toStdString(),
              ToKvx(sheet).toStdString());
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
