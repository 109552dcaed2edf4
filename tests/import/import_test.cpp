// gravo-import in process: a pipe table in memory, the data file and names
// file it writes, and that file loaded by GRAVO's own loader.
#include "import/import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "export/export.h"
#include "export/html.h"
#include "export/names.h"
#include "gis/gis.h"
#include "hydraulics/analys.h"
#include "hydraulics/load.h"
#include "import/table.h"
#include "network/store.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/options.h"
#include "support/fakes.h"
#include "support/session.h"

namespace gravo {
namespace {

using test::Bench;

// A run of gravo-import over files in memory.
struct Import {
    test::MemoryFiles files;
    std::ostringstream out, err;
    int operator()(const std::vector<std::string>& argv) {
        const auto read = [this](const std::string& name, std::string& text, std::string& why) {
            const auto it = files.files.find(name);
            if (it == files.files.end()) {
                why = "no such file";
                return false;
            }
            text = it->second;
            return true;
        };
        return importMain(argv, read, files, out, err);
    }
};

// The loader's transcript of a data file and the state it leaves.
struct Loaded {
    // Held by pointer, so that returning a Loaded by value moves the pointer and leaves the bench
    // and its State where they were built.
    std::unique_ptr<Bench> bench;
    std::string transcript;
};

Loaded load(const std::string& text) {
    Loaded l;
    l.bench = std::make_unique<Bench>("", exportCapacity());
    l.bench->files().files["NET.DAT"] = text;
    // An EXPECT, since the ASSERT macros return without a value and cannot stand in a function
    // that returns one. After a failed load the caller therefore goes on with what state there is.
    EXPECT_TRUE(loadDataFile(l.bench->state(), "NET.DAT"));
    l.transcript = l.bench->out();
    return l;
}

// What the loader says only when it warns about a card or refuses one.
void expectNoWarning(const std::string& transcript) {
    // A plain, case-sensitive search for parts of messages. A title or manhole name that contains
    // one of these words would fail the check if the transcript shows it, so test networks should
    // keep clear of them.
    for (const char* word : {"DISREGARD", "WARNING", "ASSUMED", "FORCE MAIN", "NOT IN ACCEPTED", "TERMINATED",
                             "ABORTED", "LINE, NUMBER", "CLOSED LOOP", "ALREADY BEEN USED", "MORE THAN",
                             "IDENTICAL", "VALUE OF", "IMPROPER"})
        EXPECT_EQ(transcript.find(word), std::string::npos) << word << " in\n" << transcript;
}

// A dozen-pipe network as an asset table gives it: long IDs, a semicolon
// separator, a byte-order mark, CRLF line ends, quoted fields, labels for
// subsystems and every optional column.
const std::string PIPES_CSV =
    "\xEF\xBB\xBF"
    "Asset ID;US Node;DS Node;US_IL;DS_IL;Shape;Diameter;Width;n;Length;Inflow;Pop;FPC;Pump;Subsys\r\n"
    "WW-000101;MH-NORTH-0101;MH-NORTH-0102;850.20;847.60;;8;;0.013;400;;180;;;North\r\n"
    "WW-000102;MH-NORTH-0102;NTH104;847.40;845.10;circular;10;;;380;;240;;;North\r\n"
    "WW-000103;NTH104;WWTP1;845.00;842.20;RECT;12;18;.015;500;25000;320;;;North\r\n"
    "\"WW-000104; river\";RIVPS;WWTP1;806.00;815.00;;6;;0.011;1200;;;;300000;\"River \"\"B\"\"\"\r\n";

// The same network as a GeoJSON layer in a projected plane: lengths come
// from the lines (3-4-5 triangles), except the one the layer gives.
// A build without GDAL reads CSV tables only; its GeoJSON cases
// are skipped with the reason gravo-import gives.
#define SKIP_WITHOUT_GEOJSON() \
    if (*GDAL_MISSING) GTEST_SKIP() << GDAL_MISSING

// The same network as a GeoJSON layer in a projected plane: lengths come
// from the lines (3-4-5 triangles), except the one the layer gives.
const std::string PIPES_GEOJSON = R"({"type":"FeatureCollection",
 "crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::2272"}},
 "features":[
 {"type":"Feature","properties":{"asset_id":"WW-000101","from":"MH-NORTH-0101","to":"MH-NORTH-0102",
   "us_invert":850.20,"ds_invert":847.60,"diameter":8,"n":0.013,"population":180,"subsystem":"North"},
  "geometry":{"type":"LineString","coordinates":[[1000,2000],[1240,2320]]}},
 {"type":"Feature","properties":{"asset_id":"WW-000102","from":"MH-NORTH-0102","to":"NTH104",
   "us_invert":847.40,"ds_invert":845.10,"shape":"circular","diameter":10,"population":240,"subsystem":"North"},
  "geometry":{"type":"MultiLineString","coordinates":[[[1240,2320],[1240,2420]],[[1240,2420],[1240,2700]]]}},
 {"type":"Feature","properties":{"asset_id":"WW-000103","from":"NTH104","to":"WWTP1","us_invert":845.0,
   "ds_invert":842.2,"shape":"RECT","diameter":12,"width":18,"n":0.015,"length":500,"inflow":25000,
   "population":320,"subsystem":"North"},
  "geometry":{"type":"LineString","coordinates":[[1240,2700],[1540,3100]]}},
 {"type":"Feature","properties":{"asset_id":"WW-000104; river","from":"RIVPS","to":"WWTP1","us_invert":806,
   "ds_invert":815,"diameter":6,"n":0.011,"length":1200,"pump":300000,"subsystem":"River \"B\""},
  "geometry":{"type":"LineString","coordinates":[[2740,3100],[1540,3100]]}}
 ]})";

TEST(Import, WritesADataFileThatLoadsWithoutAWarning) {
    Import run;
    run.files.files["pipes.csv"] = PIPES_CSV;
    ASSERT_EQ(run({"--title", "NORTH AREA", "-o", "NET.DAT", "pipes.csv"}), 0) << run.err.str();
    // Worked by hand from the data file's layout, as STORE writes it: the
    // title in 80 columns; the defaults of subsystems 1 and 2 (the start-up
    // ones: no infiltration, n .013, 150 a person), the start-up peaking
    // table (factor 1 from 0 to 100000 people) and criteria (.80 of capacity
    // for old and new conduits). The conduits go in analysis order, each
    // first card squeezed to one blank between fields: inverts F10.2, the
    // shape's word and dimensions I5, n F6.4 (a blank n is the subsystem's
    // .013), the length I5; the second card in six fields of 10 columns:
    // inflow, population, flow per capita F10.0 (a blank is the default 150),
    // upstream pipe F10.0, infiltration, pump. The IDs of more than 8
    // characters get generated names, the two subsystem labels take numbers 1
    // and 2 in order of appearance.
    EXPECT_EQ(
        run.files.files["NET.DAT"],
        "GRAVO\nNORTH AREA" + std::string(70, ' ') +
            "\n11111\n"
            "INFI       1       0 2       0\nMANN       1  .01300 2  .01300\nFLPC       1     150 2     150\n"
            "PEAK           1.00     1.00\nPOPULATION       0.  100000.\n"
            "FCAPAC    OLD    .80\nFCAPAC    NEW    .80\n"
            "SUBSYSTEM   1\n"
            "M0000001 M0000002 850.20 847.60 CIRC 8 .0130 400 \n"
            "         0       180      150.        0.         0         0\n"
            "M0000002 NTH104 847.40 845.10 CIRC 10 .0130 380 \n"
            "         0       240      150.        0.         0         0\n"
            "NTH104 WWTP1 845.00 842.20 RECT 12 18 .0150 500 \n"
            "     25000       320      150.        0.         0         0\n"
            "SUBSYSTEM   2\n"
            "RIVPS WWTP1 806.00 815.00 CIRC 6 .0110 1200 \n"
            "         0         0      150.        0.         0    300000\n");
    // The names, after the data file they belong to and the digest of its
    // text; no coordinates and no rims are known.
    EXPECT_EQ(run.files.files["NET.DAT.names.csv"],
              "kind,id,name,x,y,rim\n"
              "data,NET.DAT," +
                  textDigest(run.files.files["NET.DAT"]) +
                  ",,,\n"
                  "manhole,MH-NORTH-0101,M0000001,,,\nmanhole,MH-NORTH-0102,M0000002,,,\n"
                  "manhole,NTH104,NTH104,,,\nmanhole,WWTP1,WWTP1,,,\nmanhole,RIVPS,RIVPS,,,\n"
                  "pipe,WW-000101,M0000001,,,\npipe,WW-000102,M0000002,,,\npipe,WW-000103,NTH104,,,\n"
                  "pipe,WW-000104; river,RIVPS,,,\n");
    const Loaded l = load(run.files.files["NET.DAT"]);
    expectNoWarning(l.transcript);
    EXPECT_EQ(l.bench->state().NCOND, 4);
}

TEST(Import, KeepsTheIdsGravoCanHoldAndNamesTheOthers) {
    // Each ID as the upstream end of a pipe into OUT, with the name it gets.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"NTH104", "NTH104"},         // 8 characters or fewer, a letter first: kept
        {"e1E2", "e1E2"},             // a letter first is never read as a number
        {"1001", "M0000001"},         // read as a number
        {"SUBSTA1", "M0000002"},      // read as a SUBSYSTEM card
        {"slope9", "M0000003"},       // keywords are known in any case
        {"MH 7", "M0000004"},         // a blank
        {"MH-000123", "M0000005"},    // longer than 8
        {"M0000006", "M0000006"},     // kept: the generated names pass over it
        {"CAF\xC3\x89", "M0000007"},  // beyond plain ASCII
    };
    std::string table = "from,to,up_invert,dn_invert,rise,length\n";
    for (const auto& [id, name] : cases) table += "\"" + id + "\",OUT,10,9,8,100\n";
    // Every pipe runs into OUT, so that the network has one outfall.
    Import run;
    run.files.files["ids.csv"] = table;
    ASSERT_EQ(run({"-o", "NET.DAT", "ids.csv"}), 0) << run.err.str();
    const std::string names = run.files.files["NET.DAT.names.csv"];
    for (const auto& [id, name] : cases)
        EXPECT_NE(names.find("manhole," + id + "," + name + ",,,\n"), std::string::npos) << id << "\n"
                                                                                         << names;
    EXPECT_NE(names.find("manhole,OUT,OUT,,,\n"), std::string::npos);
    expectNoWarning(load(run.files.files["NET.DAT"]).transcript);
}

// A coordinate keeps every digit it has: a longitude's thousandth of a
// degree is some hundred metres, so three decimals would move a manhole.
TEST(Import, CoordinatesKeepTheirDigits) {
    Import run;
    run.files.files["ll.csv"] =
        "from,to,up_invert,dn_invert,rise,length,up_x,up_y,dn_x,dn_y\n"
        "A,B,10,9,8,100,-75.1234567,40.0000125,-75.1,40.5\n";
    ASSERT_EQ(run({"-o", "NET.DAT", "ll.csv"}), 0) << run.err.str();
    const std::string names = run.files.files["NET.DAT.names.csv"];
    EXPECT_NE(names.find("manhole,A,A,-75.1234567,40.0000125,\n"), std::string::npos) << names;
    EXPECT_NE(names.find("manhole,B,B,-75.100,40.500,\n"), std::string::npos) << names;
    NameMap map;
    std::string why;
    ASSERT_TRUE(readNames(run.files, "NET.DAT.names.csv", map, why)) << why;
    EXPECT_EQ((std::pair<double, double>(-75.1234567, 40.0000125)), map.xy["A"]);
}

// Text of a layer that is not UTF-8 (an ID in Latin-1) is refused where it is
// read, as the CSV codec refuses it: the names file and the layers written
// from it hold UTF-8 alone.
TEST(Import, ALayersTextThatIsNotUtf8IsRefused) {
    SKIP_WITHOUT_GEOJSON();
    Import run;
    run.files.files["g.geojson"] =
        "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":"
        "{\"id\":\"CAF\xC9\",\"from\":\"A\",\"to\":\"B\",\"up_invert\":10,\"dn_invert\":9,\"rise\":8,"
        "\"length\":100},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[0,0],[100,0]]}}]}";
    EXPECT_EQ(run({"-o", "NET.DAT", "g.geojson"}), 1);
    EXPECT_NE(run.err.str().find(":1: id: the field is not UTF-8 text"), std::string::npos) << run.err.str();
    EXPECT_EQ(run.files.files.count("NET.DAT.names.csv"), 0u);
}

TEST(Import, CsvAndGeoJsonOfOneNetworkGiveOneDataFile) {
    SKIP_WITHOUT_GEOJSON();
    Import csv, geo;
    csv.files.files["pipes.csv"] = PIPES_CSV;
    geo.files.files["pipes.geojson"] = PIPES_GEOJSON;
    ASSERT_EQ(csv({"--title=T", "-o", "NET.DAT", "pipes.csv"}), 0) << csv.err.str();
    ASSERT_EQ(geo({"--title=T", "-o", "NET.DAT", "pipes.geojson"}), 0) << geo.err.str();
    EXPECT_EQ(csv.files.files["NET.DAT"], geo.files.files["NET.DAT"]);
    // The layer's ends are the manholes' coordinates.
    const std::string names = geo.files.files["NET.DAT.names.csv"];
    EXPECT_NE(names.find("manhole,MH-NORTH-0101,M0000001,1000.000,2000.000,\n"), std::string::npos) << names;
    EXPECT_NE(names.find("manhole,WWTP1,WWTP1,1540.000,3100.000,\n"), std::string::npos) << names;
}

TEST(Import, StoredAfterImportLoadsBackTheSameNetwork) {
    Import run;
    run.files.files["pipes.csv"] = PIPES_CSV;
    ASSERT_EQ(run({"-o", "NET.DAT", "pipes.csv"}), 0);
    // The first load fills the state that is stored; the second load, from the stored text, gets a
    // bench of its own, so nothing left over from the first can hide a value that was not written.
    Loaded first = load(run.files.files["NET.DAT"]);
    test::MemoryFiles out;
    // The stored file goes to a separate set of files. It is written, then committed, and only
    // then read back, and each step must succeed before the next is tried.
    auto file = out.openWrite("STORED.DAT");
    ASSERT_TRUE(writeStore(first.bench->state(), *file));
    ASSERT_TRUE(file->commit());
    const Loaded second = load(out.files["STORED.DAT"]);
    expectNoWarning(second.transcript);
    const State& a = first.bench->state();
    const State& b = second.bench->state();
    // An ASSERT, because the loop below runs over the conduits of the first state and looks for a
    // partner to each in the second. Equal counts, with one pipe to an upstream manhole, make the
    // match one to one.
    ASSERT_EQ(a.NCOND, b.NCOND);
    // The stored file lists conduits in the order of the analysis: match by name.
    for (Slot i = 1; i <= a.NCOND; ++i) {
        // Slots count from 1. The upstream name serves as the key, since no two pipes leave the
        // same manhole.
        Slot j = 1;
        while (j <= b.NCOND && b.UPNODE[j] != a.UPNODE[i]) ++j;
        // When no name matches, j ends at NCOND + 1. The test must stop here, before that slot is
        // used to read the arrays below.
        ASSERT_LE(j, b.NCOND) << a.UPNODE[i];
        EXPECT_EQ(a.DNNODE[i], b.DNNODE[j]);
        // Elevations, lengths and sizes are compared for exact equality with no tolerance, so the
        // store has to write enough digits for the loader to arrive at the same values again.
        EXPECT_EQ(a.UPELEV[i], b.UPELEV[j]);
        EXPECT_EQ(a.DNELEV[i], b.DNELEV[j]);
        EXPECT_EQ(a.LENGTH[i], b.LENGTH[j]);
        EXPECT_EQ(a.RISE[i], b.RISE[j]);
        EXPECT_EQ(a.SPAN[i], b.SPAN[j]);
        EXPECT_EQ(a.XMANN[i], b.XMANN[j]);
        EXPECT_EQ(a.ISUB[i], b.ISUB[j]);
        EXPECT_EQ(a.IPOP[i], b.IPOP[j]);
        EXPECT_EQ(a.INFLOW[i], b.INFLOW[j]);
        EXPECT_EQ(a.IPUMP[i], b.IPUMP[j]);
    }
}

TEST(Import, ReportsEveryProblemAndWritesNothing) {
    const std::string head = "id,upnode,dnnode,up_invert,dn_invert,rise,length,shape,subsystem\n";
    struct Case {
        const char* label;
        std::string table;
        std::vector<std::string> messages;
    };
    std::string subsystems = head;
    for (int i = 1; i <= 21; ++i)
        subsystems +=
            ",A" + std::to_string(i) + ",B" + std::to_string(i) + ",10,9,8,100,,S" + std::to_string(i) + "\n";
    const std::vector<Case> cases = {
        {"missing column",
         "upnode,dnnode,rise\nA,B,8\n",
         {"t.csv:1: up_invert: missing: the table has no such column",
          "t.csv:1: dn_invert: missing: the table has no such column",
          "t.csv:1: length: missing: the table has no such column"}},
        {"not a number and blank",
         head + ",A,B,ten,9,8,100,,\n,C,D,10,,8,100,,\n",
         {"t.csv:2: up_invert: \"ten\" is not a number", "t.csv:3: dn_invert: missing"}},
        {"values the file cannot hold",
         head + ",A,B,10,9,40000,100,,\n,C,D,10,9,8,1,,\n",
         {"t.csv:2: rise: 40000 cannot be held: the data file takes 0 to 32767",
          "t.csv:3: length: a length must be at least 2 whole units"}},
        {"unknown shape",
         head + ",A,B,10,9,8,100,EGG,\n",
         {"t.csv:2: shape: unknown shape \"EGG\" (CIRC, RECT, OBLO, TRAP, TRIA or HORS)"}},
        {"two pipes leaving a manhole",
         head + ",A,B,10,9,8,100,,\n,A,C,10,9,8,100,,\n",
         {"t.csv:3: upnode: two pipes leave manhole A (the other on row 2)"}},
        {"closed loop",
         head + ",A,B,10,9,8,100,,\n,B,C,10,9,8,100,,\n,C,A,10,9,8,100,,\n",
         {"t.csv:2: dnnode: the pipes through manhole A form a closed loop"}},
        {"a pipe that does not fall",
         head + ",A,B,10,10,8,100,,\n",
         {"t.csv:2: dn_invert: the pipe does not fall and has no pump"}},
        {"more than 20 subsystems",
         subsystems,
         {"t.csv:22: subsystem: more than 20 subsystems (\"S21\" has no number left)"}},
        {"a ragged row", head + ",A,B,10\n", {"t.csv:2: : 4 fields where the header has 9"}},
        {"a unit on a column that is no length",
         "upnode,dnnode,up_invert,dn_invert,rise,length,pop_m\nA,B,10,9,8,100,5\n",
         {"t.csv:1: pop_m: ends in the unit m, which gravo-import converts only for inverts, rims, lengths, "
          "dimensions and upstream pipe"}},
        {"one column with a unit and without",
         "upnode,dnnode,up_invert,dn_invert,rise,length,Diameter (mm)\nA,B,10,9,8,100,200\n",
         {"t.csv:1: rise: given twice (as rise and Diameter (mm))"}},
        // Values no card holds, which GRAVO would have refused or read as others.
        {"an invert that single precision holds as 0",
         head + ",A,B,1E-200,-1,8,100,,\n",
         {"t.csv:2: up_invert: 1E-200 cannot be held: GRAVO holds numbers from 1.2E-38 to 3.4E38 in "
          "magnitude"}},
        {"a Manning coefficient that would be the subsystem's default",
         "upnode,dnnode,up_invert,dn_invert,rise,length,n\nA,B,10,9,8,100,1E-300\n",
         {"t.csv:2: n: 1E-300 cannot be held: GRAVO holds numbers from 1.2E-38 to 3.4E38 in magnitude"}},
        {"coordinates beyond any map",
         "upnode,dnnode,up_invert,dn_invert,rise,length,up_x,up_y\nA,B,10,9,8,100,1E300,0\n",
         {"t.csv:2: up_x: 1E300 cannot be held: a coordinate must lie within 1000000000"}},
        {"half a mile of upstream pipe, which would load as 1",
         "upnode,dnnode,up_invert,dn_invert,rise,length,upp\nA,B,10,9,8,100,.5\n",
         {"t.csv:2: upp: .5 cannot be held: the data file keeps a value of .5 or more in whole units"}},
        {"a length one beyond the length field",
         head + ",A,B,10,9,8,32768,,\n",
         {"t.csv:2: length: 32768 cannot be held: the data file takes 0 to 32767"}},
        {"a Latin-1 ID, which no output could carry as text",
         head + ",CAF\xC9,B,10,9,8,100,,\n",
         {"t.csv:2: upnode: the field is not UTF-8 text"}},
    };
    for (const Case& c : cases) {
        Import run;
        run.files.files["t.csv"] = c.table;
        EXPECT_EQ(run({"-o", "NET.DAT", "t.csv"}), 1) << c.label;
        std::string expected;
        for (const auto& m : c.messages) expected += m + "\n";
        const std::string err = run.err.str();
        EXPECT_EQ(err.substr(0, expected.size()), expected) << c.label << "\n" << err;
        EXPECT_EQ(run.files.files.size(), 1u) << c.label << ": something was written";
    }
}

// A file that is a GIS format by its name or its first bytes goes to GDAL,
// never to the CSV codec's message on every line: one message, GDAL's reason
// under the name the file was given by (not the place in memory GDAL read it
// from), or in a build without GDAL the package that reads it.
TEST(Import, AGisFileGdalCannotOpenGetsOneMessage) {
    const std::string header = std::string("SQLite format 3\0", 16) + std::string(52, '\0');
    const std::string rows = "\nfrom,to\nA,B\nC,D\n";  // text that a CSV reader would take line by line
    const struct {
        const char* label;
        std::string name;
        std::string bytes;
    } cases[] = {
        {"a GeoPackage", "pipes.gpkg", header + "GPKG" + std::string(28, '\0') + rows},
        {"an SQLite database named as CSV", "pipes.csv", header + std::string(32, '\0') + rows},
        {"a Shapefile without its siblings", "pipes.shp",
         std::string("\0\0\x27\x0A", 4) + std::string(96, '\0') + rows},
        {"a Shapefile named as GeoJSON", "pipes.geojson", std::string("\0\0\x27\x0A", 4) + rows},
        {"a KML layer cut short", "pipes.kml", "<?xml version=\"1.0\"?>\n<kml>" + rows},
        {"JSON that is no layer, named as CSV", "pipes.csv", "{\"type\": \"Topology\",\n\"rows\": [\n"},
    };
    for (const auto& c : cases) {
        Import run;
        run.files.files[c.name] = c.bytes;
        EXPECT_EQ(run({"-o", "NET.DAT", c.name}), 1) << c.label;
        const std::string said = run.err.str();
        if (*GDAL_MISSING)
            EXPECT_EQ(said, c.name + ": " + GDAL_MISSING + "\n") << c.label;
        else
            EXPECT_EQ(said.rfind(c.name + ": GDAL reads no layer from it: ", 0), 0u)
                << c.label << ": " << said;
        EXPECT_EQ(said.find("/vsimem"), std::string::npos) << c.label << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.label << ": " << said;
        EXPECT_EQ(run.files.files.size(), 1u) << c.label << ": something was written";
    }
}

TEST(Import, DefaultsBecomeTheDataFilesOwnCards) {
    Import run;
    run.files.files["pipes.csv"] = PIPES_CSV;
    run.files.files["defaults.txt"] =
        "# North area\ninfiltration = 500\nmanning = 1 .013\nfpc = 1 100 2 80\n"
        "peak = 4 3 2.5 2\npopulation = 0 1000 5000 20000\nfcapac = OLD .80\nfdepth = NEW .5 15 .75\n";
    ASSERT_EQ(run({"--defaults", "defaults.txt", "-o", "NET.DAT", "pipes.csv"}), 0) << run.err.str();
    const std::string data = run.files.files["NET.DAT"];
    // Subsystem defaults as pairs of I2 and I8 (n F8.5), the peaking
    // factors F9.2 and populations F9.0, the criteria rows: FCAPAC OLD .80
    // alone, FDEPTH NEW .50 below 15.0 inches and .75 above (F7.2, F5.1,
    // F5.2); the NEW capacity row is the start-up one the FDEPTH row replaced.
    EXPECT_NE(
        data.find(
            "INFI       1     500 2     500\nMANN       1  .01300 2  .01300\nFLPC       1     100 2      80\n"
            "PEAK           4.00     3.00     2.50     2.00\n"
            "POPULATION       0.    1000.    5000.   20000.\nFCAPAC    OLD    .80\nFDEPTH    NEW    .50 15.0 "
            " .75\n"),
        std::string::npos)
        << data;
    // A conduit with no rate of its own takes its subsystem's: 500 in
    // subsystem 1; the pumped one none; flows per capita 100 and 80.
    EXPECT_NE(data.find("         0       180      100.        0.       500         0\n"), std::string::npos)
        << data;
    EXPECT_NE(data.find("         0         0       80.        0.         0    300000\n"), std::string::npos)
        << data;
    const Loaded l = load(data);
    expectNoWarning(l.transcript);
    EXPECT_EQ(l.bench->state().INFILT[1], 500);

    Import bad;
    bad.files.files["pipes.csv"] = PIPES_CSV;
    // A subsystem number far beyond any is judged before it is taken as a
    // whole number, and a factor beyond single precision is refused.
    bad.files.files["d.txt"] =
        "peak = 2 3\nmanning = 21 .013\ncolour = red\ninfiltration = 1e10 5\npeak = 1e39\n";
    EXPECT_EQ(bad({"--defaults", "d.txt", "-o", "NET.DAT", "pipes.csv"}), 1);
    EXPECT_EQ(bad.err.str(),
              "d.txt:1: peak: the factors must be above 0, each not greater than the one before\n"
              "d.txt:2: manning: a subsystem number is not a whole number from 1 to 20\n"
              "d.txt:3: colour: not a key gravo-import knows\n"
              "d.txt:4: infiltration: a subsystem number is not a whole number from 1 to 20\n"
              "d.txt:5: peak: a number beyond what GRAVO holds (1.2E-38 to 3.4E38 in magnitude)\n"
              "gravo-import: 5 problems, nothing written\n");
}

TEST(Import, SlopeModeAndALatitudeLayerWithoutLengths) {
    Import run;
    run.files.files["s.csv"] = "from,to,up_invert,slope,diameter\nA,B,10,.005,8\nB,C,9,0.004,10\n";
    ASSERT_EQ(run({"--slope-mode", "--units", "22222", "-o", "NET.DAT", "s.csv"}), 0) << run.err.str();
    // The SLOPE card before the conduits, each slope F10.5 in place of the inverts.
    EXPECT_EQ(
        run.files.files["NET.DAT"],
        "GRAVO\ns.csv" + std::string(75, ' ') +
            "\n22222\nINFI       1       0\nMANN       1  .01300\nFLPC       1     150\n"
            "PEAK           1.00     1.00\nPOPULATION       0.  100000.\nFCAPAC    OLD    .80\n"
            "FCAPAC    NEW    .80\n SLOPE\nSUBSYSTEM   1\n"
            "A B .00500 CIRC 8 .0130 \n         0         0      150.        0.         0         0\n"
            "B C .00400 CIRC 10 .0130 \n         0         0      150.        0.         0         0\n");
    expectNoWarning(load(run.files.files["NET.DAT"]).transcript);

    SKIP_WITHOUT_GEOJSON();
    Import geo;
    geo.files.files["g.geojson"] =
        R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"from":"A","to":"B",)"
        R"("up_invert":10,"dn_invert":9,"rise":8},"geometry":{"type":"LineString","coordinates":[[-75.1,40.0],[-75.2,40.1]]}}]})";
    EXPECT_EQ(geo({"-o", "NET.DAT", "g.geojson"}), 1);
    EXPECT_EQ(geo.err.str().substr(0, 78),
              "g.geojson:g:1: length: missing, and the layer's coordinates are longitude and ");
}

TEST(Import, ANetworkBeyondTheDefaultBuildIsWrittenWithANote) {
    std::string table = "from,to,up_invert,dn_invert,rise,length\n";
    // A chain of 1001 pipes from N0 to N1001, one more than a default build holds. The names are
    // short enough to be kept, and each pipe falls by 1 from the same pair of inverts.
    for (int i = 0; i < 1001; ++i)
        table += "N" + std::to_string(i) + ",N" + std::to_string(i + 1) + ",3000,2999,8,100\n";
    Import run;
    run.files.files["big.csv"] = table;
    // Going over the default size is a note and not a problem: the status stays 0 and the file is
    // written.
    ASSERT_EQ(run({"-o", "BIG.DAT", "big.csv"}), 0);
    EXPECT_NE(run.err.str().find(
                  "gravo-import: note: 1001 conduits, more than the 1000 of a default build of gravo"),
              std::string::npos)
        << run.err.str();
    const Loaded l = load(run.files.files["BIG.DAT"]);
    expectNoWarning(l.transcript);
    EXPECT_EQ(l.bench->state().NCOND, 1001);
}

TEST(Import, ExportJoinsTheResultsBackToTheIds) {
    Import run;
    run.files.files["pipes.csv"] = PIPES_CSV;
    ASSERT_EQ(run({"-o", "NET.DAT", "pipes.csv"}), 0);
    Bench bench("", exportCapacity());
    bench.files().files = run.files.files;
    std::ostringstream out;
    ASSERT_EQ(exportMain(bench.state(), {"--names", "NET.DAT.names.csv", "--csv", "-", "NET.DAT"}, out), 0)
        << bench.out();
    // Each row's last three fields: up_id, dn_id and id.
    std::istringstream csv(out.str());
    std::map<std::string, std::string> tail;  // upnode -> the ID fields
    std::string line;
    std::getline(csv, line);
    EXPECT_NE(line.find(",surcharge_up_ft,freeboard_up_ft,up_id,dn_id,id\r"), std::string::npos) << line;
    while (std::getline(csv, line)) {
        std::size_t cut = line.size();
        for (int commas = 0; commas < 3; ++commas) cut = line.rfind(',', cut - 1);
        tail[line.substr(0, line.find(','))] = line.substr(cut + 1);
    }
    EXPECT_EQ(tail["M0000001"], "MH-NORTH-0101,MH-NORTH-0102,WW-000101\r");
    EXPECT_EQ(tail["NTH104"], "NTH104,WWTP1,WW-000103\r");
    EXPECT_EQ(tail["RIVPS"], "RIVPS,WWTP1,WW-000104; river\r");

    // A names file that is none is refused before anything is loaded.
    bench.files().files["bad.csv"] = "upnode,dnnode\n";
    EXPECT_EQ(exportMain(bench.state(), {"--names", "bad.csv", "NET.DAT"}, out), 2);
    EXPECT_NE(bench.out().find("not a names file of gravo-import"), std::string::npos);
}

// Runs COMMAND in the shell; its standard output and error in OUT.
int shell(const std::string& command, const std::filesystem::path& log, std::string& out) {
    // The log must be an absolute path. Callers put a cd before the program, and the redirection,
    // which belongs to the last command of the chain, is opened after the directory has changed.
    // What comes back is the status from the system call, good for a comparison with 0 but not for
    // a particular exit code.
    const int status = std::system((command + " >" + log.string() + " 2>&1").c_str());
    out = test::readFile(log.string());
    return status;
}

// The example layer, given as GeoJSON and as CSV, makes one data file; its
// results go back in the layer's own coordinate system, which a GIS reads.
TEST(Import, TheExampleLayerGoesBackToTheMapInItsOwnCoordinates) {
    namespace fs = std::filesystem;
    SKIP_WITHOUT_GEOJSON();
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    const fs::path dir = fs::temp_directory_path() / ("gravo-import-example-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string examples = GRAVO_EXAMPLES_DIR;
    const std::string in = "cd " + dir.string() + " && ";
    std::string out;
    for (const char* layer : {"KESTREL.geojson", "KESTREL.csv"}) {
        const std::string data = std::string(layer).substr(8) + ".DAT";
        ASSERT_EQ(shell(in + GRAVO_IMPORT_BINARY + " --units 22222 --title KESTREL -o " + data + " " +
                            examples + "/" + layer,
                        dir / "log", out),
                  0)
            << out;
    }
    EXPECT_EQ(test::readFile((dir / "geojson.DAT").string()), test::readFile((dir / "csv.DAT").string()));
    // The GeoPackage of the example, its pipes layer and its manholes layer
    // with their rims, is the same network.
    ASSERT_EQ(shell(in + GRAVO_IMPORT_BINARY +
                        " --units 22222 --title KESTREL --manholes-layer manholes -o gpkg.DAT " + examples +
                        "/KESTREL.gpkg",
                    dir / "log", out),
              0)
        << out;
    EXPECT_EQ(test::readFile((dir / "geojson.DAT").string()), test::readFile((dir / "gpkg.DAT").string()));
    const std::string names = test::readFile((dir / "gpkg.DAT.names.csv").string());
    EXPECT_NE(names.find("\nmanhole,KV-MH-0101,M0000001,512340.000,5876620.000,67.650\n"), std::string::npos)
        << names;
    EXPECT_NE(names.find("\ncrs,EPSG:32633,"), std::string::npos) << names;
    ASSERT_EQ(
        shell(in + GRAVO_EXPORT_BINARY + " --names geojson.DAT.names.csv --geojson OUT.geojson geojson.DAT",
              dir / "log", out),
        0)
        << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    ASSERT_EQ(shell("ogrinfo -ro -al -so " + (dir / "OUT.geojson").string(), dir / "log", out), 0) << out;
    EXPECT_NE(out.find("Feature Count: 12"), std::string::npos) << out;
    EXPECT_NE(out.find("UTM zone 33N"), std::string::npos) << out;
    fs::remove_all(dir);
}

// A force main that bends keeps every vertex from the layer imported to the
// GeoPackage and the GeoJSON gravo-export writes of its results.
TEST(Import, AForceMainKeepsItsBendsIntoTheResultsLayers) {
    namespace fs = std::filesystem;
    if (*GDAL_MISSING) GTEST_SKIP() << GDAL_MISSING;
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    const fs::path dir = fs::temp_directory_path() / ("gravo-import-bends-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "fm.geojson")
        << R"({"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"EPSG:32633"}},"features":[)"
           R"({"type":"Feature","properties":{"id":"FM-1","from":"WELL","to":"MH2","up_invert":100,"dn_invert":104,)"
           R"("diameter":6,"pump":300000},"geometry":{"type":"LineString","coordinates":)"
           R"([[500000,5000000],[500030,5000010],[500060,4999995],[500100,5000000]]}},)"
           R"({"type":"Feature","properties":{"id":"P-2","from":"MH2","to":"OUT","up_invert":103,"dn_invert":102,)"
           R"("diameter":8},"geometry":{"type":"LineString","coordinates":[[500100,5000000],[500200,5000000]]}}]})";
    const std::string in = "cd " + dir.string() + " && ";
    std::string out;
    ASSERT_EQ(shell(in + GRAVO_IMPORT_BINARY + " --units 22222 -o NET.DAT fm.geojson", dir / "log", out), 0)
        << out;
    ASSERT_EQ(shell(in + GRAVO_EXPORT_BINARY +
                        " --names NET.DAT.names.csv --gpkg OUT.gpkg --geojson OUT.geojson NET.DAT",
                    dir / "log", out),
              0)
        << out;
    for (const char* layer : {"OUT.gpkg conduits", "OUT.geojson"}) {
        ASSERT_EQ(
            shell("ogrinfo -ro -al -q -where \"id = 'FM-1'\" " + (dir / layer).string(), dir / "log", out), 0)
            << layer << out;
        EXPECT_NE(out.find("(500000 5000000,500030 5000010,500060 4999995,500100 5000000)"),
                  std::string::npos)
            << layer << "\n"
            << out;
    }
    fs::remove_all(dir);
}

TEST(Import, TheGeoJsonGoesBackToTheMapThroughAGisReader) {
    namespace fs = std::filesystem;
    SKIP_WITHOUT_GEOJSON();
    if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    const fs::path dir = fs::temp_directory_path() / ("gravo-import-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "pipes.geojson") << PIPES_GEOJSON;
    const std::string in = "cd " + dir.string() + " && ";
    std::string out;
    ASSERT_EQ(shell(in + GRAVO_IMPORT_BINARY + " -o NET.DAT pipes.geojson", dir / "log", out), 0) << out;
    ASSERT_EQ(shell(in + GRAVO_EXPORT_BINARY + " --names NET.DAT.names.csv --geojson OUT.geojson NET.DAT",
                    dir / "log", out),
              0)
        << out;
    ASSERT_EQ(shell("ogrinfo -ro -al -so " + (dir / "OUT.geojson").string(), dir / "log", out), 0) << out;
    // Each conduit along its pipe's own line: one of them has two parts, so
    // the layer is of multi-lines.
    EXPECT_NE(out.find("Geometry: Multi Line String"), std::string::npos) << out;
    EXPECT_NE(out.find("Feature Count: 4"), std::string::npos) << out;
    for (const char* field : {"upnode: String", "up_id: String", "dn_id: String", "id: String",
                              "qtot_cfs: Real", "status: String", "isub: Integer"})
        EXPECT_NE(out.find(field), std::string::npos) << field << " in\n" << out;
    ASSERT_EQ(shell("ogrinfo -ro -al -q -where \"id = 'WW-000103'\" " + (dir / "OUT.geojson").string(),
                    dir / "log", out),
              0);
    EXPECT_NE(out.find("MULTILINESTRING ((1240 2700,1540 3100))"), std::string::npos) << out;

    // Without coordinates the way back is refused, and nothing is written.
    std::ofstream(dir / "flat.csv") << "from,to,up_invert,dn_invert,rise,length\nA,B,10,9,8,100\n";
    ASSERT_EQ(shell(in + GRAVO_IMPORT_BINARY + " -o FLAT.DAT flat.csv", dir / "log", out), 0) << out;
    EXPECT_EQ(shell(in + GRAVO_EXPORT_BINARY + " --names FLAT.DAT.names.csv --geojson FLAT.geojson FLAT.DAT",
                    dir / "log", out) != 0,
              true);
    EXPECT_NE(out.find("--geojson needs the coordinates of every manhole"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "FLAT.geojson"));
    fs::remove_all(dir);
}

TEST(Import, WithCoordinatesThePictureIsThePlanToScale) {
    SKIP_WITHOUT_GEOJSON();
    Import run;
    run.files.files["pipes.geojson"] = PIPES_GEOJSON;
    ASSERT_EQ(run({"-o", "NET.DAT", "pipes.geojson"}), 0);
    Bench bench("", exportCapacity());
    bench.files().files = run.files.files;
    std::ostringstream out;
    ASSERT_EQ(exportMain(bench.state(), {"--names", "NET.DAT.names.csv", "--svg", "-", "NET.DAT"}, out), 0)
        << bench.out();
    const std::string svg = out.str();
    // Worked by hand: the layer spans 1740 by 1100 feet, so 1.74 feet a
    // pixel fits it into 1000 by 800; north up, the manhole at the layer's
    // lowest y (2000) is drawn 1100 / 1.74 = 632.2 pixels below the top row
    // (136), at the left margin (40).
    EXPECT_NE(svg.find("<circle class=\"manhole\" cx=\"40.0\" cy=\"768.2\""), std::string::npos) << svg;
    // A fifth of the 1000 pixels is 348 feet: the bar is the round 200 feet below it.
    EXPECT_NE(svg.find(">200 ft (north up)</text>"), std::string::npos) << svg;
    // The manholes are shown by the layer's IDs.
    EXPECT_NE(svg.find(">MH-NORTH-0101</text>"), std::string::npos) << svg;
    // The review page draws the same plan.
    Bench again("", exportCapacity());
    again.files().files = run.files.files;
    std::ostringstream page;
    ASSERT_EQ(exportMain(again.state(), {"--names", "NET.DAT.names.csv", "--html", "-", "NET.DAT"}, page), 0)
        << again.out();
    EXPECT_EQ(page.str().find("\"upp\":0,"), std::string::npos) << "drawn to scale";
    EXPECT_NE(page.str().find(pageString("MH-NORTH-0101")), std::string::npos);
}

// The two cards of the one conduit of a data file, after its SUBSYSTEM card.
std::string conduitCards(const std::string& data) {
    const std::string card = "SUBSYSTEM   1\n";
    const auto at = data.find(card);
    return at == std::string::npos ? data : data.substr(at + card.size());
}

TEST(Import, ColumnsByTheNamesGisLayersGiveAndUnitsAtTheirEnd) {
    struct Case {
        const char* label;
        const char* units;
        std::string table;
        std::string cards;  // the conduit's two cards as written
    };
    // The first card squeezed: names, inverts F10.2, the shape and its
    // dimension I5, n F6.4 (the subsystem's .013 when the table gives none),
    // the length I5. The second in fields of 10 columns: inflow, population,
    // flow per capita F10.0 (the default 150), upstream pipe F10.0,
    // infiltration and pump.
    const std::string bare = "         0         0      150.        0.         0         0\n";
    const std::string fifty = "         0        50      150.        0.         0         0\n";
    const std::vector<Case> cases = {
        {"an asset table's short names", "11111",
         "pipe_id,us_mh,ds_mh,us_il,ds_il,dia,length,pop_served,manning_n\nP1,A,B,10,9,8,100,50,.012\n",
         "A B 10.00 9.00 CIRC 8 .0120 100 \n" + fifty},
        {"blanks, capitals and an apostrophe", "11111",
         "Pipe ID,US Manhole,DS Manhole,US IL,DS IL,Pipe Diameter,Pipe Length,Population Served,Manning's n\n"
         "P1,A,B,10,9,8,100,50,.012\n",
         "A B 10.00 9.00 CIRC 8 .0120 100 \n" + fifty},
        {"n_value and a doubled underscore", "11111",
         "from,to,us_inv,ds_inv,diameter,len,population__served,n_value\nA,B,10,9,8,100,50,.012\n",
         "A B 10.00 9.00 CIRC 8 .0120 100 \n" + fifty},
        // 300 mm / 25.4 = 11.81 in, held whole: 12.
        {"millimetres to inches", "11111",
         "from,to,up_invert,dn_invert,diameter_mm,length\nA,B,10,9,300,100\n",
         "A B 10.00 9.00 CIRC 12 .0130 100 \n" + bare},
        // 8 in x 2.54 = 20.32 cm, held whole: 20.
        {"inches to centimetres", "22222", "from,to,up_invert,dn_invert,dia_in,length\nA,B,10,9,8,100\n",
         "A B 10.00 9.00 CIRC 20 .0130 100 \n" + bare},
        // Centimetres in a metric data set: 25 stays 25, no rounding of a product.
        {"the data set's own unit", "22222",
         "from,to,up_invert,dn_invert,diameter_cm,length_m\nA,B,10,9,25,100\n",
         "A B 10.00 9.00 CIRC 25 .0130 100 \n" + bare},
        // 3.048 m / 0.3048 = 10 ft, 2.7432 m = 9 ft, 30.48 m = 100 ft.
        {"metres to feet, the unit in brackets", "11111",
         "from,to,US IL (m),DS IL (m),rise,Length [m]\nA,B,3.048,2.7432,8,30.48\n",
         "A B 10.00 9.00 CIRC 8 .0130 100 \n" + bare},
        // 328 ft x 0.3048 = 99.97 m, held whole: 100.
        {"feet to metres", "22222", "from,to,up_invert,dn_invert,rise,length_ft\nA,B,10,9,8,328\n",
         "A B 10.00 9.00 CIRC 8 .0130 100 \n" + bare},
        // Digits 21211: elevations in metres, lengths in feet, dimensions in
        // centimetres. 32.808 ft x 0.3048 = 9.99988 m (10.00), 29.528 ft =
        // 9.00013 m (9.00); 30 m / 0.3048 = 98.43 ft (98); 250 mm = 25 cm.
        {"each quantity by its own unit digit", "21211",
         "from,to,us_il_ft,ds_il_ft,diameter_mm,length_m\nA,B,32.808,29.528,250,30\n",
         "A B 10.00 9.00 CIRC 25 .0130 98 \n" + bare},
        // 10560 ft / 5280 = 2 miles of upstream pipe.
        {"feet of upstream pipe to miles", "11111",
         "from,to,up_invert,dn_invert,rise,length,upstream_pipe_ft\nA,B,10,9,8,100,10560\n",
         "A B 10.00 9.00 CIRC 8 .0130 100 \n         0         0      150.        2.         0         0\n"},
    };
    for (const Case& c : cases) {
        Import run;
        run.files.files["t.csv"] = c.table;
        ASSERT_EQ(run({"--units", c.units, "-o", "NET.DAT", "t.csv"}), 0) << c.label << "\n" << run.err.str();
        EXPECT_EQ(conduitCards(run.files.files["NET.DAT"]), c.cards) << c.label;
        EXPECT_EQ(run.err.str().find("not used"), std::string::npos) << c.label << "\n" << run.err.str();
    }
}

TEST(Import, AColumnNotUsedIsNamedAndStrictRefusesIt) {
    struct Case {
        const char* label;
        std::vector<std::string> options;
        std::string table;
        std::string said;  // the line on standard error; empty = none
        int status;
    };
    const std::string head = "from,to,up_invert,dn_invert,rise,length";
    const std::vector<Case> cases = {
        {"columns it does not know, in the header's order and spelling",
         {},
         head + ",POP_SERVED_BY,MATERIAL,Owner\nA,B,10,9,8,100,5,PVC,city\n",
         "t.csv: columns not used: POP_SERVED_BY, MATERIAL, Owner\n",
         0},
        {"a slope beside inverts",
         {},
         head + ",slope\nA,B,10,9,8,100,.01\n",
         "t.csv: columns not used: slope\n",
         0},
        {"a downstream invert in slope mode",
         {"--slope-mode"},
         "from,to,up_invert,slope,dn_invert,rise\nA,B,10,.01,9,8\n",
         "t.csv: columns not used: dn_invert\n",
         0},
        {"every column used", {}, head + "\nA,B,10,9,8,100\n", "", 0},
        {"--strict refuses it",
         {"--strict"},
         head + ",MATERIAL\nA,B,10,9,8,100,PVC\n",
         "t.csv:1: columns not used: MATERIAL (--strict)\ngravo-import: 1 problem, nothing written\n",
         1},
        {"--strict with every column used", {"--strict"}, head + "\nA,B,10,9,8,100\n", "", 0},
    };
    for (const Case& c : cases) {
        Import run;
        run.files.files["t.csv"] = c.table;
        std::vector<std::string> argv = c.options;
        argv.insert(argv.end(), {"-o", "NET.DAT", "t.csv"});
        EXPECT_EQ(run(argv), c.status) << c.label << "\n" << run.err.str();
        const std::string err = run.err.str();
        if (c.status != 0) {
            EXPECT_EQ(err, c.said) << c.label;
            EXPECT_EQ(run.files.files.size(), 1u) << c.label << ": something was written";
        } else if (c.said.empty()) {
            EXPECT_EQ(err.find("not used"), std::string::npos) << c.label << "\n" << err;
        } else {
            EXPECT_EQ(err.substr(0, c.said.size()), c.said) << c.label << "\n" << err;
        }
    }

    // A layer's lines give the manholes' coordinates, so its coordinate
    // columns are not used.
    SKIP_WITHOUT_GEOJSON();
    Import geo;
    geo.files.files["g.geojson"] =
        R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"from":"A","to":"B",)"
        R"("up_invert":10,"dn_invert":9,"rise":8,"length":100,"up_x":5,"colour":"red"},)"
        R"("geometry":{"type":"LineString","coordinates":[[1,2],[3,4]]}}]})";
    ASSERT_EQ(geo({"-o", "NET.DAT", "g.geojson"}), 0) << geo.err.str();
    EXPECT_EQ(geo.err.str().substr(0, 44), "g.geojson:g: columns not used: up_x, colour\n") << geo.err.str();
}

// The slot of the conduit whose upstream manhole is NAME.
Slot conduitFrom(const State& s, const std::string& name) {
    for (Slot k = 1; k <= s.NCOND; ++k)
        if (s.UPNODE[k] == std::string(8 - name.size(), ' ') + name) return k;
    return 0;
}

TEST(Import, APeakingMethodIsThePeakingEquationOfItsCurve) {
    struct Case {
        const char* label;
        std::vector<std::string> options;
        std::string defaults;  // the defaults file, when options name it
        std::string card;      // the peaking card written; empty = none
        long half;             // the population of each of the two pipes
        double factor;         // the peaking factor at the whole population
        double flow;           // the second conduit's maximum wet weather flow, cfs
    };
    // The coefficients C1 to C6 in F8.3; the 1/6 of Gifft's exponent, which
    // three decimals would make .167 (64^.167 = 2.0028, a factor of 2.4965),
    // in the eight digits that single precision reads back as itself.
    const std::string HARMON = "PEAK EQUA  18.000   1.000    .500   4.000   1.000    .500";
    const std::string BABBITT = "PEAK EQUA   5.000    .000    .000    .000   1.000    .200";
    const std::string GIFFT = "PEAK EQUA   5.000    .000    .000    .000   1.000 .16666667";
    // Flows: population x 150 gallons a person a day (the default) x the
    // factor, over 646272 gallons a day in a cfs; no infiltration is given.
    const std::vector<Case> cases = {
        // Harmon, 1 + 14 / (4 + X^0.5), X in thousands: X = 16, 1 + 14 / 8 =
        // 2.75; 16000 x 150 x 2.75 / 646272 = 10.2124 cfs.
        {"harmon", {"--peaking", "harmon"}, "", HARMON, 8000, 2.75, 10.2124},
        // Babbitt, 5 / X^0.2: X = 32, 32^0.2 = 2, 5 / 2 = 2.5;
        // 32000 x 150 x 2.5 / 646272 = 18.5680 cfs.
        {"babbitt", {"--peaking", "babbitt"}, "", BABBITT, 16000, 2.5, 18.5680},
        // Gifft, 5 / X^(1/6): X = 64, 64^(1/6) = 2, 5 / 2 = 2.5;
        // 64000 x 150 x 2.5 / 646272 = 37.1361 cfs.
        {"gifft", {"--peaking", "GIFFT"}, "", GIFFT, 32000, 2.5, 37.1361},
        {"the defaults file's method",
         {"--defaults", "d.txt"},
         "peaking = Babbitt\n",
         BABBITT,
         16000,
         2.5,
         18.5680},
        {"the command line's method over the defaults file's table",
         {"--defaults", "d.txt", "--peaking", "harmon"},
         "peak = 4 2\npopulation = 0 100000\n",
         HARMON,
         8000,
         2.75,
         10.2124},
        // No peaking: a factor of 1, and the maximum wet weather flow is the
        // average dry one: 16000 x 150 / 646272 = 3.7136 cfs; the card is
        // the start-up table STORE writes: a factor of 1 from 0 to 100000 people.
        {"no peaking", {}, "", "PEAK           1.00     1.00", 8000, 1.0, 3.7136},
    };
    for (const Case& c : cases) {
        Import run;
        run.files.files["d.txt"] = c.defaults;
        const std::string pop = std::to_string(c.half);
        run.files.files["t.csv"] = "from,to,up_invert,dn_invert,rise,length,population\nA,B,10,9,60,100," +
                                   pop + "\nB,C,9,8,60,100," + pop + "\n";
        std::vector<std::string> argv = c.options;
        argv.insert(argv.end(), {"-o", "NET.DAT", "t.csv"});
        ASSERT_EQ(run(argv), 0) << c.label << "\n" << run.err.str();
        const std::string data = run.files.files["NET.DAT"];
        // The one peaking card.
        const auto peak = data.find("PEAK");
        ASSERT_NE(peak, std::string::npos) << c.label << data;
        EXPECT_EQ(data.substr(peak, c.card.size() + 1), c.card + "\n") << c.label << data;
        EXPECT_EQ(data.find("PEAK", peak + 1), std::string::npos) << c.label << data;
        Loaded l = load(data);
        expectNoWarning(l.transcript);
        State& s = l.bench->state();
        EXPECT_EQ(s.PKEQN, c.card.compare(0, 9, "PEAK EQUA") == 0) << c.label;
        EXPECT_NEAR(peakingFactor(s, 2.0f * static_cast<float>(c.half)), c.factor, 1e-5) << c.label;
        exportRun(s, 3, 0.0f);
        const Slot second = conduitFrom(s, "B");
        ASSERT_NE(second, 0) << c.label;
        EXPECT_NEAR(s.QTOT[second], c.flow, 1e-4) << c.label;
    }

    // A defaults file gives one peaking, by a name it knows.
    Import bad;
    bad.files.files["t.csv"] = "from,to,up_invert,dn_invert,rise,length\nA,B,10,9,8,100\n";
    bad.files.files["d.txt"] = "peaking = fair\npeaking = harmon\npeak_equation = 1 0 0 1 0 0\n";
    EXPECT_EQ(bad({"--defaults", "d.txt", "-o", "NET.DAT", "t.csv"}), 1);
    EXPECT_EQ(bad.err.str(),
              "d.txt:1: peaking: unknown method \"fair\" (harmon, babbitt or gifft)\n"
              "d.txt:2: peaking: a peaking table or peak_equation is given too: give one of them\n"
              "gravo-import: 2 problems, nothing written\n");
}

TEST(Import, SaysWhenTheMaximumAnalysesGiveTheAverageDryFlow) {
    struct Case {
        const char* label;
        std::vector<std::string> options;
        std::string defaults;
        std::string table;
        std::string warning;  // the warning line; empty = none
    };
    const std::string head = "from,to,up_invert,dn_invert,rise,length";
    const std::string people = head + ",population\nA,B,10,9,8,100,500\n";
    const std::string both =
        "gravo-import: warning: no peaking and no infiltration given: in NET.DAT every peaking factor is 1 "
        "and "
        "the maximum wet weather flow is the average dry weather flow; give --peaking (harmon, babbitt or "
        "gifft) and infiltration in a defaults file\n";
    const std::string peaking =
        "gravo-import: warning: no peaking given: in NET.DAT every peaking factor is 1 and the maximum dry "
        "weather flow is the average dry weather flow; give --peaking (harmon, babbitt or gifft) or a "
        "peaking "
        "table in a defaults file\n";
    const std::string infiltration =
        "gravo-import: warning: no infiltration given: in NET.DAT the maximum wet weather flow is the "
        "maximum "
        "dry weather flow; give an infiltration column or infiltration in a defaults file\n";
    const std::vector<Case> cases = {
        {"no defaults", {}, "", people, both},
        {"a peaking method only", {"--peaking", "harmon"}, "", people, infiltration},
        {"infiltration only", {"--defaults", "d.txt"}, "infiltration = 500\n", people, peaking},
        {"an infiltration column", {}, "", head + ",population,infilt\nA,B,10,9,8,100,500,300\n", peaking},
        {"a rate of 0 is no infiltration",
         {"--defaults", "d.txt"},
         "infiltration = 0\npeak = 3 1\npopulation = 0 100000\n",
         people,
         infiltration},
        {"both in the defaults",
         {"--defaults", "d.txt"},
         "infiltration = 1 500\npeak = 3 1\npopulation = 0 100000\n",
         people,
         ""},
        {"no population, so no peaking to miss",
         {"--defaults", "d.txt"},
         "infiltration = 500\n",
         head + "\nA,B,10,9,8,100\n",
         ""},
    };
    for (const Case& c : cases) {
        Import run;
        run.files.files["d.txt"] = c.defaults;
        run.files.files["t.csv"] = c.table;
        std::vector<std::string> argv = c.options;
        argv.insert(argv.end(), {"-o", "NET.DAT", "t.csv"});
        ASSERT_EQ(run(argv), 0) << c.label << "\n" << run.err.str();
        std::istringstream err(run.err.str());
        std::string line, warnings;
        while (std::getline(err, line))
            if (line.find("warning:") != std::string::npos) warnings += line + "\n";
        EXPECT_EQ(warnings, c.warning) << c.label;
    }
}

TEST(Import, AFileThatIsNoTableGetsOneMessage) {
    struct Case {
        const char* label;
        std::string name;
        std::string bytes;
        std::string message;  // after "NAME: "
    };
    const std::string header = std::string("SQLite format 3\0", 16) + std::string(52, '\0');
    const std::string rows = "\nfrom,to\nA,B\nC,D\n";  // text that a CSV reader would take line by line
    const std::string layer = ": export the pipes layer as CSV or GeoJSON";
    const std::string sheet = ": save the sheet of pipes as CSV (UTF-8)";
    const std::vector<Case> cases = {
        {"an Excel workbook", "pipes.xlsx", "PK\x03\x04[Content_Types].xml" + rows + "xl/workbook.xml",
         "this is an Excel workbook (.xlsx), not a CSV table" + sheet},
        {"an OpenDocument spreadsheet", "pipes.ods",
         "PK\x03\x04mimetypeapplication/vnd.oasis.opendocument.spreadsheet" + rows,
         "this is an OpenDocument spreadsheet (.ods), not a CSV table" + sheet},
        {"a zipped Shapefile", "pipes.zip", "PK\x03\x04pipes.dbf" + rows + "pipes.shp",
         "this is a zip archive holding a Shapefile, not a CSV table" + layer},
        {"another zip archive", "pipes.zip", "PK\x03\x04readme.txt" + rows,
         "this is a zip archive, not a CSV table: unpack it, and give its table of pipes as CSV or GeoJSON"},
        {"an Excel 97-2003 workbook", "pipes.xls", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + rows,
         "this is an Excel 97-2003 workbook (.xls) or another Office file, not a CSV table" + sheet},
        {"UTF-16 text", "pipes.txt",
         std::string("\xFF\xFE"
                     "f\0r\0o\0m\0,\0t\0o\0\n\0",
                     18),
         "this is UTF-16 text (a spreadsheet's \"Unicode text\"), not a CSV table" + sheet},
        {"other binary data", "pipes.bin", std::string("from,to\0\x01\x02", 10) + rows,
         "this holds binary data, not a CSV table" + layer},
    };
    for (const Case& c : cases) {
        Import run;
        run.files.files[c.name] = c.bytes;
        EXPECT_EQ(run({"-o", "NET.DAT", c.name}), 1) << c.label;
        EXPECT_EQ(run.err.str(), c.name + ": " + c.message + "\n") << c.label;
        EXPECT_EQ(run.files.files.size(), 1u) << c.label << ": something was written";
    }
}

TEST(Import, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"p.csv"},
        {"-o", "NET.DAT"},
        {"-o", "NET.DAT", "a.csv", "b.csv"},
        {"--units", "12345", "-o", "NET.DAT", "p.csv"},
        {"--title", std::string(81, 'T'), "-o", "NET.DAT", "p.csv"},
        {"--colour", "-o", "NET.DAT", "p.csv"},
        {"-o", "p.csv", "p.csv"},
        {"-o", "A", "-o", "B", "p.csv"},
        {"--peaking", "fair", "-o", "NET.DAT", "p.csv"},  // a method gravo-import does not know
        {"--strict=yes", "-o", "NET.DAT", "p.csv"},       // a flag given a value
    };
    for (const auto& argv : cases) {
        Import run;
        EXPECT_EQ(run(argv), 2) << (argv.empty() ? "" : argv[0]);
        EXPECT_NE(run.err.str().find(IMUSE), std::string::npos);
    }
}

}  // namespace
}  // namespace gravo

namespace gravo {
namespace {

// gravo-import over the real disk, from DIR as its working directory.
struct DiskImport {
    test::ScratchDir dir;
    std::ostringstream out, err;
    int operator()(const std::vector<std::string>& argv) {
        const auto cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        DiskFiles files;
        const auto read = [](const std::string& name, std::string& text, std::string& why) {
            return readWholeFile(name, IMPORT_READ_LIMIT, text, why);
        };
        const int status = importMain(argv, read, files, out, err);
        std::filesystem::current_path(cwd);
        return status;
    }
};

const std::string FLAT = "from,to,up_invert,dn_invert,rise,length\nA,B,10,9,8,100\n";

TEST(Import, RefusesAnOutputThatReachesAnInputByAnyName) {
    struct Case {
        const char* label;
        std::vector<std::string> argv;
        std::string why;  // after "gravo-import: "
    };
    const std::vector<Case> cases = {
        {"the same name",
         {"-o", "P.csv", "P.csv"},
         "the data file P.csv would replace the pipe table P.csv (they are one file)"},
        {"./ before it",
         {"-o", "./P.csv", "P.csv"},
         "the data file ./P.csv would replace the pipe table P.csv (they are one file)"},
        {"through another directory",
         {"-o", "a/../P.csv", "P.csv"},
         "the data file a/../P.csv would replace the pipe table P.csv (they are one file)"},
        {"a hard link",
         {"-o", "HARD.csv", "P.csv"},
         "the data file HARD.csv would replace the pipe table P.csv (they are one file)"},
        {"a symbolic link",
         {"-o", "SOFT.csv", "P.csv"},
         "the data file SOFT.csv would replace the pipe table P.csv (they are one file)"},
        {"the defaults file",
         {"--defaults", "D.TXT", "-o", "./D.TXT", "P.csv"},
         "the data file ./D.TXT would replace the defaults file D.TXT (they are one file)"},
        {"the manholes table, as the names file it would write",
         {"--manholes", "NET.DAT.names.csv", "-o", "NET.DAT", "P.csv"},
         "the names file NET.DAT.names.csv would replace the manholes table NET.DAT.names.csv (they are one "
         "file)"},
        {"the names file it would write",
         {"-o", "NET.DAT", "./NET.DAT.names.csv"},
         "the names file NET.DAT.names.csv would replace the pipe table ./NET.DAT.names.csv (they are one "
         "file)"},
    };
    for (const Case& c : cases) {
        DiskImport run;
        run.dir.write("P.csv", FLAT);
        run.dir.write("NET.DAT.names.csv", FLAT);
        run.dir.write("D.TXT", "infiltration = 5\n");
        std::filesystem::create_directory(run.dir.path() + "/a");
        ASSERT_EQ(0, ::symlink("P.csv", (run.dir.path() + "/SOFT.csv").c_str()));
        ASSERT_EQ(0, ::link((run.dir.path() + "/P.csv").c_str(), (run.dir.path() + "/HARD.csv").c_str()));
        EXPECT_EQ(run(c.argv), 2) << c.label;
        EXPECT_EQ(run.err.str(), "gravo-import: " + c.why + "\n" + IMUSE + "\n") << c.label;
        EXPECT_EQ(run.dir.read("P.csv"), FLAT) << c.label;
        EXPECT_EQ(run.dir.read("NET.DAT.names.csv"), FLAT) << c.label;
        EXPECT_EQ(run.dir.read("D.TXT"), "infiltration = 5\n") << c.label;
    }
}

TEST(Import, InputsArePlainFilesReadWithinABound) {
    DiskImport run;
    ASSERT_EQ(0, ::mkfifo((run.dir.path() + "/PIPES.csv").c_str(), 0600));
    const struct {
        const char* name;
        std::string said;
    } cases[] = {
        {"/dev/zero",
         "gravo-import: cannot read /dev/zero: not a plain file (a device, a FIFO or a socket)\n"},
        {"PIPES.csv",
         "gravo-import: cannot read PIPES.csv: not a plain file (a device, a FIFO or a socket)\n"},
    };
    for (const auto& c : cases) {
        run.err.str("");
        EXPECT_EQ(run({"-o", "Z.DAT", c.name}), 1) << c.name;
        EXPECT_EQ(run.err.str(), c.said);
        EXPECT_FALSE(run.dir.exists("Z.DAT"));
    }
    // A defaults file is read the same way.
    run.dir.write("P.csv", FLAT);
    run.err.str("");
    EXPECT_EQ(run({"--defaults", "/dev/zero", "-o", "Z.DAT", "P.csv"}), 1);
    EXPECT_EQ(run.err.str(),
              "gravo-import: cannot read /dev/zero: not a plain file (a device, a FIFO or a socket)\n");
    EXPECT_FALSE(run.dir.exists("Z.DAT"));
}

TEST(Import, ALayerThatIsNoLayerIsAProblemNotAnEnd) {
    SKIP_WITHOUT_GEOJSON();
    const std::string feature = R"({"type":"Feature","properties":{"from":"A","to":"B","up_invert":10,)"
                                R"("dn_invert":9,"rise":8},"geometry":)";
    const struct {
        const char* label;
        std::string layer;
        std::string said;
    } cases[] = {
        {"a pipe drawn as a point",
         R"({"type":"FeatureCollection","features":[)" + feature +
             R"({"type":"Point","coordinates":[0,1]}}]})",
         "g.geojson:g:1: geometry: not a LineString or MultiLineString\n"},
        // 3-4-5 triangles: 8000 x 5 = 40000 US survey feet (EPSG:2272), each
        // 1200/3937 m, so 12192.0244 m = 40000.08 feet of the data set,
        // beyond the 32767 of a length.
        {"a line longer than a length holds",
         R"({"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"EPSG:2272"}},"features":[)" +
             feature + R"({"type":"LineString","coordinates":[[0,0],[24000,32000]]}}]})",
         "g.geojson:g:1: length: the line is 40000.1 units long: the data file takes 0 to 32767\n"},
        {"coordinates beyond any map",
         R"({"type":"FeatureCollection","features":[)" + feature +
             R"({"type":"LineString","coordinates":[[1E300,0],[0,1]]}}]})",
         "g.geojson:g:1: geometry: a coordinate beyond 1000000000 in magnitude\n"},
    };
    for (const auto& c : cases) {
        Import run;
        run.files.files["g.geojson"] = c.layer;
        EXPECT_EQ(run({"-o", "NET.DAT", "g.geojson"}), 1) << c.label;
        EXPECT_EQ(run.err.str().substr(0, c.said.size()), c.said) << c.label << "\n" << run.err.str();
        EXPECT_EQ(run.files.files.count("NET.DAT"), 0u) << c.label;
    }
}

TEST(Import, TheNamesFileIsWrittenFirstAndBelongsToItsDataFile) {
    // The names are committed, the data file not: the old data file stays,
    // and the names, which name the new one's digest, are refused with it.
    Import run;
    run.files.files["t.csv"] = FLAT;
    run.files.files["NET.DAT"] = "GRAVO\nOLD\n11111\n";
    run.files.failCommitAt = 2;
    EXPECT_EQ(run({"-o", "NET.DAT", "t.csv"}), 1);
    EXPECT_EQ(run.err.str(), "gravo-import: cannot write NET.DAT\n");
    EXPECT_EQ(run.files.log, (std::vector<std::string>{"write NET.DAT.names.csv", "commit NET.DAT.names.csv",
                                                       "write NET.DAT", "discard NET.DAT"}));
    NameMap map;
    std::string why;
    EXPECT_FALSE(readNames(run.files, "NET.DAT.names.csv", map, why));
    EXPECT_EQ(
        why, "NET.DAT.names.csv: not the names of NET.DAT as it is now (written with another version of it)");

    // Written whole, the pair is read together, from any directory.
    Import again;
    again.files.files["t.csv"] = FLAT;
    ASSERT_EQ(again({"-o", "out/NET.DAT", "t.csv"}), 0) << again.err.str();
    EXPECT_TRUE(readNames(again.files, "out/NET.DAT.names.csv", map, why)) << why;
    EXPECT_EQ(map.manholeId["A"], "A");
    // A data file changed since is no longer the names'.
    again.files.files["out/NET.DAT"] += "SUBSYSTEM 2\n";
    EXPECT_FALSE(readNames(again.files, "out/NET.DAT.names.csv", map, why));

    // A names file that cannot be written is told by its own name, and
    // nothing is written.
    Import full;
    full.files.files["t.csv"] = FLAT;
    full.files.failOpenAt = 1;
    EXPECT_EQ(full({"-o", "NET.DAT", "t.csv"}), 1);
    EXPECT_EQ(full.err.str(), "gravo-import: cannot write NET.DAT.names.csv\n");
    EXPECT_EQ(full.files.files.size(), 1u);
}

TEST(Import, HelpIsWrittenFromTheOptionTableAndALostHelpFails) {
    Import run;
    ASSERT_EQ(run({"--help"}), 0);
    EXPECT_EQ(run.out.str(), optionsHelp(IMUSE, importOptions()));
    EXPECT_NE(run.out.str().find("  -o, --output DATAFILE      the data file written"), std::string::npos)
        << run.out.str();
    // A stream that takes nothing, as standard output on a full device.
    for (const char* option : {"--help", "--version"}) {
        std::ostream lost(nullptr);
        std::ostringstream err;
        test::MemoryFiles files;
        EXPECT_EQ(importMain({option}, nullptr, files, lost, err), 1) << option;
        EXPECT_NE(err.str().find("gravo-import: cannot write"), std::string::npos) << option;
    }
    if (std::filesystem::exists("/dev/full")) {
        const std::string command = std::string(GRAVO_IMPORT_BINARY) + " --help >/dev/full 2>/dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    }
}

// Ground levels. A tree of three pipes: A and B run into C, C into D. The
// inverts at each manhole: A 105 (its pipe leaves), B 104, C 101 and 101.5
// (the pipes entering) and 100.8 (the one leaving), D 99.
const std::string TREE_HEAD = "from,to,up_invert,dn_invert,rise,length";
const std::vector<std::string> TREE_ROWS = {"A,C,105,101,8,200", "B,C,104,101.5,8,200",
                                            "C,D,100.8,99,10,300"};

// The tree with EXTRA columns after the header and CELLS after each row.
std::string tree(const std::string& extra, const std::vector<std::string>& cells) {
    std::string t = TREE_HEAD + (extra.empty() ? "" : "," + extra) + "\n";
    for (std::size_t i = 0; i < TREE_ROWS.size(); ++i)
        t += TREE_ROWS[i] + (extra.empty() ? "" : "," + cells[i]) + "\n";
    return t;
}

// The records of a names file that place manholes: its crs and manhole rows.
std::string placeRecords(const std::string& names) {
    std::istringstream in(names);
    std::string line, out;
    while (std::getline(in, line))
        if (line.compare(0, 8, "manhole,") == 0 || line.compare(0, 4, "crs,") == 0) out += line + "\n";
    return out;
}

// The manholes are looked up by hashing their IDs: what is written walks the
// rows, so that IDs met in no order of their own keep the order of the table.
TEST(Import, ManholesKeepTheOrderOfTheRowsNotOfTheirIds) {
    struct Case {
        const char* label;
        std::string rows;   // from,to after the header
        std::string names;  // the manhole records of the names file
    };
    const std::vector<Case> cases = {
        {"generated names walked in the order of the IDs, not of the rows",
         "MANHOLE-9,MANHOLE-5\nMANHOLE-5,MANHOLE-1\nMANHOLE-1,OUTFALL-X\n",
         "manhole,MANHOLE-9,M0000001,,,\nmanhole,MANHOLE-5,M0000002,,,\nmanhole,MANHOLE-1,M0000003,,,\n"
         "manhole,OUTFALL-X,M0000004,,,\n"},
        {"kept IDs listed in the order of the IDs", "ZED,ALPHA\nALPHA,OUT\n",
         "manhole,ZED,ZED,,,\nmanhole,ALPHA,ALPHA,,,\nmanhole,OUT,OUT,,,\n"},
        {"a generated name kept by an ID met later passed over", "1002,1001\n1001,M0000002\n",
         "manhole,1002,M0000001,,,\nmanhole,1001,M0000003,,,\nmanhole,M0000002,M0000002,,,\n"},
    };
    for (const Case& c : cases) {
        // Inverts fall a foot a pipe down the chain.
        std::string table = "from,to,up_invert,dn_invert,rise,length\n";
        std::istringstream rows(c.rows);
        int fall = 20;
        for (std::string row; std::getline(rows, row); --fall)
            table += row + "," + std::to_string(fall) + "," + std::to_string(fall - 1) + ",8,100\n";
        Import run;
        run.files.files["t.csv"] = table;
        ASSERT_EQ(run({"-o", "NET.DAT", "t.csv"}), 0) << c.label << "\n" << run.err.str();
        EXPECT_EQ(placeRecords(run.files.files["NET.DAT.names.csv"]), c.names) << c.label;
    }
}

TEST(Import, RimsFromThePipeTableByTheNamesGisLayersGive) {
    struct Case {
        const char* label;
        const char* units;
        std::string table;
        std::vector<std::string> rims;  // the rim fields of A, B, C and D in the names file
    };
    const std::vector<std::string> every = {"110.000", "109.000", "108.000", "104.000"};
    const std::vector<Case> cases = {
        {"up_rim and dn_rim", "11111", tree("up_rim,dn_rim", {"110,108", "109,108", "108,104"}), every},
        // C is given three times: as 108, 108.0 and 108.000, one figure.
        {"the same figure in three spellings is one", "11111",
         tree("us_ground,ds_ground", {"110,108", "109,108.0", "108.000,104"}), every},
        {"cover levels", "11111", tree("cover_level_up,cover_level_dn", {"110,108", "109,", ",104"}), every},
        {"rims before the end's mark", "11111", tree("rim_up,rim_dn", {"110,", "109,108", ",104"}), every},
        // Metres to feet: 110 x 0.3048 = 33.528, 109 x 0.3048 = 33.2232,
        // 108 x 0.3048 = 32.9184, 104 x 0.3048 = 31.6992; back in feet to
        // the thousandth the names file keeps.
        {"cover levels in metres into feet", "11111",
         tree("US CL (m),DS CL (m)", {"33.528,32.9184", "33.2232,", ",31.6992"}), every},
        // Feet into a metric data set: 360.8924 ft x 0.3048 = 110.000004 m,
        // 357.6115 x 0.3048 = 108.999985, 354.3307 x 0.3048 = 107.999997,
        // 341.2073 x 0.3048 = 103.999985, to the thousandth 110, 109, 108, 104.
        {"feet into metres by the elevation digit", "21111",
         tree("ground_up_ft,ground_dn_ft", {"360.8924,354.3307", "357.6115,", ",341.2073"}), every},
        // B and D are given by no row: not known, an empty field.
        {"a rim not given is not known",
         "11111",
         tree("up_rim", {"110", "", "108"}),
         {"110.000", "", "108.000", ""}},
        // A rim at a manhole's highest invert: D's is 99, and a rim of 99 is
        // not below it; a fraction is kept to the thousandth.
        {"a rim at the invert, and a thousandth",
         "11111",
         tree("dn_rim", {"108.0004", "", "99"}),
         {"", "", "108.000", "99.000"}},
    };
    for (const Case& c : cases) {
        Import run;
        run.files.files["t.csv"] = c.table;
        ASSERT_EQ(run({"--units", c.units, "-o", "NET.DAT", "t.csv"}), 0) << c.label << "\n" << run.err.str();
        // The manholes in the order they first appear: A, C, B, D.
        std::string expected;
        for (int m : {0, 2, 1, 3}) {
            const std::string id(1, static_cast<char>('A' + m));
            expected += "manhole," + id + "," + id + ",,," + c.rims[static_cast<std::size_t>(m)] + "\n";
        }
        EXPECT_EQ(placeRecords(run.files.files["NET.DAT.names.csv"]), expected) << c.label;
        EXPECT_EQ(run.err.str().find("not used"), std::string::npos) << c.label << "\n" << run.err.str();
        // The data file is the one written without rims: they go to the names file only.
        Import bare;
        bare.files.files["t.csv"] = tree("", {});
        ASSERT_EQ(bare({"--units", c.units, "-o", "NET.DAT", "t.csv"}), 0);
        EXPECT_EQ(run.files.files["NET.DAT"], bare.files.files["NET.DAT"]) << c.label;
    }
}

// A point layer of manholes: each feature's properties, and its point.
std::string pointLayer(const std::string& crs, const std::vector<std::pair<std::string, std::string>>& points,
                       const std::string& type = "Point") {
    std::string t = R"({"type":"FeatureCollection",)";
    if (!crs.empty()) t += R"("crs":{"type":"name","properties":{"name":")" + crs + R"("}},)";
    t += R"("features":[)";
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string at = type == "MultiPoint" ? "[" + points[i].second + "]" : points[i].second;
        t += std::string(i ? "," : "") + R"({"type":"Feature","properties":{)" + points[i].first +
             R"(},"geometry":{"type":")" + type + R"(","coordinates":)" + at + "}}";
    }
    return t + "]}";
}

TEST(Import, RimsAndPlacesFromAManholesTable) {
    struct Case {
        const char* label;
        bool geo;              // the case needs the JSON library
        std::string pipes;     // the pipe table, t.csv or t.geojson by its first character
        std::string manholes;  // the manholes table, m.csv or m.geojson likewise
        std::string places;    // the names file's crs and manhole records
    };
    const std::vector<Case> cases = {
        {"id and rim", false, tree("", {}), "id,rim\nA,110\nC,108\nB,109\nD,104\n",
         "manhole,A,A,,,110.000\nmanhole,C,C,,,108.000\nmanhole,B,B,,,109.000\nmanhole,D,D,,,104.000\n"},
        // Metres into feet: 33.528 / 0.3048 = 110, 32.9184 / 0.3048 = 108.
        // The places fill those the pipes do not give; B has none.
        {"aliases, a unit and places", false, tree("", {}),
         "MH_ID,Ground Level (m),Easting,Northing\nA,33.528,1000,2000\nC,32.9184,1240,2320\nB,,,\n",
         "manhole,A,A,1000.000,2000.000,110.000\nmanhole,C,C,1240.000,2320.000,108.000\nmanhole,B,B,,,\n"
         "manhole,D,D,,,\n"},
        // The pipe table gives A's rim and D's, the manholes table the others.
        {"rims from both tables", false, tree("up_rim,dn_rim", {"110,", ",", ",104"}),
         "node_id,cover_level\nC,108\nB,109\nD,104\n",
         "manhole,A,A,,,110.000\nmanhole,C,C,,,108.000\nmanhole,B,B,,,109.000\nmanhole,D,D,,,104.000\n"},
        // A layer of points: their coordinates, and the layer's coordinate
        // system for the names file, since the pipes name none.
        {"a point layer", true, tree("", {}),
         pointLayer("urn:ogc:def:crs:EPSG::2272", {{R"("manhole_id":"A","rim_level":110)", "[1000,2000]"},
                                                   {R"("manhole_id":"D","rim_level":104)", "[1540,3100]"}}),
         "crs,EPSG:2272,,,,\nmanhole,A,A,1000.000,2000.000,110.000\nmanhole,C,C,,,\n"
         "manhole,B,B,,,\nmanhole,D,D,1540.000,3100.000,104.000\n"},
        {"a multi-part point layer", true, tree("", {}),
         pointLayer("", {{R"("facilityid":"C","ground":108)", "[1240,2320]"}}, "MultiPoint"),
         "manhole,A,A,,,\nmanhole,C,C,1240.000,2320.000,108.000\nmanhole,B,B,,,\nmanhole,D,D,,,\n"},
        // The pipes' lines place the manholes; a point within a unit of a
        // line's end is the same place, and the line's is kept.
        {"the lines' places are kept", true,
         R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"from":"A","to":"D",)"
         R"("up_invert":105,"dn_invert":99,"rise":8,"length":100},"geometry":{"type":"LineString",)"
         R"("coordinates":[[1000,2000],[1060,2080]]}}]})",
         pointLayer("", {{R"("id":"A","rim":110)", "[1000,2001]"}}),
         "manhole,A,A,1000.000,2000.000,110.000\nmanhole,D,D,1060.000,2080.000,\n"},
    };
    for (const Case& c : cases) {
        if (c.geo && *GDAL_MISSING) continue;
        Import run;
        const std::string pipes = c.pipes[0] == '{' ? "t.geojson" : "t.csv";
        const std::string manholes = c.manholes[0] == '{' ? "m.geojson" : "m.csv";
        run.files.files[pipes] = c.pipes;
        run.files.files[manholes] = c.manholes;
        ASSERT_EQ(run({"--manholes", manholes, "-o", "NET.DAT", pipes}), 0) << c.label << "\n"
                                                                            << run.err.str();
        EXPECT_EQ(placeRecords(run.files.files["NET.DAT.names.csv"]), c.places) << c.label;
        EXPECT_EQ(run.err.str().find("warning: x"), std::string::npos) << c.label << "\n" << run.err.str();
        EXPECT_EQ(run.err.str().find("not used"), std::string::npos) << c.label << "\n" << run.err.str();
    }
}

TEST(Import, GravoExportReadsANamesFileWithRims) {
    Import run;
    run.files.files["pipes.csv"] = PIPES_CSV;
    run.files.files["m.csv"] = "id,rim,x,y\nMH-NORTH-0101,856.2,1000,2000\nWWTP1,848,1540,3100\n";
    ASSERT_EQ(run({"--manholes", "m.csv", "-o", "NET.DAT", "pipes.csv"}), 0) << run.err.str();
    const std::string names = run.files.files["NET.DAT.names.csv"];
    EXPECT_EQ(names.substr(0, names.find('\n')), "kind,id,name,x,y,rim");
    EXPECT_NE(names.find("\nmanhole,MH-NORTH-0101,M0000001,1000.000,2000.000,856.200\n"), std::string::npos)
        << names;
    Bench bench("", exportCapacity());
    bench.files().files = run.files.files;
    std::ostringstream out;
    ASSERT_EQ(exportMain(bench.state(), {"--names", "NET.DAT.names.csv", "--csv", "-", "NET.DAT"}, out), 0)
        << bench.out();
    // The rows still join to the table's IDs.
    EXPECT_NE(out.str().find(",MH-NORTH-0101,MH-NORTH-0102,WW-000101\r"), std::string::npos) << out.str();
}

TEST(Import, RimsThatCannotBeAreProblemsNamingTheirRows) {
    struct Case {
        const char* label;
        std::vector<std::string> options;  // before "-o NET.DAT t.csv"
        std::string pipes;
        std::string manholes;  // m.csv, or m.geojson when it starts with a brace; empty = none
        std::vector<std::string> messages;
    };
    const std::string below = ": the ground cannot lie below a pipe";
    const std::vector<Case> cases = {
        {"two rims of one manhole in the pipe table",
         {},
         tree("dn_rim", {"108", "107.99", ""}),
         "",
         {"t.csv:3: dn_rim: manhole C has two rims: 107.990 here and 108.000 on t.csv:2"}},
        {"the pipe table and the manholes table differ",
         {"--manholes", "m.csv"},
         tree("up_rim", {"", "", "108"}),
         "id,rim\nC,108.5\n",
         {"m.csv:2: rim: manhole C has two rims: 108.500 here and 108.000 on t.csv:4"}},
        {"two rows of the manholes table differ",
         {"--manholes", "m.csv"},
         tree("", {}),
         "id,rim\nA,110\nB,109\nA,111\n",
         {"m.csv:4: rim: manhole A has two rims: 111.000 here and 110.000 on m.csv:2"}},
        {"a rim below the invert of the pipe leaving",
         {},
         tree("up_rim", {"104.99", "", ""}),
         "",
         {"t.csv:2: up_rim: manhole A has its rim 104.990 below the invert 105.000 of the pipe on t.csv:2" +
          below}},
        // C's highest invert is B's pipe's end, 101.5, above the 100.8 of the
        // pipe leaving it and the 101 of A's.
        {"a rim below the invert of a pipe entering",
         {"--manholes", "m.csv"},
         tree("", {}),
         "id,rim\nC,101.2\n",
         {"m.csv:2: rim: manhole C has its rim 101.200 below the invert 101.500 of the pipe on t.csv:3" +
          below}},
        // With slopes, A's pipe ends 105 - .02 x 200 = 101 at C.
        {"a rim below the end of a pipe given by its slope",
         {"--slope-mode", "--manholes", "m.csv"},
         "from,to,up_invert,slope,rise,length\nA,C,105,.02,8,200\n",
         "id,rim\nC,100.9\n",
         {"m.csv:2: rim: manhole C has its rim 100.900 below the invert 101.000 of the pipe on t.csv:2" +
          below}},
        {"a rim that is no number and one beyond an elevation",
         {"--manholes", "m.csv"},
         tree("up_rim", {"high", "1E6", ""}),
         "id,rim\nD,-1E6\n",
         {"t.csv:2: up_rim: \"high\" is not a number",
          "t.csv:3: up_rim: 1E6 cannot be held: a rim must lie within 999999",
          "m.csv:2: rim: -1E6 cannot be held: a rim must lie within 999999"}},
        {"a rim single precision holds as 0",
         {"--manholes", "m.csv"},
         tree("dn_rim", {"1E-200", "", ""}),
         "id,rim\nD,1E-39\n",
         {"t.csv:2: dn_rim: 1E-200 cannot be held: GRAVO holds numbers from 1.2E-38 to 3.4E38 in magnitude",
          "m.csv:2: rim: 1E-39 cannot be held: GRAVO holds numbers from 1.2E-38 to 3.4E38 in magnitude"}},
        {"a manholes table without IDs or rims",
         {"--manholes", "m.csv"},
         tree("", {}),
         "name,level\nA,110\n",
         {"m.csv: columns not used: name, level", "m.csv:1: id: missing: the table has no such column",
          "m.csv:1: rim: missing: the table has no such column"}},
        {"a row without an ID, and places that are no numbers",
         {"--manholes", "m.csv"},
         tree("", {}),
         "id,rim,x,y\n,110,,\nA,110,east,2000\n",
         {"m.csv:2: id: missing", "m.csv:3: x: \"east\" is not a number"}},
        {"--strict refuses a column of the manholes table not used",
         {"--strict", "--manholes", "m.csv"},
         tree("", {}),
         "id,rim,owner\nA,110,city\n",
         {"m.csv:1: columns not used: owner (--strict)"}},
        {"a manholes layer of lines",
         {"--manholes", "m.geojson"},
         tree("", {}),
         R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"id":"A","rim":110},)"
         R"("geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]}}]})",
         {"m.geojson:m:1: geometry: not a Point"}},
    };
    for (const Case& c : cases) {
        if (c.manholes[0] == '{' && *GDAL_MISSING) continue;
        Import run;
        run.files.files["t.csv"] = c.pipes;
        if (!c.manholes.empty()) run.files.files[c.manholes[0] == '{' ? "m.geojson" : "m.csv"] = c.manholes;
        const std::size_t inputs = run.files.files.size();
        std::vector<std::string> argv = c.options;
        argv.insert(argv.end(), {"-o", "NET.DAT", "t.csv"});
        EXPECT_EQ(run(argv), 1) << c.label;
        std::string expected;
        for (const auto& m : c.messages) expected += m + "\n";
        const std::string err = run.err.str();
        EXPECT_EQ(err.substr(0, expected.size()), expected) << c.label << "\n" << err;
        EXPECT_EQ(run.files.files.size(), inputs) << c.label << ": something was written";
    }
}

TEST(Import, AManholesRowThatFitsNoPipeIsAWarning) {
    struct Case {
        const char* label;
        std::string pipes;  // t.csv, or t.geojson when it starts with a brace
        std::string manholes;
        std::string warnings;  // every warning line, in order
        std::string places;    // the names file's crs and manhole records
    };
    const std::string placed = TREE_HEAD + ",up_x,up_y,dn_x,dn_y\nA,D,105,99,8,100,1000,2000,1060,2080\n";
    const std::string degrees = TREE_HEAD + ",up_x,up_y\nA,D,105,99,8,100,-75.1,40\n";
    const std::vector<Case> cases = {
        {"an ID of no manhole of the pipes", tree("", {}), "id,rim\nA,110\nZ9,120\n",
         "m.csv:3: warning: id: Z9 is no manhole of the pipes; the row is passed over\n",
         "manhole,A,A,,,110.000\nmanhole,C,C,,,\nmanhole,B,B,,,\nmanhole,D,D,,,\n"},
        // An ID is matched as the pipes spell it: case and all.
        {"an ID in another case", tree("", {}), "id,rim\na,110\n",
         "m.csv:2: warning: id: a is no manhole of the pipes; the row is passed over\n",
         "manhole,A,A,,,\nmanhole,C,C,,,\nmanhole,B,B,,,\nmanhole,D,D,,,\n"},
        // 3-4-5: (1003, 2004) is 5 from (1000, 2000); (1060, 2081) is 1 from
        // (1060, 2080), not more than the unit's tolerance.
        {"a place 5 units from the pipe's end", placed, "id,rim,x,y\nA,110,1003,2004\nD,,1060,2081\n",
         "m.csv:2: warning: x, y: manhole A lies 5.000 units from its place on t.csv:2 (more than 1 unit): "
         "that "
         "place is kept\n",
         "manhole,A,A,1000.000,2000.000,110.000\nmanhole,D,D,1060.000,2080.000,\n"},
        {"a place 2 units away, just beyond", placed, "id,rim,x,y\nD,,1060,2082\n",
         "m.csv:2: warning: x, y: manhole D lies 2.000 units from its place on t.csv:2 (more than 1 unit): "
         "that "
         "place is kept\n",
         "manhole,A,A,1000.000,2000.000,\nmanhole,D,D,1060.000,2080.000,\n"},
        // Longitude and latitude: 40.00002 - 40 = .00002 degree, about 2 m.
        {"longitude and latitude, two metres apart", degrees, "id,rim,x,y\nA,,-75.1,40.00002\n",
         "m.csv:2: warning: x, y: manhole A lies .000020 degrees from its place on t.csv:2 (more than .00001 "
         "degree): that place is kept\n",
         "manhole,A,A,-75.100,40.000,\nmanhole,D,D,,,\n"},
        // Where a kept place came from is told by its own file and row: the
        // manholes table's for a place it gave first, the row of the pipe
        // that first gave it otherwise (E is the second pipe's, row 3).
        {"a place the manholes table gave twice", tree("", {}), "id,rim,x,y\nA,,1000,2000\nA,,1003,2004\n",
         "m.csv:3: warning: x, y: manhole A lies 5.000 units from its place on m.csv:2 (more than 1 unit): "
         "that place is kept\n",
         "manhole,A,A,1000.000,2000.000,\nmanhole,C,C,,,\nmanhole,B,B,,,\nmanhole,D,D,,,\n"},
        {"a place of the second pipe's row", placed + "D,E,99,98,8,100,1060,2080,1100,2100\n",
         "id,rim,x,y\nE,,1100,2105\n",
         "m.csv:2: warning: x, y: manhole E lies 5.000 units from its place on t.csv:3 (more than 1 unit): "
         "that place is kept\n",
         "manhole,A,A,1000.000,2000.000,\nmanhole,D,D,1060.000,2080.000,\nmanhole,E,E,1100.000,2100.000,\n"},
        {"a column not used", tree("", {}), "id,rim,owner\nA,110,city\n", "m.csv: columns not used: owner\n",
         "manhole,A,A,,,110.000\nmanhole,C,C,,,\nmanhole,B,B,,,\nmanhole,D,D,,,\n"},
        {"a layer in another coordinate system than the pipes'", PIPES_GEOJSON,
         pointLayer("urn:ogc:def:crs:EPSG::32633", {{R"("id":"WWTP1","rim":850)", "[500000,6000000]"}}),
         "m.geojson:m: warning: its coordinate system EPSG:32633 is not the pipes' "
         "EPSG:2272: its points are passed over\n",
         "crs,EPSG:2272,,,,\nmanhole,MH-NORTH-0101,M0000001,1000.000,2000.000,\n"
         "manhole,MH-NORTH-0102,M0000002,1240.000,2320.000,\nmanhole,NTH104,NTH104,1240.000,2700.000,\n"
         "manhole,WWTP1,WWTP1,1540.000,3100.000,850.000\nmanhole,RIVPS,RIVPS,2740.000,3100.000,\n"},
    };
    for (const Case& c : cases) {
        const bool geo = c.pipes[0] == '{' || c.manholes[0] == '{';
        if (geo && *GDAL_MISSING) continue;
        Import run;
        const std::string pipes = c.pipes[0] == '{' ? "t.geojson" : "t.csv";
        const std::string manholes = c.manholes[0] == '{' ? "m.geojson" : "m.csv";
        run.files.files[pipes] = c.pipes;
        run.files.files[manholes] = c.manholes;
        ASSERT_EQ(run({"--manholes", manholes, "-o", "NET.DAT", pipes}), 0) << c.label << "\n"
                                                                            << run.err.str();
        std::istringstream err(run.err.str());
        std::string line, warnings;
        while (std::getline(err, line))
            if (line.compare(0, 2, "m.") == 0) warnings += line + "\n";
        EXPECT_EQ(warnings, c.warnings) << c.label << "\n" << run.err.str();
        EXPECT_EQ(placeRecords(run.files.files["NET.DAT.names.csv"]), c.places) << c.label;
    }
}

// One network of three pipes (a force main bending on its way up to the
// gravity main, a pipe of two parts) and its manholes with their rims, in
// WGS 84 / UTM zone 33N, from which the tests make every format with ogr2ogr.
const std::string NET_PIPES = R"({"type":"FeatureCollection","name":"pipes",
 "crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::32633"}},"features":[
 {"type":"Feature","properties":{"id":"FM-1","us_node":"PS-1","ds_node":"MH-2","us_invert":60.5,
   "ds_invert":62.25,"diameter":15,"pump":20000},
  "geometry":{"type":"LineString","coordinates":[[512000,5876000],[512030,5876040],[512030,5876100],
   [512090,5876180]]}},
 {"type":"Feature","properties":{"id":"G-2","us_node":"MH-2","ds_node":"MH-3","us_invert":62.0,
   "ds_invert":61.4,"diameter":23,"population":120},
  "geometry":{"type":"MultiLineString","coordinates":[[[512090,5876180],[512090,5876230]],
   [[512090,5876230],[512150,5876310]]]}},
 {"type":"Feature","properties":{"id":"G-3","us_node":"MH-3","ds_node":"OUT","us_invert":61.3,
   "ds_invert":60.9,"diameter":23,"population":80},
  "geometry":{"type":"LineString","coordinates":[[512150,5876310],[512150,5876410]]}}]})";
const std::string NET_MANHOLES = R"({"type":"FeatureCollection","name":"manholes",
 "crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::32633"}},"features":[
 {"type":"Feature","properties":{"id":"PS-1","rim":64.5},"geometry":{"type":"Point","coordinates":[512000,5876000]}},
 {"type":"Feature","properties":{"id":"MH-2","rim":65.25},"geometry":{"type":"Point","coordinates":[512090,5876180]}},
 {"type":"Feature","properties":{"id":"MH-3","rim":64.0},"geometry":{"type":"Point","coordinates":[512150,5876310]}},
 {"type":"Feature","properties":{"id":"OUT","rim":63.5},"geometry":{"type":"Point","coordinates":[512150,5876410]}}]})";

// The same network as the GIS formats an engineer is given, each made from
// the one GeoJSON source with ogr2ogr, imports to the same data file and the
// same names (the manholes as a file of their own or as a layer beside the
// pipes): CSV with a geometry column, a GeoPackage of two layers, Shapefiles,
// a file geodatabase.
TEST(Import, EveryGisFormatOfOneNetworkGivesOneDataFileAndNames) {
    if (*GDAL_MISSING) GTEST_SKIP() << GDAL_MISSING;
    if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    DiskImport run;
    const std::string dir = run.dir.path();
    run.dir.write("pipes.geojson", NET_PIPES);
    run.dir.write("manholes.geojson", NET_MANHOLES);
    std::string out;
    const std::string in = "cd " + dir + " && ";
    for (const std::string make : {
             "ogr2ogr -f CSV -lco GEOMETRY=AS_WKT pipes.csv pipes.geojson",
             "ogr2ogr -f CSV -lco GEOMETRY=AS_WKT manholes.csv manholes.geojson",
             "ogr2ogr -f GPKG net.gpkg pipes.geojson -nln pipes",
             "ogr2ogr -f GPKG -update net.gpkg manholes.geojson -nln manholes",
             "ogr2ogr -f 'ESRI Shapefile' pipes.shp pipes.geojson",
             "ogr2ogr -f 'ESRI Shapefile' manholes.shp manholes.geojson",
             "ogr2ogr -f OpenFileGDB -nlt MULTILINESTRING net.gdb pipes.geojson -nln pipes",
             "ogr2ogr -f OpenFileGDB -update net.gdb manholes.geojson -nln manholes",
         })
        ASSERT_EQ(shell(in + make, dir + "/log", out), 0) << make << "\n" << out;
    // Each import writes NET.DAT, so that the names file's data record is one.
    const auto imported = [&](const std::vector<std::string>& tail, std::string& data, std::string& names) {
        std::vector<std::string> argv = {"--units", "22222", "--title", "NET", "-o", "NET.DAT"};
        argv.insert(argv.end(), tail.begin(), tail.end());
        run.err.str("");
        const int status = run(argv);
        data = status == 0 ? run.dir.read("NET.DAT") : "";
        names = status == 0 ? run.dir.read("NET.DAT.names.csv") : "";
        return status;
    };
    std::string data, names;
    ASSERT_EQ(imported({"--manholes", "manholes.geojson", "pipes.geojson"}, data, names), 0) << run.err.str();
    // The crs record names the system by its code, and the force main keeps its bends.
    EXPECT_NE(names.find("\ncrs,EPSG:32633,"), std::string::npos) << names;
    EXPECT_NE(names.find("\nline,FM-1,PS-1,\"LINESTRING (512000.000 5876000.000, 512030.000 5876040.000, "
                         "512030.000 5876100.000, 512090.000 5876180.000)\",,\n"),
              std::string::npos)
        << names;
    EXPECT_NE(names.find("\nmanhole,MH-2,MH-2,512090.000,5876180.000,65.250\n"), std::string::npos) << names;
    // The lengths come from the lines, in metres: 50 + 60 + 100 = 210 along
    // the force main's bends (3-4-5 legs of 30 x 40 and 60 x 80, and 60);
    // 50 + 100 = 150 along the two parts of G-2 (50, then 60 x 80); 100 for G-3.
    for (const char* length : {".0130 210 ", ".0130 150 ", ".0130 100 "})
        EXPECT_NE(data.find(length), std::string::npos) << length << "\n" << data;
    const struct {
        const char* label;
        std::vector<std::string> tail;
    } formats[] = {
        {"CSV with a geometry column", {"--manholes", "manholes.csv", "pipes.csv"}},
        {"a GeoPackage of two layers", {"--layer", "pipes", "--manholes-layer", "manholes", "net.gpkg"}},
        {"Shapefiles", {"--manholes", "manholes.shp", "pipes.shp"}},
        {"a file geodatabase", {"--layer", "pipes", "--manholes-layer", "manholes", "net.gdb"}},
    };
    for (const auto& f : formats) {
        std::string otherData, otherNames;
        ASSERT_EQ(imported(f.tail, otherData, otherNames), 0) << f.label << "\n" << run.err.str();
        EXPECT_EQ(data, otherData) << f.label;
        // A CSV file holds no coordinate system: its names have no crs record.
        std::string want = names;
        if (f.tail.back() == "pipes.csv") want.erase(want.find("crs,EPSG:32633,,,,\n"), 19);
        EXPECT_EQ(want, otherNames) << f.label;
    }
}

// Which layer of a data source is read, the units its lines are measured in,
// and a layer of longitude and latitude without lengths; each problem names
// the file and the layer.
TEST(Import, TheLayerReadAndItsUnits) {
    if (*GDAL_MISSING) GTEST_SKIP() << GDAL_MISSING;
    if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    DiskImport run;
    const std::string dir = run.dir.path();
    run.dir.write("pipes.geojson", NET_PIPES);
    run.dir.write("manholes.geojson", NET_MANHOLES);
    std::string out;
    for (const std::string make : {
             "ogr2ogr -f GPKG -nlt MULTILINESTRING net.gpkg pipes.geojson -nln pipes",
             "ogr2ogr -f GPKG -update -nlt MULTILINESTRING net.gpkg pipes.geojson -nln pipes_2019",
             "ogr2ogr -f GPKG -update net.gpkg manholes.geojson -nln manholes",
             "ogr2ogr -f GPKG -t_srs EPSG:4326 lonlat.gpkg pipes.geojson -nln pipes",
         })
        ASSERT_EQ(shell("cd " + dir + " && " + make, dir + "/log", out), 0) << make << "\n" << out;
    const std::string layers =
        "its layers: pipes (lines, 3 features), pipes_2019 (lines, 3 features), manholes (points, 4 "
        "features)";
    const struct {
        const char* label;
        std::vector<std::string> argv;
        int status;
        std::string said;  // the first line on standard error
    } cases[] = {
        {"two line layers and none named",
         {"net.gpkg"},
         1,
         "net.gpkg: 2 layers of lines: give the one to read with --layer; " + layers},
        {"a layer the source does not hold",
         {"--layer", "sewers", "net.gpkg"},
         1,
         "net.gpkg: no layer sewers; " + layers},
        {"a manholes layer the source does not hold",
         {"--layer", "pipes", "--manholes-layer", "mh", "net.gpkg"},
         1,
         "net.gpkg: no layer mh; " + layers},
        {"the pipes layer as manholes",
         {"--layer", "pipes", "--manholes-layer", "pipes", "net.gpkg"},
         1,
         "net.gpkg:pipes:1: geometry: not a Point"},
        {"longitude and latitude without lengths",
         {"lonlat.gpkg"},
         1,
         "lonlat.gpkg:pipes:1: length: missing, and the layer's coordinates are longitude and latitude"},
        {"the only point layer of a file of manholes",
         {"--layer", "pipes_2019", "--manholes", "manholes.geojson", "net.gpkg"},
         0,
         ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {"--units", "22222", "-o", "NET.DAT"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        run.err.str("");
        EXPECT_EQ(run(argv), c.status) << c.label << "\n" << run.err.str();
        if (c.status != 0) {
            const std::string err = run.err.str();
            EXPECT_EQ(err.substr(0, err.find('\n')), c.said) << c.label;
        }
    }
    // A layer in metres read into a data set in feet: 210 m / 0.3048 =
    // 688.98 ft, 150 m = 492.13 ft, 100 m = 328.08 ft, rounded as the data
    // file holds lengths.
    run.err.str("");
    ASSERT_EQ(run({"--units", "11111", "-o", "FEET.DAT", "--layer", "pipes", "net.gpkg"}), 0)
        << run.err.str();
    const std::string feet = run.dir.read("FEET.DAT");
    for (const char* length : {".0130 689 ", ".0130 492 ", ".0130 328 "})
        EXPECT_NE(feet.find(length), std::string::npos) << length << "\n" << feet;
}

}  // namespace
}  // namespace gravo
