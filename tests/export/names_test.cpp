// The names file read back by gravo-export: awkward IDs from a pipe table
// through gravo-import, the names file and every output that shows them;
// the records a names file may not hold, each refused naming its line.
#include "export/names.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/export.h"
#include "export/html.h"
#include "export/svg.h"
#include "gis/gis.h"
#include "import/import.h"
#include "platform/csv.h"
#include "support/fakes.h"
#include "support/session.h"

namespace gravo {
namespace {

using test::Bench;

// A pipe table of two pipes, A to B to OUT with coordinates, whose first
// pipe and its upstream manhole both take the ID ID (quoted as the codec
// quotes it), imported by gravo-import in memory; its files.
std::map<std::string, std::string> imported(const std::string& id, std::string& err) {
    test::MemoryFiles files;
    const std::string up = id.empty() ? "A" : id;
    files.files["pipes.csv"] = "id,from,to,up_invert,dn_invert,rise,length,up_x,up_y,dn_x,dn_y\n" +
                               csvRecord({id, up, "B", "10", "9", "8", "100", "0", "0", "100", "0"}) + "\n" +
                               "P2,B,OUT,9,8,8,100,100,0,200,0\n";
    const auto read = [&](const std::string& name, std::string& text, std::string& why) {
        if (!files.exists(name)) {
            why = "no such file";
            return false;
        }
        text = files.files[name];
        return true;
    };
    std::ostringstream out, errors;
    const int status = importMain({"-o", "NET.DAT", "pipes.csv"}, read, files, out, errors);
    err = errors.str();
    if (status != 0) return {};
    return files.files;
}

// The first data row of the CSV TEXT, by column name.
std::map<std::string, std::string> firstRow(const std::string& text) {
    CsvText csv;
    std::vector<CsvProblem> problems;
    EXPECT_TRUE(parseCsv(text, csv, problems)) << text;
    std::map<std::string, std::string> row;
    if (csv.records.size() < 2) return row;
    for (std::size_t i = 0; i < csv.records[0].fields.size() && i < csv.records[1].fields.size(); ++i)
        row[csv.records[0].fields[i]] = csv.records[1].fields[i];
    return row;
}

// An ID goes from the pipe table through the names file to the CSV, the
// GeoJSON and the page as it stands; each row is an ID that once broke one
// of the readers or writers on the way.
TEST(NamesRoundTrip, AwkwardIdsReachEveryOutputAsTheyStand) {
    struct Case {
        const char* label;
        std::string id;    // as the pipe table gives it
        std::string want;  // as every output must show it
    };
    const Case cases[] = {
        {"a comma, which separates fields", "P,1", "P,1"},
        {"a quote, doubled in a field", "P\"1", "P\"1"},
        {"a semicolon, a separator the reader may sniff", "P;1", "P;1"},
        {"a CR, once dropped by the names reader", "P\r1", "P\r1"},
        {"an LF: the names file was read a line at a time", "MH\n1", "MH\n1"},
        {"a CRLF inside the ID", "MH\r\n1", "MH\r\n1"},
        {"130 characters: past the data file's line reader", std::string(130, 'W'), std::string(130, 'W')},
        {"200 characters", std::string(199, 'X') + "Y", std::string(199, 'X') + "Y"},
        {"letters beyond ASCII", "CAF\xC3\x89-\xE5\x8C\x97", "CAF\xC3\x89-\xE5\x8C\x97"},
        {"blanks around it, which the table's reader trims", "  P 1  ", "P 1"},
        {"an empty pipe ID: the manholes name the conduit", "", ""},
    };
    for (const Case& c : cases) {
        std::string err;
        const std::map<std::string, std::string> files = imported(c.id, err);
        ASSERT_FALSE(files.empty()) << c.label << ": " << err;
        Bench bench("", exportCapacity());
        bench.files().files = files;
        std::ostringstream out;
        ASSERT_EQ(exportMain(bench.state(),
                             {"--names", "NET.DAT.names.csv", "--csv", "R.CSV", "--geojson", "R.GEOJSON",
                              "--html", "R.HTML", "NET.DAT"},
                             out),
                  0)
            << c.label << ":\n"
            << bench.out();
        const std::map<std::string, std::string>& written = bench.files().files;
        const std::string upId = c.id.empty() ? "A" : c.want;
        std::map<std::string, std::string> row = firstRow(written.at("R.CSV"));
        EXPECT_EQ(upId, row["up_id"]) << c.label;
        EXPECT_EQ(c.want, row["id"]) << c.label;
        // The page's table holds the IDs as text.
        const std::string page = written.at("R.HTML");
        EXPECT_NE(page.find(pageString(upId)), std::string::npos) << c.label;
        // The GeoJSON as a GIS reads it, where this build has GDAL.
        if (*GDAL_MISSING) continue;
        GisMemory memory;
        const std::string path = memory.hold("R.GEOJSON", written.at("R.GEOJSON"));
        std::vector<GisLayerInfo> layers;
        std::string why;
        ASSERT_TRUE(gisLayers(path, layers, why)) << c.label << ": " << why;
        GisLayer layer;
        ASSERT_TRUE(gisReadLayer(path, layers.at(0).name, layer, why)) << c.label << ": " << why;
        std::map<std::string, std::string> p;
        for (std::size_t f = 0; f < layer.fields.size(); ++f)
            p[layer.fields[f].name] = layer.features.at(0).values.at(f);
        EXPECT_EQ(upId, p["up_id"]) << c.label;
        EXPECT_EQ(c.want, p["id"]) << c.label;  // a null ID reads as empty
    }
}

// The names file as gravo-export reads it: every record whole, whatever its
// length and whatever its quoted fields hold.
TEST(ReadNames, ReadsEveryRecordWhole) {
    const std::string text = "kind,id,name,x,y\r\n" + csvRecord({"crs", "EPSG:2272", "", "", ""}) + "\r\n" +
                             csvRecord({"manhole", "  edge  ", "A", "-1e9", "1000000000"}) + "\r\n" +
                             csvRecord({"manhole", "MH\n1", "B", "", ""}) + "\r\n" +
                             csvRecord({"pipe", std::string(300, 'P'), "A", "", ""}) + "\r\n";
    NameMap map;
    std::string why;
    ASSERT_TRUE(readNamesText(text, "N.CSV", map, why)) << why;
    EXPECT_EQ("EPSG:2272", map.crs);
    EXPECT_EQ("  edge  ", map.manholeId["A"]);
    EXPECT_EQ("MH\n1", map.manholeId["B"]);
    EXPECT_EQ(std::string(300, 'P'), map.pipeId["A"]);
    // The coordinates at either end of the range are taken as they are.
    EXPECT_EQ((std::pair<double, double>(-1e9, 1e9)), map.xy["A"]);
    EXPECT_EQ(0u, map.xy.count("B"));
}

// A names file that knows the manholes' ground gives each rim in a sixth
// column; a manhole with the column empty has no rim known.
TEST(ReadNames, RimsFromTheSixthColumn) {
    const std::string text =
        "kind,id,name,x,y,rim\nmanhole,MH-1,A,0,0,104.25\nmanhole,MH-2,B,,,\npipe,P1,A,,,\n";
    NameMap map;
    std::string why;
    ASSERT_TRUE(readNamesText(text, "N.CSV", map, why)) << why;
    EXPECT_EQ((std::unordered_map<std::string, double>{{"A", 104.25}}), map.rim);
    EXPECT_EQ("P1", map.pipeId["A"]);
    for (const char* bad : {"manhole,MH-1,A,0,0,nan", "manhole,MH-1,A,0,0,2e6", "manhole,MH-1,A,0,0"}) {
        NameMap refused;
        EXPECT_FALSE(readNamesText(std::string("kind,id,name,x,y,rim\n") + bad + "\n", "N.CSV", refused, why))
            << bad;
    }
    EXPECT_EQ("N.CSV:2: not a manhole or pipe record", why);
}

// What a names file may not hold is refused before anything is loaded, with
// the line, and where one field is at fault its column.
TEST(ReadNames, RefusesWhatNoOutputCouldShow) {
    struct Case {
        const char* label;
        std::string record;  // the line after the header
        const char* why;     // the whole reason
    };
    const Case cases[] = {
        {"nan as x: invalid GeoJSON, a NaN in the pictures", "manhole,ID,A,nan,0",
         "N.CSV:2: x (column 4) must be a number at most 1e9 either side of 0, not nan"},
        {"inf as y", "manhole,ID,A,0,inf",
         "N.CSV:2: y (column 5) must be a number at most 1e9 either side of 0, not inf"},
        {"1e999, beyond a double", "manhole,ID,A,1e999,0",
         "N.CSV:2: x (column 4) must be a number at most 1e9 either side of 0, not 1e999"},
        {"one past the range", "manhole,ID,A,0,-1000000001",
         "N.CSV:2: y (column 5) must be a number at most 1e9 either side of 0, not -1000000001"},
        {"hexadecimal, which strtod reads", "manhole,ID,A,0x10,0",
         "N.CSV:2: x (column 4) must be a number at most 1e9 either side of 0, not 0x10"},
        {"a Latin-1 ID: invalid GeoJSON", "manhole,CAF\xC9,A,,",
         "N.CSV:2: id (column 2): the field is not UTF-8 text"},
        {"a quote not closed", "manhole,\"ID,A,,", "N.CSV:2: id (column 2): a quoted field is not closed"},
        {"a record of no kind", "valve,V1,A,,", "N.CSV:2: not a manhole or pipe record"},
        {"a manhole without its name", "manhole,ID,,,", "N.CSV:2: not a manhole or pipe record"},
        {"four fields", "manhole,ID,A,0", "N.CSV:2: not a manhole or pipe record"},
    };
    for (const Case& c : cases) {
        NameMap map;
        std::string why;
        EXPECT_FALSE(readNamesText("kind,id,name,x,y\n" + c.record + "\n", "N.CSV", map, why)) << c.label;
        EXPECT_EQ(c.why, why) << c.label;
    }
    NameMap map;
    std::string why;
    EXPECT_FALSE(readNamesText("upnode,dnnode\n", "N.CSV", map, why));
    EXPECT_EQ("N.CSV: not a names file of gravo-import (no header kind,id,name,x,y)", why);
}

// A pipe's own line, as the names file's line record gives it in WKT, comes
// back part by part and vertex by vertex, whatever the case and spacing.
TEST(ReadNames, LinesEveryVertexOfEveryPart) {
    using Parts = std::vector<std::vector<std::pair<double, double>>>;
    const struct {
        const char* label;
        std::string wkt;
        Parts parts;
    } cases[] = {
        {"a line of two vertices", "LINESTRING (0 0, 100 0)", {{{0, 0}, {100, 0}}}},
        {"a force main's bends, every decimal",
         "LINESTRING (512340.125 5876620, 512350.5 5876640.25, 512351 5876700, -0.000001 1e9)",
         {{{512340.125, 5876620}, {512350.5, 5876640.25}, {512351, 5876700}, {-0.000001, 1e9}}}},
        {"a multi-line in lower case, without blanks",
         "multilinestring((0 0,1 1),(1 1,2 0,3 0))",
         {{{0, 0}, {1, 1}}, {{1, 1}, {2, 0}, {3, 0}}}},
    };
    for (const auto& c : cases) {
        NameMap map;
        std::string why;
        ASSERT_TRUE(
            readNamesText("kind,id,name,x,y,rim\n" + csvRecord({"line", "P1", "A", c.wkt, "", ""}) + "\n",
                          "N.CSV", map, why))
            << c.label << ": " << why;
        EXPECT_EQ(c.parts, map.line["A"]) << c.label;
    }
    // A line without an ID of its pipe is kept by its upstream manhole all the same.
    NameMap map;
    std::string why;
    ASSERT_TRUE(readNamesText("kind,id,name,x,y\nline,,B,\"LINESTRING (1 2, 3 4)\",\n", "N.CSV", map, why))
        << why;
    EXPECT_EQ((Parts{{{1, 2}, {3, 4}}}), map.line["B"]);
}

// A line record that could draw no line is refused, naming its line.
TEST(ReadNames, RefusesALineThatIsNone) {
    const char* const why4 =
        "N.CSV:2: x (column 4) must be a line as LINESTRING (X Y, X Y, ...) or MULTILINESTRING ((X Y, ...), "
        "...), two vertices a part or more, each coordinate at most 1e9 either side of 0";
    const struct {
        const char* label;
        std::string wkt;
    } cases[] = {
        {"one vertex: no line to draw", "LINESTRING (0 0)"},
        {"a part of one vertex in a multi-line", "MULTILINESTRING ((0 0, 1 1), (2 2))"},
        {"a coordinate beyond the map", "LINESTRING (0 0, 1e10 0)"},
        {"nan, which no picture scales", "LINESTRING (0 0, nan 0)"},
        {"a vertex of one coordinate", "LINESTRING (0 0, 1)"},
        {"a parenthesis not closed", "LINESTRING (0 0, 1 1"},
        {"text after the line", "LINESTRING (0 0, 1 1) Z"},
        {"another geometry", "POINT (0 0)"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        NameMap map;
        std::string why;
        EXPECT_FALSE(readNamesText("kind,id,name,x,y\n" + csvRecord({"line", "P1", "A", c.wkt, ""}) + "\n",
                                   "N.CSV", map, why))
            << c.label;
        EXPECT_EQ(why4, why) << c.label;
    }
}

// A force main that bends along a road keeps every vertex from its layer
// through gravo-import's names file to the NameMap gravo-export draws from;
// a pipe of a table without geometry has no line, and is drawn straight.
TEST(NamesRoundTrip, AForceMainKeepsEveryBend) {
    if (*GDAL_MISSING) GTEST_SKIP() << GDAL_MISSING;
    test::MemoryFiles files;
    files.files["pipes.geojson"] =
        R"({"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"EPSG:32633"}},"features":[)"
        R"({"type":"Feature","properties":{"id":"FM-1","from":"PS","to":"B","up_invert":10,"dn_invert":12,)"
        R"("rise":15,"pump":20000},"geometry":{"type":"LineString","coordinates":)"
        R"([[500000,5000000],[500030,5000040],[500030.25,5000100.5],[500100,5000100.5]]}},)"
        R"({"type":"Feature","properties":{"id":"G-1","from":"B","to":"OUT","up_invert":11,"dn_invert":10,)"
        R"("rise":15},"geometry":{"type":"MultiLineString","coordinates":)"
        R"([[[500100,5000100.5],[500160,5000180.5]],[[500160,5000180.5],[500200,5000180.5]]]}}]})";
    const auto read = [&](const std::string& name, std::string& text, std::string& why) {
        if (!files.exists(name)) {
            why = "no such file";
            return false;
        }
        text = files.files[name];
        return true;
    };
    std::ostringstream out, err;
    ASSERT_EQ(importMain({"--units", "22222", "-o", "NET.DAT", "pipes.geojson"}, read, files, out, err), 0)
        << err.str();
    NameMap map;
    std::string why;
    ASSERT_TRUE(readNamesText(files.files["NET.DAT.names.csv"], "N.CSV", map, why)) << why;
    using Parts = std::vector<std::vector<std::pair<double, double>>>;
    EXPECT_EQ((Parts{{{500000, 5000000}, {500030, 5000040}, {500030.25, 5000100.5}, {500100, 5000100.5}}}),
              map.line["PS"]);
    EXPECT_EQ((Parts{{{500100, 5000100.5}, {500160, 5000180.5}}, {{500160, 5000180.5}, {500200, 5000180.5}}}),
              map.line["B"]);
    EXPECT_EQ("EPSG:32633", map.crs);
    // The same pipes as a table with their ends' coordinates alone.
    std::string tableErr;
    const auto written = imported("P1", tableErr);
    NameMap straight;
    ASSERT_TRUE(readNamesText(written.at("NET.DAT.names.csv"), "N.CSV", straight, why)) << tableErr << why;
    EXPECT_TRUE(straight.line.empty());
    EXPECT_EQ(3u, straight.xy.size());  // A, B and OUT placed: each straight line has its ends
}

// The file is read whole through the file system, not a line at a time.
TEST(ReadNames, ReadsTheFileWhole) {
    test::MemoryFiles fs;
    NameMap map;
    std::string why;
    EXPECT_FALSE(readNames(fs, "N.CSV", map, why));
    EXPECT_EQ("cannot read the names file N.CSV", why);
    fs.files["N.CSV"] = "kind,id,name,x,y\nmanhole," + std::string(200, 'M') + ",A,,\n";
    ASSERT_TRUE(readNames(fs, "N.CSV", map, why)) << why;
    EXPECT_EQ(std::string(200, 'M'), map.manholeId["A"]);
}

}  // namespace
}  // namespace gravo
