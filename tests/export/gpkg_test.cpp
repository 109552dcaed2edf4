// The results as GIS layers: the field types taken from the records, the
// pipes' own lines, and the GeoPackage as GDAL's own programs read it back,
// with styles QGIS can parse.
#include "export/gpkg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/export.h"
#include "import/import.h"
#include "platform/csv.h"
#include "support/fakes.h"
#include "support/session.h"

namespace gravo {
namespace {

using test::Bench;

// Only the kind and the member that goes with it are set here and in the two builders below; every
// other member keeps its default, so a plain Field() serves as the empty value.
Field whole(long v) {
    Field f;
    f.kind = Field::Kind::Whole;
    f.whole = v;
    return f;
}
Field real(double v) {
    Field f;
    f.kind = Field::Kind::Real;
    f.real = v;
    f.decimals = 2;
    return f;
}
Field text(const char* t) {
    Field f;
    f.kind = Field::Kind::Text;
    f.text = t;
    return f;
}

// Each case becomes a table of one column with one row per value, so the answer has to come from
// all the rows: {0, 1.5} starts with a whole number and still wants REAL, {1.5, "ok"} starts with
// a figure and wants TEXT.
TEST(ColumnType, TakesTheKindOfEveryValueOfTheColumn) {
    struct Case {
        const char* label;
        std::vector<Field> values;  // one per record, in column 0
        GisFieldType want;
    };
    const Case cases[] = {
        {"whole numbers only: an integer field", {whole(1), whole(2)}, GisFieldType::INTEGER},
        {"a figure after whole numbers: the first value does not decide",
         {whole(0), real(1.5)},
         GisFieldType::REAL},
        {"a word among figures: text", {real(1.5), text("ok")}, GisFieldType::TEXT},
        {"an empty value is no kind: the others decide", {Field(), whole(3)}, GisFieldType::INTEGER},
        {"no value at all: text, not a figure of nothing", {Field(), Field()}, GisFieldType::TEXT},
    };
    for (const Case& c : cases) {
        // A fresh table for each case, so no row of an earlier case can sway the type. Each row
        // holds a single cell, hence 0 is the one valid column index.
        ResultsTable t;
        t.columns = {Column::Flow};
        t.headers = {"qtot_cfs"};
        for (const Field& f : c.values) t.rows.push_back({1, ConduitStatus::Ok, "", {f}});
        EXPECT_EQ(c.want, columnType(t, 0)) << c.label;
    }
}

// A two-conduit network through gravo-import: A -> B -> OUT, 100 m apart on
// the x axis, its names file with a projected coordinate system.
std::map<std::string, std::string> network() {
    test::MemoryFiles files;
    files.files["pipes.csv"] =
        "id,from,to,up_invert,dn_invert,rise,length,up_x,up_y,dn_x,dn_y\n"
        "FM-1,A,B,10,9,8,100,0,0,100,0\n"
        "P2,B,OUT,9,8,8,100,100,0,200,0\n";
    // The importer's way to its input. The check with exists comes first because operator[] would
    // add an empty entry for a missing name, and this map is returned whole as the network's
    // files.
    const auto read = [&](const std::string& name, std::string& t, std::string& why) {
        if (!files.exists(name)) {
            why = "no such file";
            return false;
        }
        t = files.files[name];
        return true;
    };
    std::ostringstream out, errors;
    // The importer writes into the same memory files it reads from, so NET.DAT and its names file
    // end up beside pipes.csv. EXPECT rather than ASSERT, since a fatal assertion returns no value
    // and so cannot stand in a function that returns one.
    EXPECT_EQ(0, importMain({"-o", "NET.DAT", "pipes.csv"}, read, files, out, errors)) << errors.str();
    // The pipe table gives coordinates but no coordinate system, so its record is added
    // afterwards. This needs the names file to end with a line break, or the record would run on
    // from the one before.
    files.files["NET.DAT.names.csv"] += "crs,EPSG:32633,,,,\n";
    return files.files;
}

// The steps of gravo-export over NETWORK with ARGV, the names' lines set to
// LINES before the outputs are made.
struct ExportRun {
    // The bench, arguments, inputs and results stay members so that a test can build layers from
    // them once the steps have run.
    Bench bench{"", exportCapacity()};
    ExportArgs args;
    ExportInputs in;
    ExportResults r;
    std::ostringstream out;
    // Stays -1 when the arguments do not parse, so a test that wants 0 stops there too.
    int status = -1;
    // Each step runs only if the one before returned 0, so status ends as the first failure or as
    // 0 after the outputs are written.
    ExportRun(
        const std::vector<std::string>& argv,
        const std::unordered_map<std::string, std::vector<std::vector<std::pair<double, double>>>>& lines) {
        bench.files().files = network();
        State& s = bench.state();
        std::string why;
        if (!parseArgs(argv, args, why)) {
            // A non-fatal failure and a plain return, because gtest's fatal assertions cannot be
            // used in a constructor.
            ADD_FAILURE() << why;
            return;
        }
        status = readInputs(s, args, in);
        // Replaces the whole map, so it must follow readInputs, which fills the names, and precede
        // the steps that use them. The key is the upstream manhole's name, not the pipe's ID.
        in.names.line = lines;
        if (status == 0) status = loadAndAnalyse(s, args);
        if (status == 0) status = judgeConduits(s, args, in, r);
        if (status == 0) status = checkOutputs(s, args, in, r);
        if (status == 0) status = writeOutputs(s, args, in, r, out);
    }
};

// The force main's line with its three bends; the pipe of two parts.
const std::vector<std::vector<std::pair<double, double>>> BENDS = {{{0, 0}, {30, 10}, {60, -5}, {100, 0}}};

// FM-1 runs from A to B, so a line under "A" is its own, while one under "B" belongs to P2 and
// leaves FM-1 straight with 2 vertices. In the two-part case the vertex count is 2, not 4, because
// only the first part is counted.
TEST(ConduitLine, ThePipesOwnLineElseStraight) {
    struct Case {
        const char* label;
        std::unordered_map<std::string, std::vector<std::vector<std::pair<double, double>>>> lines;
        std::size_t vertices;  // of A -> B's first part
        std::size_t parts;
    };
    const Case cases[] = {
        {"no line: straight between the manholes", {}, 2, 1},
        {"a force main with bends keeps every vertex", {{"A", BENDS}}, 4, 1},
        {"a line of two parts keeps both", {{"A", {{{0, 0}, {50, 5}}, {{50, 5}, {100, 0}}}}}, 2, 2},
        {"a line given for another pipe is not this one's", {{"B", BENDS}}, 2, 1},
    };
    for (const Case& c : cases) {
        ExportRun run({"--names", "NET.DAT.names.csv", "--csv", "R.CSV", "NET.DAT"}, c.lines);
        ASSERT_EQ(0, run.status) << c.label << "\n" << run.bench.out();
        // Built from what the run left in memory; no output file is read back.
        const GisLayer layer = conduitsLayer(run.bench.state(), run.r.table, run.in.names);
        ASSERT_EQ(2u, layer.features.size()) << c.label;
        const GisFeature& first = layer.features[0];
        // Fatal, because the checks below index the first part and take the last one's end. That
        // end also shows the feature is FM-1: P2 would end at x = 200.
        ASSERT_EQ(c.parts, first.parts.size()) << c.label;
        EXPECT_EQ(c.vertices, first.parts[0].size()) << c.label;
        // The end of the last part is B, wherever the line bends.
        EXPECT_DOUBLE_EQ(100.0, first.parts.back().back().x) << c.label;
        EXPECT_DOUBLE_EQ(0.0, first.parts.back().back().y) << c.label;
    }
}

// What a command prints on standard output; empty when it cannot run.
std::string command(const std::string& line) {
    std::string text;
    // Error output is joined to the text, so a program's complaint appears in the messages that
    // print it. The exit status is not looked at.
    if (FILE* p = popen((line + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
        pclose(p);
    }
    return text;
}

// The shell's command -v returns 0 when it finds the program; both its outputs are discarded to
// keep the test log quiet.
bool have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(Gpkg, OpensWithGdalWithBothLayersTypedFieldsTheLinesTheCrsAndTheStyles) {
    if (*GDAL_MISSING) GTEST_SKIP() << GDAL_MISSING;
    if (!have("ogrinfo")) GTEST_SKIP() << "ogrinfo is not installed (gdal-bin)";
    // A real directory, since ogrinfo is a separate process and cannot see the bench's memory
    // files. The process ID keeps test runs going on at the same time apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gravo-gpkg-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string gpkg = (dir / "R.gpkg").string();
    ExportRun run({"--names", "NET.DAT.names.csv", "--gpkg", gpkg, "NET.DAT"}, {{"A", BENDS}});
    ASSERT_EQ(0, run.status) << run.bench.out();

    // Both layers come in one text, so a match does not tell which layer it came from; the feature
    // counts, 2 and 3, differ for that reason.
    const std::string summary = command("ogrinfo -so -al " + gpkg);
    struct Line {
        const char* label;
        std::string want;
    };
    const Line lines[] = {
        {"the conduits layer", "Layer name: conduits"},
        {"the manholes layer", "Layer name: manholes"},
        {"two conduits", "Feature Count: 2"},
        {"three manholes: A, B and the outfall", "Feature Count: 3"},
        {"points for the manholes", "Geometry: Point"},
        {"the coordinate system of the names file", "ID[\"EPSG\",32633]"},
        {"a word as text", "status: String"},
        {"a subsystem number as an integer", "isub: Integer64"},
        {"a flow as a real", "qtot_cfs: Real"},
        {"an ID as text", "up_id: String"},
        {"a manhole's rim as a real", "rim_ft: Real"},
        {"the state of a manhole as text", "state: String"},
    };
    for (const Line& l : lines)
        EXPECT_NE(std::string::npos, summary.find(l.want)) << l.label << "\n" << summary;

    // The force main keeps its bends, in order.
    const std::string first = command("ogrinfo -al -q -fid 1 " + gpkg + " conduits");
    EXPECT_NE(std::string::npos, first.find("LINESTRING (0 0,30 10,60 -5,100 0)")) << first;
    const std::string outfall = command("ogrinfo -al -q -fid 3 " + gpkg + " manholes");
    EXPECT_NE(std::string::npos, outfall.find("POINT (200 0)")) << outfall;

    // QGIS looks for a GeoPackage's styles in its layer_styles table. The escaped quotes keep the
    // SQL a single argument for the shell.
    const std::string styles = command(
        "ogrinfo -q " + gpkg + " -sql \"SELECT f_table_name, useAsDefault FROM layer_styles ORDER BY 1\"");
    EXPECT_NE(std::string::npos, styles.find("f_table_name (String) = conduits")) << styles;
    EXPECT_NE(std::string::npos, styles.find("f_table_name (String) = manholes")) << styles;
    std::filesystem::remove_all(dir);
}

// The style documents are XML that a parser reads whole, and every field
// their rules and labels name is a field of their layer.
TEST(Gpkg, TheStylesParseAndNameTheLayersFields) {
    if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
    // No GeoPackage is written, so python3 is the one program this test needs.
    ExportRun run({"--names", "NET.DAT.names.csv", "--csv", "R.CSV", "NET.DAT"}, {});
    ASSERT_EQ(0, run.status) << run.bench.out();
    const State& s = run.bench.state();
    const GisLayer conduits = conduitsLayer(s, run.r.table, run.in.names);
    const GisLayer manholes = manholesLayer(s, run.r.table, run.r.designs, run.in.names);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gravo-qml-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const GisStyle& style : resultStyles(s, run.r.table)) {
        // Any style not for the conduits is checked against the manholes' fields, so a style for a
        // third layer would need its own branch.
        const GisLayer& layer = style.layer == "conduits" ? conduits : manholes;
        const std::string file = (dir / (style.layer + ".qml")).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before python3 opens it.
        std::ofstream(file) << style.qml;
        // The root, and every "field" in the rules' filters and the labels.
        const std::string check = command(
            "python3 -c \"import re,sys,xml.dom.minidom as m; d=m.parse(sys.argv[1]); r=d.documentElement; "
            "print(r.tagName, r.getAttribute('version'), r.getAttribute('styleCategories')); "
            "t=' '.join([e.getAttribute('filter') for e in d.getElementsByTagName('rule')]+"
            "[e.getAttribute('fieldName') for e in d.getElementsByTagName('text-style')]+"
            "[e.getAttribute('value') for e in d.getElementsByTagName('Option') if "
            "e.getAttribute('name')=='expression']); print(*sorted(set(re.findall(r'\\\"([^\\\"]+)\\\"', "
            "t))))\" " +
            file);
        // The script prints the root's tag and attributes on one line, then the distinct names
        // found between double quotes, which mark fields in QGIS expressions: "qtot_cfs" > 1 would
        // give qtot_cfs. A name without such quotes is not collected.
        std::istringstream lines(check);
        std::string root, fields;
        std::getline(lines, root);
        std::getline(lines, fields);
        // If the XML does not parse, python3 prints a traceback instead, so this comparison fails
        // and shows it.
        EXPECT_EQ("qgis 3.28 Symbology|Labeling", root) << style.layer << ": " << check;
        std::istringstream named(fields);
        std::string name;
        int count = 0;
        // Names are split at blanks, which works as long as no field name contains one.
        while (named >> name) {
            ++count;
            bool found = false;
            for (const GisField& f : layer.fields) found = found || f.name == name;
            EXPECT_TRUE(found) << style.layer << "'s style names " << name << ", which the layer lacks";
        }
        // Without this, a style in which no names were found would pass, as the loop above would
        // never run.
        EXPECT_GT(count, 0) << style.layer << ": " << check;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gravo
