// The sector file: what is written comes back byte for byte and validates
// against its schema; a damaged or foreign file is refused with a German
// reason; the sector's CSV lists its systems with their figures.
#include "generator/sector.h"
#include "generator/system_summary.h"
#include "storage/sector_file.h"
#include "storage/system_file.h"
#include "storage/system_json.h"
#include "storage_test_support.h"
#include "tests/support/secret_sector.h"
#include "tests/support/sheet_fixture.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelvoran {
namespace {

using testing::AddRows;
using testing::ToKvx;

Sector FromDevice(const QByteArray& json, const QString& name) {
    QBuffer buffer;
    buffer.setData(json);
    buffer.open(QIODevice::ReadOnly);
    return SectorFromJson(buffer, name);
}

// A rolled sector edited as a game master would: renamed systems with
// umlauts, quotes and a backslash, a system typed in by hand (no seed) whose
// cells hold Windows-1252 bytes beyond ASCII, route kinds of its own and
// routes between systems.
Sector EditedSector() {
    Sector sector =
        RollSector("Grenzmark \u201eAlpha\u201c \"7\" \\ \u00e4\u00f6\u00fc\u00df", 8, 10, 50, 1);
    EXPECT_GE(sector.systems.size(), 3U);
    sector.systems[0].name = "\u00c4gir \"der Kalte\"";
    sector.systems[1].name = "Tab\there \\ und \u20ac";
    SectorSystem typed;
    typed.hex = {8, 10};
    typed.name = "Handarbeit";
    AddRows(typed.sheet, {{"1", "L", "", "Sch\xf6nblick \x80 \x84x\x93", "Planet", "7"},
                          {},
                          {"", "", "", "", "Mond"}});
    if (!sector.SystemAt(typed.hex))
        sector.systems.push_back(typed);
    sector.routeKinds.push_back({"Schmugglerpfad \u00fc", "#A0b1C2", false});
    sector.routes.push_back({sector.systems[0].hex, sector.systems[1].hex, 3});
    sector.routes.push_back({sector.systems[2].hex, sector.systems[0].hex, 0});
    return sector;
}

// Writes, reads and writes again: the bytes stay, and so does every field.
TEST(SectorFile, ComesBackByteForByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Sector unrolled;
    unrolled.name = "Leer";
    unrolled.width = 1;
    unrolled.height = 1;
    unrolled.routeKinds.clear();
    for (const Sector& sector :
         {EditedSector(), RollSector("Weit", 32, 40, 50, 18446744073709551615ULL), unrolled}) {
        const QString path = dir.filePath(QStringLiteral("Sektor.KVS"));
        WriteSectorFile(sector, path);
        const std::string written = testing::ReadBytes(path);
        EXPECT_EQ(written, SectorJson(sector).toStdString());
        const Sector read = ReadSectorFile(path);
        WriteSectorFile(read, path);
        ASSERT_EQ(testing::ReadBytes(path), written);

        EXPECT_EQ(read.name, sector.name);
        EXPECT_EQ(read.width, sector.width);
        EXPECT_EQ(read.height, sector.height);
        EXPECT_EQ(read.seed, sector.seed);
        EXPECT_EQ(read.density, sector.density);
        ASSERT_EQ(read.routeKinds.size(), sector.routeKinds.size());
        for (std::size_t k = 0; k < read.routeKinds.size(); ++k) {
            EXPECT_EQ(read.routeKinds[k].name, sector.routeKinds[k].name);
            EXPECT_EQ(read.routeKinds[k].colour, sector.routeKinds[k].colour);
            EXPECT_EQ(read.routeKinds[k].shown, sector.routeKinds[k].shown);
        }
        ASSERT_EQ(read.routes.size(), sector.routes.size());
        for (std::size_t k = 0; k < read.routes.size(); ++k) {
            EXPECT_EQ(read.routes[k].from, sector.routes[k].from);
            EXPECT_EQ(read.routes[k].to, sector.routes[k].to);
            EXPECT_EQ(read.routes[k].kind, sector.routes[k].kind);
        }
        ASSERT_EQ(read.systems.size(), sector.systems.size());
        for (const SectorSystem& system : sector.systems) {
            const SectorSystem* back = read.SystemAt(system.hex);
            ASSERT_NE(back, nullptr) << HexNumber(system.hex);
            EXPECT_EQ(back->name, system.name);
            EXPECT_EQ(back->seed, system.seed);
            // Every cell as the system file holds it.
            EXPECT_EQ(ToKvx(back->sheet).toStdString(), ToKvx(system.sheet).toStdString());
        }
        // From a device, the same sector.
        EXPECT_EQ(SectorJson(FromDevice(QByteArray::fromStdString(written), path)).toStdString(),
                  written);
    }
}

// The largest seed is a text: a JSON number would come back rounded.
TEST(SectorFile, SeedsAreDecimalTexts) {
    const Sector sector = RollSector("S", 2, 2, 100, 18446744073709551615ULL);
    const std::string json = SectorJson(sector).toStdString();
    EXPECT_NE(json.find("\"seed\": \"18446744073709551615\""), std::string::npos) << json;
    for (const SectorSystem& system : sector.systems)
        EXPECT_NE(json.find("\"seed\": \"" + std::to_string(*system.seed) + "\""),
                  std::string::npos);
}

// Notes and marks of every kind (the sector's note, systems' notes, a
// hidden system, hidden rows and a hidden column, row notes public and
// not, notes without a row, Markdown with line breaks, quotes and ";")
// come back whole, and writing what was read gives the same bytes.
TEST(SectorFile, NotesComeBackByteForByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testing::SecretSector secret = testing::MakeSecretSector();
    SystemNotes beta = secret.notes.Of({2, 3});
    beta.SetRow(1, RowNotes{Note{"# Kopf\n\n- \"zitiert\"; \\ und \u20ac\r\n", false}, false});
    beta.SetRow(2, RowNotes{Note{"", false}, true});
    secret.notes.Set({2, 3}, beta);
    const QString path = dir.filePath(QStringLiteral("Geheim.KVS"));
    WriteSectorFile(secret.sector, secret.notes, path);
    const std::string written = testing::ReadBytes(path);
    EXPECT_EQ(written, SectorJson(secret.sector, secret.notes).toStdString());

    SectorNotes notes;
    notes.note = Note{"vorher", false};
    const Sector read = ReadSectorFile(path, &notes);
    EXPECT_EQ(notes, secret.notes);
    WriteSectorFile(read, notes, path);
    EXPECT_EQ(testing::ReadBytes(path), written);
    // From a device the same; read without notes, the same sector.
    QBuffer buffer;
    buffer.setData(QByteArray::fromStdString(written));
    buffer.open(QIODevice::ReadOnly);
    SectorNotes fromDevice;
    EXPECT_EQ(SectorJson(SectorFromJson(buffer, path, &fromDevice), fromDevice).toStdString(),
              written);
    EXPECT_EQ(SectorJson(ReadSectorFile(path)), SectorJson(secret.sector));

    // The notes stand beside the systems, which are as they were without.
    const std::string plain = SectorJson(secret.sector).toStdString();
    EXPECT_EQ(plain.find("GEHEIM-SEKTORNOTIZ"), std::string::npos);
    EXPECT_NE(written.find("\"text\": \"GEHEIM-SEKTORNOTIZ\""), std::string::npos);
}

// Empty notes write nothing: the file is the one without notes, and so is
// a file whose only notes belong to hexes without a system.
TEST(SectorFile, EmptyNotesWriteNothing) {
    const Sector sector = EditedSector();
    SectorNotes notes;
    EXPECT_EQ(SectorJson(sector, notes), SectorJson(sector));
    SystemNotes stray;
    stray.SetRow(1, RowNotes{Note{"weg", false}, false});
    HexCoord empty{1, 1};
    while (sector.SystemAt(empty))
        ++empty.row;
    notes.Set(empty, stray);
    EXPECT_EQ(SectorJson(sector, notes), SectorJson(sector));
    SectorNotes read;
    SectorFromJson(SectorJson(sector), QStringLiteral("S.KVS"), &read);
    EXPECT_TRUE(read.Empty());
}

// A file listing its systems out of order (by hand, by another program)
// opens with them in hex order, and is saved so.
TEST(SectorFile, SystemsComeBackInHexOrder) {
    const QByteArray json = R"({"format": "kelvoran-sector", "version": 1, "name": "S",
        "width": 4, "height": 4, "density": 50, "routeKinds": [],
        "systems": [{"hex": "0302", "name": "B", "rows": [["1"]]},
                    {"hex": "0104", "name": "A", "rows": []},
                    {"hex": "0301", "name": "C", "rows": []}],
        "routes": []})";
    const Sector sector = SectorFromJson(json, QStringLiteral("S.KVS"));
    ASSERT_EQ(sector.systems.size(), 3U);
    EXPECT_EQ(sector.systems[0].name, "A");
    EXPECT_EQ(sector.systems[1].name, "C");
    EXPECT_EQ(sector.systems[2].name, "B");
    EXPECT_FALSE(sector.seed.has_value());
    EXPECT_EQ(sector.systems[2].sheet.CellText(0, 1), "1");
}

// The written files, rolled and edited, validate against the schema in the
// repository.
TEST(SectorFile, ValidAgainstTheSchema) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Sector unrolled;
    unrolled.name = "Leer";
    QStringList files;
    const std::vector<Sector> sectors = {EditedSector(), RollSector("Weit", 32, 40, 50, 7),
                                         unrolled};
    for (std::size_t k = 0; k < sectors.size(); ++k) {
        files << dir.filePath(QStringLiteral("s%1.KVS").arg(k));
        WriteSectorFile(sectors[k], files.back());
    }
    const testing::SecretSector secret = testing::MakeSecretSector();
    files << dir.filePath(QStringLiteral("notes.KVS"));
    WriteSectorFile(secret.sector, secret.notes, files.back());
    const std::optional<std::string> failed =
        testing::SchemaCheck(QStringLiteral("kelvoran-sector.schema.json"), files);
    if (!failed)
        GTEST_SKIP() << testing::NoJsonSchema;
    EXPECT_EQ(*failed, "");
}

// A small sector file of ours, 4 × 4 with systems in 0101 and 0302 and a
// route between them, with one piece replaced: each case damages it so.
QByteArray Ours(const QByteArray& from = {}, const QByteArray& to = {}) {
    QByteArray json = R"({
  "format": "kelvoran-sector",
  "version": 1,
  "name": "Probe",
  "width": 4,
  "height": 4,
  "seed": "42",
  "density": 50,
  "routeKinds": [
    {"name":"Handelsroute","colour":"#ffcc00","shown":true}
  ],
  "systems": [
    {
      "hex": "0101",
      "name": "Erster",
      "seed": "7",
      "rows": [
        ["1","L","","Welt","Planet","7","","","","","","","","","",""],
        ["2","","","","Gasriese","S","","","","","","","","","",""]
      ]
    },
    {
      "hex": "0302",
      "name": "Zweiter",
      "rows": []
    }
  ],
  "routes": [
    {"from":"0101","to":"0302","kind":0}
  ]
}
)";
    if (!from.isEmpty()) {
        EXPECT_TRUE(json.contains(from)) << from.toStdString();
        json.replace(from, to);
    }
    return json;
}

struct BadSector {
    const char* name;
    QByteArray json;
    const char* reason;
    bool schemaRefuses = true; // what the schema cannot see: sizes, hexes taken, cells
};

std::ostream& operator<<(std::ostream& out, const BadSector& c) {
    return out << c.name;
}

const std::vector<BadSector> BadSectors = {
    {"NotJson", "Bahn;Lebenszone\r\n", "kein g\u00fcltiges JSON (Zeile 1, Spalte 1)"},
    // Line and column in characters: "ü" is one column.
    {"Garbage", Ours("\"Zweiter\",", "\"Zw\u00fcter\" x,"),
     "kein g\u00fcltiges JSON (Zeile 24, Spalte 24)"},
    // Bytes that are no UTF-8 are no JSON.
    {"NotUtf8", Ours("\"Zweiter\"", "\"Zw\xe4iter\""),
     "kein g\u00fcltiges JSON (Zeile 24, Spalte 18)"},
    {"ASystemFile", R"({"format": "kelvoran-system", "version": 1})",
     "nicht im Format \u201ekelvoran-sector\u201c"},
    {"NoObject", "[1, 2]", "nicht im Format \u201ekelvoran-sector\u201c"},
    {"NewerVersion", Ours("\"version\": 1", "\"version\": 2"), "unbekannte Version 2"},
    {"NoVersion", Ours("\"version\": 1,", ""), "die Angabe \u201eversion\u201c fehlt"},
    {"VersionAsText", Ours("\"version\": 1", "\"version\": \"1\""),
     "die Angabe \u201eversion\u201c ist keine Zahl"},
    {"NoName", Ours("\"name\": \"Probe\",", ""), "die Angabe \u201ename\u201c fehlt"},
    {"WidthAsText", Ours("\"width\": 4", "\"width\": \"4\""),
     "die Angabe \u201ewidth\u201c ist keine ganze Zahl"},
    {"TooWide", Ours("\"width\": 4", "\"width\": 33"),
     "die Gr\u00f6\u00dfe 33 \u00d7 4 liegt au\u00dferhalb von 1 \u00d7 1 bis 32 \u00d7 40"},
    {"NoRows", Ours("\"height\": 4", "\"height\": 0"),
     "die Gr\u00f6\u00dfe 4 \u00d7 0 liegt au\u00dferhalb von 1 \u00d7 1 bis 32 \u00d7 40"},
    {"BadSeed", Ours("\"seed\": \"42\"", "\"seed\": 42"),
     "die Angabe \u201eseed\u201c ist kein Startwert (eine ganze Zahl von 0 bis "
     "18446744073709551615 als Text)"},
    {"SeedTooLarge", Ours("\"seed\": \"42\"", "\"seed\": \"18446744073709551616\""),
     "die Angabe \u201eseed\u201c ist kein Startwert (eine ganze Zahl von 0 bis "
     "18446744073709551615 als Text)",
     false},
    {"DensityAbove100", Ours("\"density\": 50", "\"density\": 101"),
     "die Dichte 101 liegt au\u00dferhalb von 0 bis 100"},
    {"BadColour", Ours("#ffcc00", "gelb"),
     "Routenart 1: \u201egelb\u201c ist keine Farbe der Form #rrggbb"},
    {"NoSystems", Ours("\"systems\": [", "\"planets\": ["), "die Angabe \u201esystems\u201c fehlt"},
    {"BadHex", Ours("\"hex\": \"0302\"", "\"hex\": \"03-2\""),
     "System 2: \u201e03-2\u201c ist keine Feldnummer (vier Ziffern: Spalte und Zeile)"},
    {"HexOutside", Ours("\"hex\": \"0302\"", "\"hex\": \"0305\""),
     "System 2: das Feld 0305 liegt au\u00dferhalb des Sektors von 4 \u00d7 4 Feldern", false},
    {"HexZero", Ours("\"hex\": \"0302\"", "\"hex\": \"0002\""),
     "System 2: das Feld 0002 liegt au\u00dferhalb des Sektors von 4 \u00d7 4 Feldern"},
    {"TwoSystemsInAHex", Ours("\"hex\": \"0302\"", "\"hex\": \"0101\""),
     "zwei Systeme im Feld 0101", false},
    {"SemicolonInACell", Ours("\"Welt\"", "\"Welt;Zwei\""),
     "System im Feld 0101: Zeile 1, Zelle 4 enth\u00e4lt \u201e;\u201c oder einen "
     "Zeilenumbruch, den eine Systemdatei nicht halten kann",
     false},
    {"CellOutsideWindows1252", Ours("\"Gasriese\"", "\"Gasriese \u4e16\""),
     "System im Feld 0101: Zeile 2, Zelle 5 enth\u00e4lt Zeichen au\u00dferhalb von "
     "Windows-1252",
     false},
    {"NumberInACell", Ours("\"Welt\"", "7"), "System im Feld 0101: Zeile 1, Zelle 4 ist kein Text"},
    {"SeventeenCells",
     Ours(R"("","","","","","","","","",""],
        ["2")",
          R"("","","","","","","","","","",""],
        ["2")"),
     "System im Feld 0101: Zeile 1 hat mehr als 16 Zellen"},
    {"RowNoList", Ours("[\"2\",", "\"2\", ["),
     "System im Feld 0101: Zeile 2 ist keine Liste von Zellen"},
    {"RouteToAnEmptyHex", Ours("\"to\":\"0302\"", "\"to\":\"0202\""),
     "Route 1: im Feld 0202 steht kein System", false},
    {"RouteOutside", Ours("\"to\":\"0302\"", "\"to\":\"0502\""),
     "Route 1: das Feld 0502 liegt au\u00dferhalb des Sektors von 4 \u00d7 4 Feldern", false},
    {"RouteToItself", Ours("\"to\":\"0302\"", "\"to\":\"0101\""),
     "Route 1: Anfang und Ende sind beide das Feld 0101", false},
    {"UnknownRouteKind", Ours("\"kind\":0", "\"kind\":1"),
     "Route 1: die Routenart 1 gibt es nicht; der Sektor hat 1 Routenarten", false},
    {"RouteNoKind", Ours(",\"kind\":0", ""), "Route 1: die Angabe \u201ekind\u201c fehlt"},
    // What editing never leaves: an empty name, a route drawn twice.
    {"EmptySectorName", Ours("\"name\": \"Probe\"", "\"name\": \"\""),
     "die Angabe \u201ename\u201c ist leer"},
    {"EmptySystemName", Ours("\"name\": \"Zweiter\"", "\"name\": \"\""),
     "System im Feld 0302: die Angabe \u201ename\u201c ist leer"},
    {"RouteTwice",
     Ours(R"({"from":"0101","to":"0302","kind":0})",
          R"({"from":"0101","to":"0302","kind":0}, {"from":"0101","to":"0302","kind":0})"),
     "Route 2: dieselbe Route wie Route 1"},
    {"RouteReversed",
     Ours(R"({"from":"0101","to":"0302","kind":0})",
          R"({"from":"0101","to":"0302","kind":0}, {"from":"0302","to":"0101","kind":0})"),
     "Route 2: dieselbe Route wie Route 1", false},
    // Notes and marks.
    {"SectorNoteNoObject", Ours("\"density\": 50,", "\"density\": 50, \"note\": \"Text\","),
     "Notiz des Sektors ist kein JSON-Objekt"},
    {"SectorNoteWithoutText",
     Ours("\"density\": 50,", "\"density\": 50, \"note\": {\"hidden\": true},"),
     "Notiz des Sektors: die Angabe \u201etext\u201c fehlt"},
    {"NoteTextNoText",
     Ours("\"rows\": []", "\"rows\": [], \"note\": {\"text\": 7, \"hidden\": true}"),
     "System im Feld 0302, Notiz: die Angabe \u201etext\u201c ist kein Text"},
    {"NoteHiddenNoBool",
     Ours("\"rows\": []", "\"rows\": [], \"note\": {\"text\": \"a\", \"hidden\": \"ja\"}"),
     "System im Feld 0302, Notiz: die Angabe \u201ehidden\u201c ist weder true noch false"},
    {"SystemHiddenFalse", Ours("\"rows\": []", "\"rows\": [], \"hidden\": false"),
     "System im Feld 0302: die Angabe \u201ehidden\u201c ist nicht true"},
    {"HiddenColumnOutside", Ours("\"rows\": []", "\"rows\": [], \"hiddenColumns\": [3, 16]"),
     "System im Feld 0302: die Angabe \u201ehiddenColumns\u201c ist keine Liste von Spalten "
     "(ganze Zahlen von 0 bis 15)"},
    {"HiddenColumnNoNumber", Ours("\"rows\": []", "\"rows\": [], \"hiddenColumns\": [\"3\"]"),
     "System im Feld 0302: die Angabe \u201ehiddenColumns\u201c ist keine Liste von Spalten "
     "(ganze Zahlen von 0 bis 15)"},
    {"RowNotesNoList", Ours("\"rows\": []", "\"rows\": [], \"rowNotes\": {\"row\": 1}"),
     "System im Feld 0302: die Angabe \u201erowNotes\u201c ist keine Liste"},
    {"RowHiddenFalse",
     Ours("\"rows\": []", "\"rows\": [], \"rowNotes\": [{\"row\": 1, \"hidden\": false}]"),
     "System im Feld 0302, Zeilennotiz 1: die Angabe \u201ehidden\u201c ist nicht true"},
    {"RowNumberZero",
     Ours("\"rows\": []", "\"rows\": [], \"rowNotes\": [{\"row\": 0, \"hidden\": true}]"),
     "System im Feld 0302, Zeilennotiz 1: 0 ist keine Zeilennummer (ab 1)"},
    {"RowNoteWithoutRow", Ours("\"rows\": []", "\"rows\": [], \"rowNotes\": [{\"hidden\": true}]"),
     "System im Feld 0302, Zeilennotiz 1: die Angabe \u201erow\u201c fehlt"},
    {"RowNoteTextNoText",
     Ours("\"rows\": []", "\"rows\": [], \"rowNotes\": [{\"row\": 1, \"note\": {\"text\": null, "
                          "\"hidden\": true}}]"),
     "System im Feld 0302, Zeilennotiz 1, Notiz: die Angabe \u201etext\u201c ist kein Text"},
    {"RowNotesTwice",
     Ours("\"rows\": []", "\"rows\": [], \"rowNotes\": [{\"row\": 1, \"hidden\": true}, "
                          "{\"row\": 1, \"note\": {\"text\": \"b\", \"hidden\": true}}]"),
     "System im Feld 0302, Zeilennotiz 2: dieselbe Zeile 1 wie Zeilennotiz 1", false},
    {"UnplacedWithoutOrigin",
     Ours("\"rows\": []", "\"rows\": [], \"unplacedNotes\": [{\"text\": \"a\"}]"),
     "System im Feld 0302: die Angabe \u201eunplacedNotes\u201c ist keine Liste von Notizen mit "
     "\u201etext\u201c und \u201eorigin\u201c"},
};

class SectorFromBadJson : public ::testing::TestWithParam<BadSector> {};

// Refused as a file that is no system file is: of the kind InvalidFormat,
// the message naming the file, the same from bytes and from a device.
TEST_P(SectorFromBadJson, IsRefusedWithItsReason) {
    const BadSector& c = GetParam();
    const QString expected =
        QStringLiteral("Die Datei Probe.KVS ist keine g\u00fcltige Kelvoran-Sektordatei: ") +
        QString::fromUtf8(c.reason);
    for (const bool device : {false, true}) {
        // Nothing of a refused file's notes comes out.
        SectorNotes notes;
        notes.note = Note{"vorher", false};
        try {
            if (device) {
                QBuffer buffer;
                buffer.setData(c.json);
                buffer.open(QIODevice::ReadOnly);
                SectorFromJson(buffer, QStringLiteral("Probe.KVS"), &notes);
            } else {
                SectorFromJson(c.json, QStringLiteral("Probe.KVS"), &notes);
            }
            ADD_FAILURE() << "accepted" << (device ? " from a device" : "");
        } catch (const FileError& error) {
            EXPECT_TRUE(notes.Empty());
            EXPECT_EQ(error.FailureKind(), FileError::Kind::InvalidFormat);
            EXPECT_EQ(error.Message().toStdString(), expected.toStdString());
            EXPECT_EQ(error.Reason().toStdString(), c.reason);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SectorFromBadJson, ::testing::ValuesIn(BadSectors));

// A row's notes whose row the system does not have (the rows were edited
// by hand or by another program) are kept as notes without a row, a hidden
// row told in their origin; an entry with nothing in it is no note.
TEST(SectorFromJson, RowNotesWithoutTheirRowBecomeNotesWithoutARow) {
    const QByteArray json = Ours(R"("name": "Zweiter",
      "rows": [])",
                                 R"("name": "Zweiter",
      "rows": [],
      "rowNotes": [{"row": 1, "note": {"text": "Verloren", "hidden": false}},
                   {"row": 5, "hidden": true}, {"row": 6, "hidden": true,
                    "note": {"text": "Geheim und verloren", "hidden": true}}],
      "unplacedNotes": [{"text": "Alt", "origin": "Zeile 9"}])")
                                .replace(R"("rows": [
        ["1")",
                                         R"("rowNotes": [{"row": 2, "hidden": true}, {"row": 3,
        "note": {"text": "Dritte", "hidden": true}}],
      "rows": [
        ["1")");
    SectorNotes notes;
    const Sector sector = SectorFromJson(json, QStringLiteral("Probe.KVS"), &notes);
    const SystemNotes& first = notes.Of({1, 1});
    EXPECT_EQ(first.Row(2), (RowNotes{Note{}, true}));
    ASSERT_EQ(first.Unplaced().size(), 1U);
    EXPECT_EQ(first.Unplaced()[0], (UnplacedNote{"Dritte", "Zeile 3"}));
    const SystemNotes& second = notes.Of({3, 2});
    EXPECT_TRUE(second.Rows().empty());
    EXPECT_EQ(second.Unplaced(),
              (std::vector<UnplacedNote>{
                  {"Alt", "Zeile 9"},
                  {"Verloren", "Zeile 1"},
                  {"", "Zeile 5, Zeile nur f\u00fcr die Spielleitung"},
                  {"Geheim und verloren", "Zeile 6, Zeile nur f\u00fcr die Spielleitung"}}));
    // Saved, they stay notes without a row.
    SectorNotes again;
    SectorFromJson(SectorJson(sector, notes), QStringLiteral("Probe.KVS"), &again);
    EXPECT_EQ(again, notes);
}

// Between the same two hexes a route of each kind may run, either way.
TEST(SectorFromJson, RoutesOfOtherKindsBetweenTheSameHexesAreNoRepeat) {
    QByteArray json =
        Ours(R"({"from":"0101","to":"0302","kind":0})",
             R"({"from":"0101","to":"0302","kind":0}, {"from":"0302","to":"0101","kind":1})");
    json.replace(
        R"({"name":"Handelsroute","colour":"#ffcc00","shown":true})",
        R"({"name":"Handelsroute","colour":"#ffcc00","shown":true}, {"name":"Gefahr","colour":"#ff0000","shown":true})");
    const Sector sector = SectorFromJson(json, QStringLiteral("Probe.KVS"));
    ASSERT_EQ(sector.routes.size(), 2u);
    EXPECT_EQ(sector.routes[1].kind, 1);
}

// The fixture itself is ours; the damaged files whose fault a schema can
// see are refused by the schema too, so a file valid against it opens
// wherever only the schema was checked.
TEST(SectorFromJson, SchemaAgreesWithTheReader) {
    EXPECT_NO_THROW(SectorFromJson(Ours(), QStringLiteral("Probe.KVS")));
    // A byte order mark before it changes nothing.
    EXPECT_EQ(SectorJson(SectorFromJson("\xEF\xBB\xBF" + Ours(), QStringLiteral("Probe.KVS"))),
              Ours());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ours = dir.filePath(QStringLiteral("Ours.KVS"));
    testing::WriteBytes(ours, Ours().toStdString());
    QStringList refused;
    for (const BadSector& c : BadSectors) {
        if (!c.schemaRefuses || c.name == std::string("NotJson") ||
            c.name == std::string("Garbage") || c.name == std::string("NotUtf8"))
            continue;
        refused << dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".KVS"));
        testing::WriteBytes(refused.back(), c.json.toStdString());
    }
    const QString schema = QStringLiteral("kelvoran-sector.schema.json");
    const std::optional<std::string> valid = testing::SchemaCheck(schema, {ours});
    if (!valid)
        GTEST_SKIP() << testing::NoJsonSchema;
    EXPECT_EQ(*valid, "");
    EXPECT_EQ(testing::SchemaCheck(schema, refused, true).value_or(""), "");
}

// Whether a file is a sector's JSON goes by its top-level "format" alone,
// wherever that stands; a damaged sector is still a sector (its reader then
// says what is wrong), a system's JSON, a "format" nested deeper or no JSON
// up to the format are not.
TEST(SectorFile, IsSectorJsonGoesByTheTopLevelFormat) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        QByteArray bytes;
        bool sector;
    } cases[] = {
        {"ours", Ours(), true},
        {"withMark", "\xEF\xBB\xBF" + Ours(), true},
        {"formatLast", R"({"version": 1, "routes": [{"format": 1}], "format": "kelvoran-sector"})",
         true},
        {"damagedBehind", R"({"format": "kelvoran-sector", "version": 1, "name": )", true},
        {"system", SystemJson(testing::SheetOf({"1;L;;Welt"})), false},
        {"nested", R"({"systems": {"format": "kelvoran-sector"}})", false},
        {"formatNoText", R"({"format": ["kelvoran-sector"]})", false},
        {"otherFormat", R"({"format": "kelvoran-sector-2"})", false},
        {"topLevelList", R"([{"format": "kelvoran-sector"}])", false},
        {"garbageFirst", R"({"name": x, "format": "kelvoran-sector"})", false},
        {"systemText", "1;L;;Welt\r\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".json"));
        testing::WriteBytes(path, c.bytes.toStdString());
        EXPECT_EQ(IsSectorJson(path), c.sector) << c.name;
    }
    EXPECT_FALSE(IsSectorJson(dir.filePath(QStringLiteral("fehlt.json"))));
    EXPECT_FALSE(IsSectorJson(dir.path()));
}

// A file that cannot be opened says why, in German, as a system file does.
TEST(SectorFile, UnreadableFilesSayWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("fehlt.KVS")), "Datei oder Ordner nicht gefunden"},
        {dir.path(), "Der Pfad ist ein Ordner"},
    };
    for (const auto& c : cases) {
        try {
            ReadSectorFile(c.path);
            ADD_FAILURE() << "read " << c.path.toStdString();
        } catch (const FileError& error) {
            EXPECT_EQ(
                error.Message().toStdString(),
                (QStringLiteral("Die Datei %1 konnte nicht ge\u00f6ffnet werden: ").arg(c.path) +
                 QString::fromUtf8(c.reason))
                    .toStdString());
        }
    }
}

// Running out of memory while parsing is the "zu groß" error, not the end of
// the program: a list of 32 million numbers takes 64 MB as text but many
// times that as parsed values, beyond the 256 MB the child may take. The
// sanitizers reserve too much address space for such a limit to work.
TEST(SectorFromJson, RunningOutOfMemoryIsAnError) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
#else
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QByteArray json = R"({"format": "kelvoran-sector", "version": 1, "name": [)";
        for (int k = 0; k < (32 << 20); ++k)
            json.append("0,", 2);
        json.append("0]}");
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
        const rlimit space{limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &space) != 0)
            _exit(3);
        try {
            SectorFromJson(json, QStringLiteral("RIESIG.KVS"));
        } catch (const FileError& error) {
            const bool right =
                error.FailureKind() == FileError::Kind::TooLarge &&
                error.Message() == QStringLiteral("Die Datei RIESIG.KVS konnte nicht gelesen "
                                                  "werden: Die Datei ist zu gro\u00df f\u00fcr "
                                                  "den Arbeitsspeicher");
            _exit(right ? 0 : 1);
        }
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the reader died by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong error, 2: no error, 3: no limit";
#endif
}

// The sector's own file is about the size of its systems' JSON, not more:
// the rows alone, without the structured reading of each system.
TEST(SectorFile, NoLargerThanItsSystemsJson) {
    const Sector sector = RollSector("S", 8, 10, 50, 3);
    qsizetype systems = 0;
    for (const SectorSystem& system : sector.systems)
        systems += SystemJson(system.sheet).size();
    EXPECT_LE(SectorJson(sector).size(), systems);
}

// One row per system in hex order under German headers; names in UTF-8,
// a settlement type from its Windows-1252 cell, and a name a spreadsheet
// would take for a formula guarded as the system CSV guards it.
TEST(SectorCsv, ListsEverySystemWithItsFigures) {
    Sector sector;
    sector.width = 4;
    sector.height = 4;
    SectorSystem second;
    second.hex = {2, 1};
    second.name = "=SUMME(A1)";
    AddRows(second.sheet, {{"", "", "", "Sonne", "Zentralstern", "G5V"}});
    SectorSystem first;
    first.hex = {1, 3};
    first.name = "\u00c4gir; \"Nord\"";
    first.seed = 18446744073709551615ULL;
    AddRows(first.sheet, {{"", "", "", "Sonne", "Zentralstern", "G5V"},
                          {"1", "L", "", "Welt", "Planet", "7", "", "", "", "6",
                           "St\xe4"
                           "dte"}});
    sector.systems = {second, first};
    const SystemSummary summary = SummarizeSystem(first.sheet);
    const std::string row = "0103;\"\u00c4gir; \"\"Nord\"\"\";18446744073709551615;" +
                            std::to_string(summary.stars) + ";" + std::to_string(summary.planets) +
                            ";" + std::to_string(summary.gasGiants) + ";" +
                            std::to_string(summary.belts) + ";" + std::to_string(summary.stations) +
                            ";" + std::to_string(summary.highestPopulation) + ";St\u00e4dte\r\n";
    const std::string csv = SectorCsv(sector);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n") + 2),
              "\xEF\xBB\xBF"
              "Feld;Name;Startwert;Sterne;Planeten;Gasriesen;Asteroideng\u00fcrtel;"
              "Raumstationen;H\u00f6chster Bev\u00f6lkerungsgrad;Siedlungstyp\r\n");
    EXPECT_NE(csv.find("\r\n0103;"), std::string::npos);
    EXPECT_LT(csv.find("\r\n0103;"), csv.find("\r\n0201;")) << csv;
    EXPECT_NE(csv.find(row), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n0201;'=SUMME(A1);;"), std::string::npos) << csv;
    EXPECT_EQ(summary.highestPopulation, 6);
}

} // namespace
} // namespace kelvoran
