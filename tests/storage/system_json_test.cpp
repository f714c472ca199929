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

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kelvoran {
namespace {

using testing::AddRows;
using testing::ToKvx;

SystemSheet FromKvx(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadSystemText(buffer);
}

// The bytes of a pipe: they come a piece at a time, and cannot be read again.
// With `good`, reading fails after that many bytes, as on a failing disk.
class PipedBytes : public QIODevice {
public:
    explicit PipedBytes(QByteArray bytes, qint64 good = -1)
        : bytes_(std::move(bytes)), good_(good < 0 ? bytes_.size() : good) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override {
        if (at_ >= good_ && good_ < bytes_.size())
            return -1;
        const qint64 n = std::min<qint64>({size, 1000, good_ - at_});
        std::memcpy(data, bytes_.constData() + at_, static_cast<std::size_t>(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 good_;
    qint64 at_ = 0;
};

// The sheet a JSON holds, read from a device as a file is, a buffer at a
// time.
SystemSheet FromJsonDevice(const QByteArray& json, const QString& name) {
    QBuffer buffer;
    buffer.setData(json);
    buffer.open(QIODevice::ReadOnly);
    return SheetFromJson(buffer, name);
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
    // Empty cells have no key; name and type are always there.
    for (const char* empty : {"climate", "population", "dataGrid"})
        EXPECT_FALSE(moon.contains(QLatin1String(empty))) << empty;
    ASSERT_EQ(system[QStringLiteral("otherRows")].toArray().size(), 1);
    EXPECT_EQ(system[QStringLiteral("otherRows")][0][QStringLiteral("row")].toInt(), 5);
    EXPECT_EQ(root[QStringLiteral("rows")].toArray().size(), 5);
}

// Each kind of body has the fields of its kind, each from its own cell, but
// none for an empty cell (RS-10), name and type always. Every cell of these
// rows differs, so a value under another key shows.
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
                   R"({"kind":"station","name":"RS-10","row":10,"satellites":0,"stations":0,)"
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
    // Many buffers long, read from a device as from a file.
    ASSERT_GT(json.size(), 10 * 65536);
    EXPECT_EQ(ToKvx(FromJsonDevice(json, QStringLiteral("X.json"))).toStdString(),
              ToKvx(sheet).toStdString());
    // A fault after many buffers is placed as in the bytes: the last row's
    // line, its first column.
    QByteArray broken = json;
    broken.insert(broken.lastIndexOf("\n[") + 1, '@');
    const qsizetype line = broken.left(broken.indexOf('@')).count('\n') + 1;
    const std::string where =
        "kein g\u00fcltiges JSON (Zeile " + std::to_string(line) + ", Spalte 1)";
    for (const bool device : {false, true}) {
        try {
            device ? FromJsonDevice(broken, QStringLiteral("X.json"))
                   : SheetFromJson(broken, QStringLiteral("X.json"));
            ADD_FAILURE() << "accepted";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Reason().toStdString(), where) << device;
        }
    }
}

// The files checked against the system's schema.
std::optional<std::string> SchemaCheck(const QStringList& files, bool refused = false) {
    return testing::SchemaCheck(QStringLiteral("kelvoran-system.schema.json"), files, refused);
}

using testing::NoJsonSchema;

// Exports of rolled, edited and odd sheets validate against the schema in
// the repository, checked by Debian's python3-jsonschema.
TEST(SystemJson, ValidAgainstTheSchema) {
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
    const std::optional<std::string> failed = SchemaCheck(files);
    if (!failed)
        GTEST_SKIP() << NoJsonSchema;
    EXPECT_EQ(*failed, "");
}

// A damaged or foreign JSON is refused as a file that is no system file is:
// of the kind InvalidFormat, its message the lead below and the reason.
struct BadJson {
    const char* name;
    QByteArray json;
    const char* reason; // the whole reason, or its beginning where it ends in "..."
};

std::ostream& operator<<(std::ostream& out, const BadJson& c) {
    return out << c.name;
}

class SheetFromBadJson : public ::testing::TestWithParam<BadJson> {};

TEST_P(SheetFromBadJson, IsRefusedWithAClearMessage) {
    const QString lead =
        QStringLiteral("Die Datei BETA.json ist keine g\u00fcltige Kelvoran-JSON-Datei: ");
    QString reason = QString::fromUtf8(GetParam().reason);
    const bool beginning = reason.endsWith(QStringLiteral("..."));
    if (beginning)
        reason.chop(3);
    try {
        SheetFromJson(GetParam().json, QStringLiteral("BETA.json"));
        ADD_FAILURE() << "accepted";
    } catch (const FileError& error) {
        EXPECT_EQ(error.FailureKind(), FileError::Kind::InvalidFormat);
        // Read from a device, the same message.
        try {
            FromJsonDevice(GetParam().json, QStringLiteral("BETA.json"));
            ADD_FAILURE() << "accepted from a device";
        } catch (const FileError& fromDevice) {
            EXPECT_EQ(fromDevice.Message().toStdString(), error.Message().toStdString());
        }
        // And through a pipe, whose bytes are not read again to find the place.
        try {
            PipedBytes pipe(GetParam().json);
            SheetFromJson(pipe, QStringLiteral("BETA.json"));
            ADD_FAILURE() << "accepted from a pipe";
        } catch (const FileError& fromPipe) {
            EXPECT_EQ(fromPipe.Message().toStdString(), error.Message().toStdString());
        }
        if (beginning) {
            EXPECT_TRUE(error.Message().startsWith(lead + reason)) << error.Message().toStdString();
        } else {
            EXPECT_EQ(error.Message().toStdString(), (lead + reason).toStdString());
            EXPECT_EQ(error.Reason().toStdString(), reason.toStdString());
        }
    }
}

// The 16 column headers as our export writes them, one changed or some
// taken away or added.
QByteArray Header(int count = 16, int changed = -1, const char* instead = "") {
    static const char* const names[] = {
        "Bahn",         "Lebenszone", "Begleiter",    "Name",     "Typ",
        "Größe",        "Atmosphäre", "Hydrografik",  "Klimatyp", "Bevölkerungsgrad",
        "Siedlungstyp", "Justizgrad", "Kriminalität", "Service",  "Verfügbarkeit",
        "Datenraster"};
    QByteArray header = "[";
    for (int c = 0; c < count; ++c) {
        if (c > 0)
            header += ", ";
        header += c == changed ? QByteArray(instead) : '"' + QByteArray(names[c % 16]) + '"';
    }
    return header + "]";
}

const QByteArray System = R"({"centralStars": [], "lifeZone": [], "orbits": [], "otherRows": []})";

// Ours in everything but what a case changes: no "system" or "header" at all
// where given as empty.
QByteArray Ours(const QByteArray& rows, const QByteArray& system = System,
                const QByteArray& header = Header()) {
    QByteArray json = R"({"format": "kelvoran-system", "version": 1, )";
    if (!system.isEmpty())
        json += R"("system": )" + system + ", ";
    if (!header.isEmpty())
        json += R"("header": )" + header + ", ";
    return json + R"("rows": )" + rows + "}";
}

const std::vector<BadJson> BadJsonCases = {
    // Parse errors name the line and the column where the fault lies, in
    // characters: "Größe € 🚀" is 10 columns but 16 bytes of UTF-8 and 11
    // UTF-16 units.
    BadJson{"NotJson", "Bahn;Lebenszone\r\n", "kein g\u00fcltiges JSON (Zeile 1, Spalte ..."},
    BadJson{"Empty", "", "kein g\u00fcltiges JSON (Zeile 1, Spalte 1)"},
    BadJson{"StrayWord", R"({"format": x})", "kein g\u00fcltiges JSON (Zeile 1, Spalte 12)"},
    BadJson{"ThirdLine", "{\n\"a\":\n  x}", "kein g\u00fcltiges JSON (Zeile 3, Spalte 3)"},
    BadJson{"CharactersNotBytes",
            "{\r\n  \"name\": \"Gr\xc3\xb6\xc3\x9f"
            "e \xe2\x82\xac \xf0\x9f\x9a\x80\", \"x\": y\r\n}",
            "kein g\u00fcltiges JSON (Zeile 2, Spalte 29)"},
    BadJson{"LoneCarriageReturns", "{\"a\":\r\r@}", "kein g\u00fcltiges JSON (Zeile 3, Spalte 1)"},
    BadJson{"ByteOrderMarkIsNoColumn", "\xef\xbb\xbf{\"a\": x}",
            "kein g\u00fcltiges JSON (Zeile 1, Spalte 7)"},
    BadJson{"CutOff", "{\"format\": \"kelvoran-system\",\n \"version\": 1,\n",
            "kein g\u00fcltiges JSON (Zeile 3, Spalte 1)"},
    // Foreign JSON, and JSON that names our format but lacks what we write.
    BadJson{"OtherJson", R"({"name": "Planet-1"})", "nicht im Format \u201ekelvoran-system\u201c"},
    BadJson{"Array", "[1, 2]", "nicht im Format \u201ekelvoran-system\u201c"},
    BadJson{"OursInAnArray", "[" + Ours("[]") + "]", "nicht im Format \u201ekelvoran-system\u201c"},
    BadJson{"LaterVersion", R"({"format": "kelvoran-system", "version": 2, "rows": []})",
            "unbekannte Version 2"},
    BadJson{"NoSystem", Ours("[]", ""),
            "nicht im Format \u201ekelvoran-system\u201c (die Gliederung \u201esystem\u201c "
            "fehlt)"},
    BadJson{"SystemNotAnObject", Ours("[]", "[]"),
            "nicht im Format \u201ekelvoran-system\u201c (die Gliederung \u201esystem\u201c "
            "fehlt)"},
    BadJson{"SystemWithoutOrbits",
            Ours("[]", R"({"centralStars": [], "lifeZone": [], "otherRows": []})"),
            "nicht im Format \u201ekelvoran-system\u201c (die Liste \u201esystem.orbits\u201c "
            "fehlt)"},
    BadJson{"LifeZoneNotAList",
            Ours("[]", R"({"centralStars": [], "lifeZone": 3, "orbits": [], "otherRows": []})"),
            "nicht im Format \u201ekelvoran-system\u201c (die Liste \u201esystem.lifeZone\u201c "
            "fehlt)"},
    BadJson{"NoHeader", Ours("[]", System, ""),
            "nicht im Format \u201ekelvoran-system\u201c (die Kopfzeile \u201eheader\u201c "
            "fehlt)"},
    BadJson{"HeaderNotAList", Ours("[]", System, R"("Bahn;Lebenszone")"),
            "nicht im Format \u201ekelvoran-system\u201c (die Kopfzeile \u201eheader\u201c "
            "fehlt)"},
    BadJson{"HeaderOf15", Ours("[]", System, Header(15)),
            "nicht im Format \u201ekelvoran-system\u201c (die Kopfzeile \u201eheader\u201c hat "
            "15 statt 16 Spalten)"},
    BadJson{"HeaderOf17", Ours("[]", System, Header(17)),
            "nicht im Format \u201ekelvoran-system\u201c (die Kopfzeile \u201eheader\u201c hat "
            "17 statt 16 Spalten)"},
    BadJson{"HeaderOtherName", Ours("[]", System, Header(16, 5, R"("Grösse")")),
            "nicht im Format \u201ekelvoran-system\u201c (Spalte 6 der Kopfzeile "
            "\u201eheader\u201c ist nicht \u201eGr\u00f6\u00dfe\u201c)"},
    BadJson{"HeaderInOtherCase", Ours("[]", System, Header(16, 0, R"("bahn")")),
            "nicht im Format \u201ekelvoran-system\u201c (Spalte 1 der Kopfzeile "
            "\u201eheader\u201c ist nicht \u201eBahn\u201c)"},
    BadJson{"HeaderCellNotText", Ours("[]", System, Header(16, 15, "null")),
            "nicht im Format \u201ekelvoran-system\u201c (Spalte 16 der Kopfzeile "
            "\u201eheader\u201c ist nicht \u201eDatenraster\u201c)"},
    // Ours, but rows a system file cannot hold.
    BadJson{"NoRows",
            R"({"format": "kelvoran-system", "version": 1, "system": )" + System +
                R"(, "header": )" + Header() + "}",
            "die Liste \u201erows\u201c fehlt"},
    BadJson{"RowNotAList", Ours(R"(["1;L"])"), "Zeile 1 ist keine Liste von Zellen"},
    BadJson{"CellNotText", Ours(R"([["1", 2]])"), "Zeile 1, Zelle 2 ist kein Text"},
    BadJson{"Semicolon", Ours(R"([["1"], ["Gas;Riese"]])"),
            "Zeile 2, Zelle 1 enth\u00e4lt \u201e;\u201c oder einen Zeilenumbruch, den eine "
            "Systemdatei nicht halten kann"},
    BadJson{"LineBreak", Ours(R"([["a\nb"]])"),
            "Zeile 1, Zelle 1 enth\u00e4lt \u201e;\u201c oder einen Zeilenumbruch, den eine "
            "Systemdatei nicht halten kann"},
    BadJson{"OutsideWindows1252", Ours(R"([["\u0416"]])"),
            "Zeile 1, Zelle 1 enth\u00e4lt Zeichen au\u00dferhalb von Windows-1252"},
    BadJson{
        "SeventeenCells",
        Ours(R"([["1","2","3","4","5","6","7","8","9","10","11","12","13","14","15","16","17"]])"),
        "Zeile 1 hat mehr als 16 Zellen"},
    // Typing refuses Ctrl-Z, which ends a system file for its reader: the
    // import refuses it as it refuses a line break.
    BadJson{"CtrlZ", Ours(R"([["Pla\u001anet-2"]])"),
            "Zeile 1, Zelle 1 enth\u00e4lt \u201e;\u201c oder einen Zeilenumbruch, den eine "
            "Systemdatei nicht halten kann"},
    // JSON forbids raw control characters in strings and bytes that are no
    // UTF-8; the escaped \u0001 a system file can hold is taken.
    BadJson{"RawControlCharacter", Ours("[[\"a\x01b\"]]"),
            "kein g\u00fcltiges JSON (Zeile 1, Spalte ..."},
    BadJson{"RawCtrlZ", Ours("[[\"a\x1a\"]]"), "kein g\u00fcltiges JSON (Zeile 1, Spalte ..."},
    BadJson{"NotUtf8",
            Ours("[[\"Gr\xf6\xdf"
                 "e\"]]"),
            "kein g\u00fcltiges JSON (Zeile 1, Spalte ..."},
    BadJson{"LoneSurrogate", Ours(R"([["\ud800"]])"),
            "kein g\u00fcltiges JSON (Zeile 1, Spalte ..."},
    BadJson{"NestedTooDeep", "{\"x\": " + QByteArray(100, '[') + QByteArray(100, ']') + "}",
            "mehr als 64 Ebenen tief verschachtelt (Zeile 1, Spalte 70)"},
    // The version as it stands, or what it lacks.
    BadJson{"NoVersion", R"({"format": "kelvoran-system", "rows": []})",
            "die Angabe \u201eversion\u201c fehlt"},
    BadJson{"VersionAsText", R"({"format": "kelvoran-system", "version": "1", "rows": []})",
            "die Angabe \u201eversion\u201c ist keine Zahl"},
    BadJson{"VersionBeyondAnyInteger",
            R"({"format": "kelvoran-system", "version": 18446744073709551617, "rows": []})",
            "unbekannte Version 18446744073709551617"},
    BadJson{"VersionAsFraction", R"({"format": "kelvoran-system", "version": 1.5, "rows": []})",
            "unbekannte Version 1.5"},
    // The first fault of a row is told, but too many cells before all.
    BadJson{
        "SeventeenCellsOneNotText",
        Ours(R"([["1",2,"3","4","5","6","7","8","9","10","11","12","13","14","15","16","17"]])"),
        "Zeile 1 hat mehr als 16 Zellen"},
    BadJson{"SecondRowBad", Ours(R"([["1"], ["a", null, "\u0416"]])"),
            "Zeile 2, Zelle 2 ist kein Text"},
    BadJson{"OneCellLongerThanALine", Ours(("[[\"" + std::string(300, 'x') + "\"]]").c_str()),
            "Zeile 1 ist l\u00e4nger als eine Zeile der Systemdatei (254 Zeichen)"},
    BadJson{"TooLongARow", Ours(("[[\"" + std::string(250, 'x') + "\", \"yyyyy\"]]").c_str()),
            "Zeile 1 ist l\u00e4nger als eine Zeile der Systemdatei (254 Zeichen)"},
    // A value far longer than any cell is refused before it is read whole:
    // in a row as a row too long, after the row's own first fault.
    BadJson{"OneCellOfAMegabyte",
            Ours(QByteArray("[[\"") + QByteArray(1 << 20, 'x') + QByteArray("\"]]")),
            "Zeile 1 ist l\u00e4nger als eine Zeile der Systemdatei (254 Zeichen)"},
    BadJson{"EscapesOfAMegabyte",
            Ours("[[\"" + QByteArray("\\u00e4").repeated(1 << 17) + QByteArray("\"]]")),
            "Zeile 1 ist l\u00e4nger als eine Zeile der Systemdatei (254 Zeichen)"},
    BadJson{"FaultBeforeAHugeCell",
            Ours(QByteArray("[[\"a;b\", \"") + QByteArray(1 << 20, 'x') + QByteArray("\"]]")),
            "Zeile 1, Zelle 1 enth\u00e4lt \u201e;\u201c oder einen Zeilenumbruch, den eine "
            "Systemdatei nicht halten kann"},
    BadJson{"HugeStringElsewhere",
            QByteArray(R"({"format": "kelvoran-system", "note": ")") + QByteArray(7 << 20, 'x') +
                QByteArray(R"(", "version": 1})"),
            "ein einzelner Wert ist l\u00e4nger als 6 MiB (Zeile 1, Spalte 6291498)"},
    BadJson{"HugeNumber",
            QByteArray(R"({"format": "kelvoran-system", "version": 1.)") +
                QByteArray(7 << 20, '0') + QByteArray("}"),
            "ein einzelner Wert ist l\u00e4nger als 6 MiB (Zeile 1, ..."},
};

INSTANTIATE_TEST_SUITE_P(Cases, SheetFromBadJson, ::testing::ValuesIn(BadJsonCases));

// The longest value the reader takes whole: a cell of 254 characters, each
// written as an escape.
TEST(SheetFromJson, ACellOfEscapesUpToTheLongestIsRead) {
    const QByteArray json = Ours("[[\"" + QByteArray("\\u00e4").repeated(254) + "\"]]");
    const SystemSheet sheet = SheetFromJson(json, QStringLiteral("X.json"));
    EXPECT_EQ(sheet.CellText(0, 1), std::string(254, '\xE4'));
    EXPECT_EQ(FromJsonDevice(json, QStringLiteral("X.json")).CellText(0, 1),
              std::string(254, '\xE4'));
}

// What the import refuses as not ours, the schema refuses too: a file valid
// against the schema always opens.
TEST(SheetFromJson, SchemaRefusesWhatIsNotOurs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    const QString notOurs = QStringLiteral("nicht im Format \u201ekelvoran-system\u201c (");
    for (const BadJson& c : BadJsonCases) {
        if (!QString::fromUtf8(c.reason).startsWith(notOurs))
            continue;
        files << dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".json"));
        QFile file(files.back());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.json);
    }
    ASSERT_GE(files.size(), 5);
    const std::optional<std::string> failed = SchemaCheck(files, true);
    if (!failed)
        GTEST_SKIP() << NoJsonSchema;
    EXPECT_EQ(*failed, "");
}

// Whatever sheet our export writes, the import takes back to the same system
// file: empty, blank rows only, odd texts, and a row at the line's limit.
TEST(SheetFromJson, AcceptsEveryExport) {
    SystemSheet empty;
    SystemSheet blank;
    AddRows(blank, {{}, {}, {}});
    SystemSheet odd;
    AddRows(odd, {{"Z", "", "", "", "Sonne", "kein Stern"},
                  {"x7", "L", "", "P", "Planet", "gro\xdf"},
                  {},
                  {"", "", "", "", "Mond"}});
    SystemSheet full;
    // 16 cells and their 15 ";": 15 * 14 + 29 + 15 = 254 characters.
    std::vector<std::string> cells(ColumnCount, std::string(14, 'a'));
    cells.back().append(15, 'z');
    AddRows(full, {cells});
    for (const SystemSheet* sheet : {&empty, &blank, &odd, &full}) {
        const QByteArray json = SystemJson(*sheet);
        try {
            EXPECT_EQ(ToKvx(SheetFromJson(json, QStringLiteral("X.json"))).toStdString(),
                      ToKvx(*sheet).toStdString());
            EXPECT_EQ(ToKvx(FromJsonDevice(json, QStringLiteral("X.json"))).toStdString(),
                      ToKvx(*sheet).toStdString());
        } catch (const FileError& error) {
            ADD_FAILURE() << error.Message().toStdString() << "\n" << json.toStdString();
        }
    }
}

// What the system file reader takes, the import takes back: every line it
// reads, up to the longest it keeps, goes through JSON to the same bytes.
TEST(SheetFromJson, TakesEveryRowTheSystemFileReaderTakes) {
    const std::string x240(240, 'x');
    const std::vector<std::string> lines = {
        "Bahn;" + x240,                               // 245 characters, 14 separators dropped
        "1;" + x240 + std::string(13, ';'),           // 255 characters, kept whole
        std::string(15, ';') + std::string(239, 'z'), // the last cell at the line's end
        "1;" + std::string(300, 'y'),                 // cut by the reader
        "a\x01b;\x7f;\x81\x8d\x8f\x90\x9d",           // control and undefined bytes
    };
    std::string header;
    for (const std::string_view text : HeaderTexts)
        header.append(text).append(";");
    header.back() = '\r';
    header += '\n';
    for (const std::string& line : lines) {
        const QByteArray kvx = ToKvx(FromKvx(QByteArray::fromStdString(header + line + "\r\n")));
        ASSERT_EQ(FromKvx(kvx).RowCount(), 3) << line;
        const QByteArray json = SystemJson(FromKvx(kvx));
        try {
            EXPECT_EQ(ToKvx(SheetFromJson(json, QStringLiteral("X.json"))).toStdString(),
                      kvx.toStdString());
        } catch (const FileError& error) {
            ADD_FAILURE() << error.Message().toStdString() << "\n" << line;
        }
    }
}

// Our own export with a byte order mark before it, and with its keys in
// another order, as another program may write it; a later key of a name
// replaces an earlier one.
TEST(SheetFromJson, ByteOrderMarkAndKeysInAnyOrder) {
    const QByteArray rows = R"([["1", "L", "", "Planet-1"], ["2"]])";
    const QByteArray json = "\xef\xbb\xbf{\"rows\": [[\"gone\"]], \"rows\": " + rows +
                            R"(, "header": )" + Header() + R"(, "system": )" + System +
                            R"(, "version": 1.0, "format": "kelvoran-system"})";
    const SystemSheet sheet = SheetFromJson(json, QStringLiteral("X.json"));
    EXPECT_EQ(sheet.RowCount(), 4);
    EXPECT_EQ(sheet.CellText(colName, 1), "Planet-1");
    EXPECT_EQ(sheet.CellText(colOrbit, 2), "2");
}

// Standard input is told by its first character: a JSON object, also after
// a byte order mark or blank lines; a system file or anything else is not.
TEST(SheetFromJson, LooksLikeJson) {
    EXPECT_TRUE(LooksLikeJson("{}"));
    EXPECT_TRUE(LooksLikeJson(" \r\n\t{\"format\": 1}"));
    EXPECT_TRUE(LooksLikeJson("\xEF\xBB\xBF{\"format\": 1}"));
    EXPECT_TRUE(LooksLikeJson("\xEF\xBB\xBF\n  {"));
    EXPECT_FALSE(LooksLikeJson(""));
    EXPECT_FALSE(LooksLikeJson("\xEF\xBB\xBF"));
    EXPECT_FALSE(LooksLikeJson("Bahn;Lebenszone;Begleiter\r\n"));
    EXPECT_FALSE(LooksLikeJson("[{}]"));
    EXPECT_FALSE(LooksLikeJson("\xEF\xBB{"));
}

// A read that fails is told as a failed read, not as JSON cut short or as
// a row the file could not hold, wherever it stops.
TEST(SheetFromJson, AFailedReadIsAReadError) {
    SystemSheet sheet;
    AddRows(sheet, {{"1", "", "", "Planet-1", "Planet"}, {"", "", "", "RS-1", "RS"}});
    const QByteArray json = SystemJson(sheet);
    for (const qint64 good : {qint64{0}, qint64{1}, json.size() / 2, json.size() - 2}) {
        PipedBytes device(json, good);
        try {
            SheetFromJson(device, QStringLiteral("BETA.json"));
            ADD_FAILURE() << "accepted after " << good << " bytes";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Message().toStdString(),
                      "Die Datei BETA.json konnte nicht gelesen werden: Lesefehler")
                << good;
        }
    }
}

TEST(SheetFromJson, EmptySystemAndShortRows) {
    const SystemSheet sheet = SheetFromJson(Ours(R"([[], ["1", "L"]])"), QStringLiteral("X.json"));
    EXPECT_EQ(sheet.RowCount(), 4);
    EXPECT_EQ(sheet.CellText(colName, 0), "Name");
    EXPECT_EQ(sheet.CellText(colLifeZone, 2), "L");
    EXPECT_EQ(SheetFromJson(Ours("[]"), QStringLiteral("X.json")).RowCount(), 2);
}

// Notes and marks as fields of the structure: on every kind of row (a
// star, a body, a station of a moon, a blank row among the other rows) and
// on the system, through the JSON and back, from bytes and from a device.
SystemSheet NotedSheet() {
    SystemSheet sheet;
    AddRows(sheet, {{"Z", "", "", "Sonne-1", "Sonne", "Ha G"},
                    {"6", "", "", "Planet-2", "Planet", "7"},
                    {"", "", "12", "Mond-3", "Mond", "2"},
                    {"", "", "", "RS-4", "RS"},
                    {},
                    {"", "", "", "", "Etwas"}});
    return sheet;
}

SystemNotes EveryNote() {
    SystemNotes notes;
    notes.SetMarks(SystemMarks{Note{"# System\n\n*Anfang*; \u201eHafen\u201c", false}, true,
                               0b0000'0010'0000'1000});
    notes.SetRow(1, RowNotes{Note{"Stern", true}, false});
    notes.SetRow(2, RowNotes{Note{"- Minen\n- \u2603", false}, true});
    notes.SetRow(4, RowNotes{Note{"Station \"4\"\\", true}, true});
    notes.SetRow(5, RowNotes{Note{}, true});
    notes.SetRow(6, RowNotes{Note{"Unbekannt", true}, false});
    notes.AddUnplaced(UnplacedNote{"alt", "Zeile 9 \u201eX\u201c (Planet)"});
    return notes;
}

TEST(SystemJsonNotes, ComeBackFromTheExport) {
    const SystemSheet sheet = NotedSheet();
    const QByteArray json = SystemJson(sheet, EveryNote());
    JsonSystem read = SystemFromJson(json, QStringLiteral("X.json"));
    EXPECT_EQ(read.notes, EveryNote());
    EXPECT_EQ(ToKvx(read.sheet).toStdString(), ToKvx(sheet).toStdString());
    QBuffer buffer;
    buffer.setData(json);
    buffer.open(QIODevice::ReadOnly);
    read = SystemFromJson(buffer, QStringLiteral("X.json"));
    EXPECT_EQ(read.notes, EveryNote());

    // Where they stand: a row's beside its fields, the system's in it.
    const QJsonObject system =
        QJsonDocument::fromJson(json).object()[QStringLiteral("system")].toObject();
    const QJsonObject station =
        system[QStringLiteral("orbits")][0][QStringLiteral("body")][QStringLiteral("satellites")][0]
              [QStringLiteral("stations")][0]
                  .toObject();
    EXPECT_EQ(station[QStringLiteral("note")][QStringLiteral("text")].toString(),
              QStringLiteral("Station \"4\"\\"));
    EXPECT_TRUE(station[QStringLiteral("hidden")].toBool());
    EXPECT_TRUE(system[QStringLiteral("otherRows")][0][QStringLiteral("hidden")].toBool());
    EXPECT_EQ(QJsonDocument(system[QStringLiteral("hiddenColumns")].toArray())
                  .toJson(QJsonDocument::Compact)
                  .toStdString(),
              "[3,9]");
    // A row without notes has no such fields.
    EXPECT_FALSE(
        system[QStringLiteral("orbits")][0][QStringLiteral("body")][QStringLiteral("satellites")][0]
            .toObject()
            .contains(QStringLiteral("note")));

    // Without notes the export is what it always was.
    EXPECT_EQ(SystemJson(sheet, SystemNotes()), SystemJson(sheet));
    EXPECT_TRUE(SystemFromJson(SystemJson(sheet), QStringLiteral("X.json")).notes.Empty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("noted.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
    file.close();
    const std::optional<std::string> failed = SchemaCheck({file.fileName()});
    if (!failed)
        GTEST_SKIP() << NoJsonSchema;
    EXPECT_EQ(*failed, "");
}

// Notes that are not as the export writes them are refused, as any other
// field of ours that is not; a note of a row the file does not have is kept
// without a row.
TEST(SystemJsonNotes, WhatIsNotOursIsRefusedAndNothingIsLost) {
    const QByteArray rows = R"([["1", "", "", "P", "Planet"]])";
    const auto system = [](const QByteArray& fields, const QByteArray& body = {}) {
        return R"({"centralStars": [], "lifeZone": [], "orbits": [{"orbit": 1, "lifeZone": false, )"
               R"("body": {"row": 1, "kind": "planet", "name": "P", "type": "Planet", )" +
               body + R"("stations": [], "satellites": []}}], "otherRows": [])" + fields + "}";
    };
    struct Case {
        const char* what;
        QByteArray system;
        const char* reason; // "" where it is taken
    };
    const std::vector<Case> cases = {
        {"note without text", system("", R"("note": {"hidden": true}, )"),
         "die Angabe \u201enote (Zeile 1)\u201c ist ung\u00fcltig"},
        {"hidden not a flag", system("", R"("hidden": "ja", )"),
         "die Angabe \u201ehidden (Zeile 1)\u201c ist ung\u00fcltig"},
        {"system note as text", system(R"(, "note": "x")"),
         "die Angabe \u201esystem.note\u201c ist ung\u00fcltig"},
        {"column 16", system(R"(, "hiddenColumns": [16])"),
         "die Angabe \u201esystem.hiddenColumns\u201c ist ung\u00fcltig"},
        {"unplaced without origin", system(R"(, "unplacedNotes": [{"text": "x"}])"),
         "die Angabe \u201esystem.unplacedNotes\u201c ist ung\u00fcltig"},
        {"note without a row",
         system(R"(, "otherRows": [{"reason": "blank", "note": {"text": "x", "hidden": true}}])"),
         "die Angabe \u201erow\u201c ist ung\u00fcltig"},
        {"nested too deep", system(R"(, "note": )" + QByteArray(70, '[') + QByteArray(70, ']')),
         "mehr als 64 Ebenen tief verschachtelt ..."},
        {"keys in any order",
         system(R"(, "hidden": true)", R"("note": {"hidden": false, "text": "y"}, )"), ""},
    };
    for (const Case& c : cases) {
        const QByteArray json = Ours(rows, c.system);
        try {
            const JsonSystem read = SystemFromJson(json, QStringLiteral("X.json"));
            EXPECT_STREQ(c.reason, "") << c.what;
            EXPECT_TRUE(read.notes.SystemHidden()) << c.what;
            EXPECT_EQ(read.notes.Row(1).note, (Note{"y", false})) << c.what;
        } catch (const FileError& error) {
            const std::string reason = error.Reason().toStdString();
            const std::string expected = c.reason;
            if (expected.ends_with("..."))
                EXPECT_EQ(reason.substr(0, expected.size() - 3),
                          expected.substr(0, expected.size() - 3))
                    << c.what;
            else
                EXPECT_EQ(reason, expected) << c.what;
        }
    }

    const JsonSystem far = SystemFromJson(
        Ours(
            rows,
            system(
                R"(, "otherRows": [{"row": 7, "reason": "blank", "note": {"text": "weit", "hidden": true}}])")),
        QStringLiteral("X.json"));
    EXPECT_EQ(far.notes.Unplaced(), (std::vector<UnplacedNote>{{"weit", "Zeile 7"}}));
}

} // namespace
} // namespace kelvoran
