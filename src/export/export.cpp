// gravo-export: the command line, the load, the analysis and the writing of
// the outputs. Messages go to the console, which main() binds to standard
// error; standard output carries only what was asked for.
#include "export/export.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <system_error>
#include <thread>

#include "core/finish.h"
#include "core/output.h"
#include "core/version.h"
#include "export/checks.h"
#include "export/csv.h"
#include "export/geojson.h"
#include "export/gpkg.h"
#include "export/html.h"
#include "export/names.h"
#include "export/profile.h"
#include "export/results.h"
#include "export/svg.h"
#include "gis/gis.h"
#include "hydraulics/analys.h"
#include "hydraulics/load.h"
#include "hydraulics/peaking.h"
#include "platform/options.h"

namespace gravo {

namespace {

// Standard output as an output file: the lines go out as they are written
// and commit() flushes and says whether all of it went out.
class StreamOut : public OutFile {
public:
    // Keeps a reference, not a copy, so the stream must outlive this object; writeOut uses it
    // within a single call.
    explicit StreamOut(std::ostream& out) : out_(out) {}
    bool writeLine(const std::string& line) override {
        // A plain newline does not force a flush, so a long table is not flushed row by row. A CSV
        // record already ends in CR, and this adds the LF.
        out_ << line << '\n';
        // A stream's failure state lasts until it is cleared, so once one line is lost each later
        // call returns false as well.
        return static_cast<bool>(out_);
    }
    bool commit() override {
        // Buffered text may fail only when it is pushed out, so the state is tested after the
        // flush, not before.
        out_.flush();
        return static_cast<bool>(out_);
    }

private:
    std::ostream& out_;
};

// A message of gravo-export itself, on the console.
void tell(State& s, const std::string& text) {
    say(s, " " + EXPNAM + ": " + text);
}

// TYPE becomes the word's position counted from 1: avg-dry 1, max-dry 2, max-wet 3. It keeps its
// old value when the word is unknown. parseArgs relies on 1 being avg-dry when it refuses a
// peaking factor.
bool analysisWord(const std::string& word, int16_t& type) {
    const char* const WORDS[] = {"avg-dry", "max-dry", "max-wet"};
    for (int16_t t = 1; t <= 3; ++t)
        if (word == WORDS[t - 1]) {
            type = t;
            return true;
        }
    return false;
}

// A factor is a decimal number above 0, written without a sign, that a
// 4-byte real holds.
bool factor(const std::string& text, float& f) {
    double v = 0.0;
    if (text.empty() || text[0] == '+' || text[0] == '-' || !readDecimal(text, v)) return false;
    if (v <= 0.0 || v > 3.0e38) return false;
    f = static_cast<float>(v);
    return f > 0.0f;
}

// Writes one output: NAME "-" is standard output; a stream (a device, a
// FIFO, /dev/stdout) is written straight through; a file replaces an older
// one only when it is complete.
template <typename Write>
bool writeOut(State& s, const std::string& name, std::ostream& out, const Write& write) {
    if (name == "-") {
        StreamOut stream(out);
        if (write(stream) && stream.commit()) return true;
        tell(s, "cannot write to standard output");
        return false;
    }
    std::unique_ptr<OutFile> file = s.fs.openStream(name);
    if (!file) file = s.fs.openWrite(name);
    if (file && write(*file) && file->commit()) return true;
    tell(s, "cannot write " + name);
    return false;
}

// The options of the command line, the one table that parseArgs reads them
// by and --help is written from.
const std::vector<Option>& exportOptions() {
    static const std::vector<Option> TABLE = {
        {"--analysis", 0, "TYPE", "avg-dry, max-dry or max-wet (the default) weather flow"},
        {"--peaking-factor", 0, "F",
         "one fixed peaking factor for every conduit, in place of the peaking table"},
        {"--csv", 0, "FILE", "the results as CSV, one row per conduit (- for standard output)"},
        {"--svg", 0, "FILE", "the network as an SVG picture (- for standard output)"},
        {"--html", 0, "FILE", "the review page: problems first, schematic, profiles, table (docs/report.md)"},
        {"--profile-svg", 0, "FILE",
         "the longitudinal profile from manhole NAME to its outfall as an SVG picture"},
        {"--from", 0, "NAME", "the manhole the profile starts from (an outfall: its trunk)"},
        {"--checks", 0, "FILE", "the design criteria, lines key = value (docs/checks.md); else the defaults"},
        {"--catalogue", 0, "LIST",
         "sizes a redesigned circular conduit may take, ascending, comma-separated"},
        {"--fail-on-checks", 0, "", "exit status 4 when any conduit fails a design check"},
        {"--names", 0, "FILE", "gravo-import's names file: the outputs name conduits by the table's IDs"},
        {"--geojson", 0, "FILE",
         "the results as a GeoJSON layer in the names file's coordinates (needs --names)"},
        {"--gpkg", 0, "FILE",
         "the results as a GeoPackage, conduits and manholes styled for QGIS (needs --names)"},
        {"--help", 0, "", "this text"},
        {"--version", 0, "", "the version"},
    };
    return TABLE;
}

// Whether NAME is an option of the table that takes an argument.
bool takesArgument(const std::string& name) {
    for (const Option& o : exportOptions())
        if (o.name == name) return !o.argument.empty();
    return false;
}

// The part of ARGV that is read: up to and with the first --help or
// --version in the place of an option, which stops the reading there, so
// that nothing after it can make the request for help a faulty command line.
std::vector<std::string> readPart(const std::vector<std::string>& argv) {
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (a == "--") break;
        if (a.size() < 2 || a[0] != '-') continue;
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        if (name == "--help" || name == "--version")
            return std::vector<std::string>(argv.begin(), argv.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        if (eq == std::string::npos && takesArgument(name)) ++i;  // its value, whatever it looks like
    }
    return argv;
}

// A flag given twice before "--", which the table's parser takes as once.
std::string repeatedFlag(const std::vector<std::string>& argv) {
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (a == "--") break;
        if (a.size() < 2 || a[0] != '-') continue;
        if (a.find('=') == std::string::npos && takesArgument(a)) {
            ++i;
            continue;
        }
        if (std::find(seen.begin(), seen.end(), a) != seen.end()) return a;
        seen.push_back(a);
    }
    return std::string();
}

// Whether NAME names a file, not standard output or nothing.
bool isFile(const std::string& name) {
    return !name.empty() && name != "-";
}

// An output of the command line: its option, what it is called in a
// message, and its file name in the arguments (empty = not asked for), in
// the order they are written.
struct Output {
    OutputKind kind;
    std::string option, what;
    // Points into the ExportArgs given to outputs, so those arguments must stay alive and in place
    // as long as the list is used.
    const std::string* name;
};
std::vector<Output> outputs(const ExportArgs& args) {
    return {{OutputKind::Csv, "--csv", "CSV", &args.csv},
            {OutputKind::Svg, "--svg", "SVG", &args.svg},
            {OutputKind::Page, "--html", "page", &args.html},
            {OutputKind::Profile, "--profile-svg", "profile", &args.profile},
            {OutputKind::GeoJson, "--geojson", "GeoJSON", &args.geojson},
            {OutputKind::Gpkg, "--gpkg", "GeoPackage", &args.gpkg}};
}

// Whether the maximum analysis IANTYP (2 or 3) just run peaked nothing and
// took no infiltration: every conduit's factor is 1 (the default curve, a
// flat one of 1, or a fixed factor of 1) and, in wet weather, no conduit has
// an infiltration rate over a length, so its flows are the average dry
// weather flows under another name.
bool maximumIsAverage(const State& s, int16_t IANTYP) {
    if (IANTYP == 1) return false;
    for (int m = 1; m <= s.NORDER && s.IORDER[m] != 0; ++m) {
        const int j = s.IORDER[m];
        if (j < 0) continue;  // a root entry
        const float pf = s.FIXPF > 0.0f ? s.FIXPF : peakingFactor(s, s.POPT[j]);
        if (pf != 1.0f) return false;
        if (IANTYP == 3 && s.INFILT[j] > 0 && (s.LENGTH[j] > 0 || s.UPP[j] > 0.0f)) return false;
    }
    return true;
}

}  // namespace

std::string exportHelp() {
    return optionsHelp(EXUSE + "\nLoads a GRAVO data file, analyses it and writes the results.",
                       exportOptions()) +
           "With none of --csv, --svg, --html, --profile-svg, --geojson and --gpkg the CSV\n"
           "goes to standard output.\n"
           "Exit status:\n"
           "  0  everything asked for was written\n"
           "  1  the data file did not load, or an output could not be written\n"
           "  2  a faulty command line: nothing is loaded or written\n"
           "  3  everything was written, but some of the data file was disregarded\n"
           "  4  with --fail-on-checks: everything was written, and a conduit fails a check\n"
           "The design checks' summary follows the loading messages on standard error.\n"
           "The guide is docs/export.md, installed as share/doc/gravo/docs/export.md.\n";
}

bool parseArgs(const std::vector<std::string>& argv, ExportArgs& args, std::string& why) {
    args = ExportArgs{};
    const std::vector<std::string> part = readPart(argv);
    ParsedOptions given;
    if (!parseOptions(exportOptions(), part, given, why)) {
        if (why.compare(0, 16, "unknown option -") == 0 && why.compare(0, 17, "unknown option --") != 0)
            why += " (a data file whose name begins with - follows --)";
        return false;
    }
    const std::string twice = repeatedFlag(part);
    if (!twice.empty()) {
        why = twice + " given twice";
        return false;
    }
    args.failOnChecks = given.has("--fail-on-checks");
    if (given.has("--analysis") && !analysisWord(given.value("--analysis"), args.IANTYP)) {
        why = "--analysis must be avg-dry, max-dry or max-wet, not " + given.value("--analysis");
        return false;
    }
    if (given.has("--peaking-factor") && !factor(given.value("--peaking-factor"), args.FIXED)) {
        why = "--peaking-factor must be a number above 0, not " + given.value("--peaking-factor");
        return false;
    }
    // The options that name a file, and where each goes.
    const std::pair<const char*, std::string*> FILES[] = {
        {"--csv", &args.csv},         {"--svg", &args.svg},
        {"--html", &args.html},       {"--profile-svg", &args.profile},
        {"--checks", &args.checks},   {"--names", &args.names},
        {"--geojson", &args.geojson}, {"--gpkg", &args.gpkg}};
    for (const auto& [option, into] : FILES) {
        if (!given.has(option)) continue;
        *into = given.value(option);
        if (into->empty()) {
            why = std::string(option) + " needs a file name";
            return false;
        }
    }
    if (given.has("--from")) {
        args.from = given.value("--from");
        if (args.from.empty()) {
            why = "--from needs a manhole name";
            return false;
        }
    }
    if (given.has("--catalogue")) {
        std::vector<double> sizes;
        if (!readCatalogue(given.value("--catalogue"), sizes, why)) {
            why.insert(0, "--catalogue: ");
            return false;
        }
        args.catalogue = sizes;
    }
    // What stands before --help or --version is read as ever; what they
    // need, a data file and the rest, is not asked for.
    if (given.has("--help") || given.has("--version")) {
        (given.has("--help") ? args.help : args.version) = true;
        return true;
    }
    if (given.operands.size() != 1) {
        why = given.operands.empty() ? "no data file named" : "more than one data file named";
        return false;
    }
    args.data = given.operands[0];
    if (given.has("--peaking-factor") && args.IANTYP == 1) {
        why = "--peaking-factor does not apply to avg-dry, which is never peaked";
        return false;
    }
    if (given.has("--profile-svg") != given.has("--from")) {
        why =
            given.has("--profile-svg") ? "--profile-svg needs --from NAME" : "--from goes with --profile-svg";
        return false;
    }
    for (const char* layer : {"--geojson", "--gpkg"})
        if (given.has(layer) && !given.has("--names")) {
            why = std::string(layer) + " needs --names FILE, the names file with the manholes' coordinates";
            return false;
        }
    if (args.gpkg == "-") {
        why = "--gpkg needs a file: a GeoPackage is a database, not a stream for standard output";
        return false;
    }
    if (!args.gpkg.empty() && *GDAL_MISSING) {
        why = std::string("--gpkg: ") + GDAL_MISSING;
        return false;
    }
    if (args.csv.empty() && args.svg.empty() && args.html.empty() && args.profile.empty() &&
        args.geojson.empty() && args.gpkg.empty())
        args.csv = "-";
    const std::vector<Output> outs = outputs(args);
    for (std::size_t i = 0; i < outs.size(); ++i)
        for (std::size_t j = i + 1; j < outs.size(); ++j)
            if (!outs[i].name->empty() && *outs[i].name == *outs[j].name) {
                why = outs[i].option + " and " + outs[j].option + " name the same output";
                return false;
            }
    for (const Output& o : outs) {
        if (isFile(*o.name) && *o.name == args.data) {
            why = "an output cannot replace the data file " + args.data;
            return false;
        }
        if (isFile(*o.name) && *o.name == args.names) {
            why = "an output cannot replace the names file " + args.names;
            return false;
        }
    }
    return true;
}

bool outputsClash(FileSystem& fs, const ExportArgs& args, std::string& why) {
    const std::vector<Output> outs = outputs(args);
    for (const Output& o : outs) {
        if (isFile(*o.name) && sameTarget(fs, *o.name, args.data)) {
            why = "an output cannot replace the data file " + args.data + " (" + *o.name + " is that file)";
            return false;
        }
        if (isFile(*o.name) && !args.checks.empty() && sameTarget(fs, *o.name, args.checks)) {
            why = "an output cannot replace the criteria file " + args.checks + " (" + *o.name +
                  " is that file)";
            return false;
        }
        if (isFile(*o.name) && !args.names.empty() && sameTarget(fs, *o.name, args.names)) {
            why = "an output cannot replace the names file " + args.names + " (" + *o.name + " is that file)";
            return false;
        }
    }
    for (std::size_t i = 0; i < outs.size(); ++i)
        for (std::size_t j = i + 1; j < outs.size(); ++j)
            if (isFile(*outs[i].name) && isFile(*outs[j].name) &&
                sameTarget(fs, *outs[i].name, *outs[j].name)) {
                why = outs[i].option + " and " + outs[j].option + " name the same file (" + *outs[i].name +
                      " and " + *outs[j].name + ")";
                return false;
            }
    return true;
}

std::string exportVersion() {
    return EXPNAM + " " + VERSION();
}

Capacity exportCapacity() {
    Capacity c{1000, 1000};
    c.grows = true;
    return c;
}

// On false the message is already out. Loading may also end in a ProgramEnd exception, which is
// not caught here; exportMain turns it into an exit status.
bool exportLoad(State& s, const std::string& name) {
    if (!loadDataFile(s, name)) {
        tell(s, "cannot read " + name);
        return false;
    }
    // Nothing is stored back, so the data file is not kept open.
    s.data.reset();
    return true;
}

// Prepares the state, runs one analysis and leaves the results in S for judge and the writers. A
// FIXED of 0 means that the data set's own peaking applies.
void exportRun(State& s, int16_t IANTYP, float FIXED) {
    // A nonzero IREORD calls for checkInverts before the analysis. The flag is then cleared;
    // writeCsv tests the same flag to decide whether to call ORDNET.
    if (s.IREORD != 0) checkInverts(s);
    s.IREORD = 0;
    // Cleared on every run, so that a factor from an earlier run cannot carry over, even when this
    // analysis needs no peaking.
    s.FIXPF = 0.0f;
    if (needsPeaking(s, IANTYP)) {
        // The table as RUN shows it, FIXED typed if a factor is given, and YES.
        PeakPoints pop, fac;
        int count = 0;
        // The peaking table is changed in a working copy: copied out, altered only if a factor was
        // given, then stored back for the analysis to use.
        copyPeakingTable(s, pop, fac, count);
        if (FIXED > 0.0f) fixPeakingFactor(s, pop, fac, count, FIXED);
        storePeakingTable(s, pop, fac, count);
    }
    // Old results are cleared only after the peaking is settled and just before the pass that
    // fills them again.
    resetResults(s);
    analysisPass(s, IANTYP);
    s.IRUN = IANTYP;
}

int readInputs(State& s, const ExportArgs& args, ExportInputs& in) {
    std::string why;
    if (!args.names.empty() && !readNames(s.fs, args.names, in.names, why)) {
        tell(s, why);
        return EXIT_USAGE;
    }
    if (!args.checks.empty() && !readCriteriaFile(s.fs, args.checks, in.criteria, why)) {
        tell(s, why);
        return EXIT_USAGE;
    }
    // The command line's catalogue stands in for the file's.
    if (args.catalogue) in.criteria.catalogue = args.catalogue;
    return EXIT_NORMAL;
}

int loadAndAnalyse(State& s, const ExportArgs& args) {
    try {
        if (!exportLoad(s, args.data)) return EXIT_FATAL;
    } catch (const ProgramEnd&) {
        // A fatal stop while loading: its message is out, nothing is written.
        return EXIT_FATAL;
    }
    exportRun(s, args.IANTYP, args.FIXED);
    if (maximumIsAverage(s, args.IANTYP))
        tell(s, std::string("no peaking (factor 1 everywhere) and no infiltration, so the maximum ") +
                    (args.IANTYP == 2 ? "dry" : "wet") + " weather flows are the average dry weather flows");
    return EXIT_NORMAL;
}

// What the grade line is computed on: the sections the profile draws, the
// new one of a redesigned conduit (the catalogue's size where a catalogue
// is given) and the one in the ground of every other.
GradeLineOptions gradeOptions(const State& s, const std::vector<Design>& designs) {
    GradeLineOptions o;
    o.sections = existingSections(s);
    for (std::size_t k = 1; k < designs.size() && k < o.sections.size(); ++k)
        if (designs[k].redesigned)
            o.sections[k] = {static_cast<float>(designs[k].newRise), static_cast<float>(designs[k].newSpan),
                             static_cast<float>(designs[k].newBot)};
    return o;
}

GradeLineOptions gradeOptions(const State& s, const std::vector<Design>& designs, const Criteria& c) {
    GradeLineOptions o = c.hglExisting ? GradeLineOptions{} : gradeOptions(s, designs);
    if (c.hglExisting) o.sections = existingSections(s);
    o.outfallLevel = c.outfallLevel;
    o.manholeLoss = c.manholeLoss;
    return o;
}

int judgeConduits(State& s, const ExportArgs& args, const ExportInputs& in, ExportResults& r) {
    Criteria c = criteriaFor(s, in.criteria);
    std::string why;
    if (!outfallLevels(s, in.criteria, c, why)) {
        tell(s, why);
        return EXIT_USAGE;
    }
    const NameMap* names = args.names.empty() ? nullptr : &in.names;
    const Spread spread = spreadOver(args.threads);
    std::vector<UniformFlow> uniform;
    r.designs = judge(s, c, spread, &uniform);
    GradeLineOptions o = gradeOptions(s, r.designs, c);
    o.spread = spread;
    o.uniform = std::move(uniform);
    r.grade = gradeLine(s, o);
    judgeLevels(s, c, r.grade, names ? &in.names.rim : nullptr, r.designs);
    r.table = resultsTable(s, r.designs, names, spread);
    const std::string from = " " + EXPNAM + ":";
    for (const std::string& line : checkSummary(r.table, r.designs)) say(s, from + line);
    return EXIT_NORMAL;
}

int checkOutputs(State& s, const ExportArgs& args, const ExportInputs& in, ExportResults& r) {
    if (!args.profile.empty()) {
        if (s.SLOPMD) {
            tell(s, args.data + " gives slopes, not invert elevations: no profile can be drawn");
            return EXIT_FATAL;
        }
        const int start = manholeSlot(s, args.from);
        if (start == 0) {
            tell(s, "no manhole " + args.from + " in " + args.data);
            return EXIT_FATAL;
        }
        r.profile = profileLine(s, start);
        if (r.profile.empty()) {
            tell(s, "nothing discharges into " + args.from + ": no profile to draw");
            return EXIT_FATAL;
        }
    }
    std::string why;
    for (const std::string* layer : {&args.geojson, &args.gpkg})
        if (!layer->empty() &&
            !namesPlaceEveryConduit(s, in.names, why, layer == &args.gpkg ? "--gpkg" : "--geojson")) {
            tell(s, why);
            return EXIT_USAGE;
        }
    // The layers written through GDAL take the names file's coordinate
    // system as WKT: one GDAL does not know stops the run before any output.
    std::string wkt;
    const bool throughGdal = !args.gpkg.empty() || (!args.geojson.empty() && !*GDAL_MISSING);
    if (throughGdal && !in.names.crs.empty() && !gisCrsWkt(in.names.crs, wkt, why)) {
        tell(s, in.names.crs.empty() ? why : "the names file's coordinate system: " + why);
        return EXIT_USAGE;
    }
    return EXIT_NORMAL;
}

int writeOutputs(State& s, const ExportArgs& args, const ExportInputs& in, const ExportResults& r,
                 std::ostream& out) {
    const NameMap* mapped = args.names.empty() ? nullptr : &in.names;
    const auto write = [&](const Output& o, OutFile& file) {
        switch (o.kind) {
            case OutputKind::Csv:
                return writeCsv(file, r.table, spreadOver(args.threads));
            case OutputKind::GeoJson: {
                // Through GDAL's writer where this build has it, else the
                // program's own.
                if (*GDAL_MISSING) return writeGeoJson(s, file, r.table, in.names);
                std::string text, why;
                if (!geoJsonText(s, r.table, in.names, text, why)) {
                    tell(s, "GeoJSON: " + why);
                    return false;
                }
                if (!text.empty() && text.back() != '\n') text += '\n';
                return file.writeLines(std::move(text));
            }
            case OutputKind::Gpkg:
            case OutputKind::Profile:
                break;
            case OutputKind::Svg: {
                SvgOptions options;
                options.names = mapped;
                return writeSvg(s, file, r.designs, options);
            }
            case OutputKind::Page:
                return writeHtml(s, file, r.designs, r.table, r.grade, mapped);
        }
        if (!file.writeLine("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) return false;
        for (const std::string& rec :
             profileSvg(s, r.designs, profileOf(s, r.designs, r.grade, mapped, r.profile), mapped))
            if (!file.writeLine(rec)) return false;
        return true;
    };
    bool ok = true;
    const std::vector<Output> outs = outputs(args);
    for (std::size_t i = 0; i < outs.size(); ++i) {
        const Output& o = outs[i];
        if (o.name->empty()) continue;
        // An output named by a link that led nowhere may lead to one written
        // before it now that that one is there: what is written stays.
        for (std::size_t j = 0; j < i; ++j)
            if (isFile(*outs[j].name) && isFile(*o.name) && sameTarget(s.fs, *outs[j].name, *o.name)) {
                tell(s, outs[j].option + " and " + o.option + " name the same file (" + *outs[j].name +
                            " and " + *o.name + "): no " + o.what + " written");
                return EXIT_USAGE;
            }
        if (o.kind == OutputKind::Gpkg) {
            // A database that GDAL writes itself, beside and then in place of
            // an older file.
            std::string why;
            if (!writeGpkg(s, *o.name, r.table, r.designs, in.names, why)) {
                tell(s, "cannot write " + *o.name + ": " + why);
                ok = false;
            }
            continue;
        }
        ok = writeOut(s, *o.name, out, [&](OutFile& file) { return write(o, file); }) && ok;
    }
    return ok ? EXIT_NORMAL : EXIT_FATAL;
}

int exitStatus(State& s, const ExportArgs& args, const ExportResults& r) {
    if (s.NSKIP > 0) {
        tell(s, "some of " + args.data + " was disregarded, as said above");
        return EXIT_PARTIAL;
    }
    return args.failOnChecks && anyFails(r.designs) ? EXIT_CHECKS : EXIT_NORMAL;
}

int exportThreads(const char* GRAVO_THREADS, int slots, unsigned hardware) {
    if (GRAVO_THREADS != nullptr && *GRAVO_THREADS != '\0') {
        char* end = nullptr;
        const long n = std::strtol(GRAVO_THREADS, &end, 10);
        if (*end == '\0' && n >= 1 && n <= 64) return static_cast<int>(n);
    }
    if (slots < 2000) return 1;
    return static_cast<int>(std::clamp(hardware, 1U, 8U));
}

Spread spreadOver(int threads) {
    if (threads <= 1) return {};
    return [threads](std::size_t count, const std::function<void(std::size_t)>& task) {
        if (count == 0) return;
        // Each thread takes the next task not yet taken until none is left.
        std::atomic<std::size_t> next{0};
        const auto work = [&next, count, &task] {
            for (std::size_t i = next++; i < count; i = next++) task(i);
        };
        std::vector<std::thread> others;
        const std::size_t extra = std::min(static_cast<std::size_t>(threads), count) - 1;
        others.reserve(extra);
        // A machine that refuses another thread (a limit on processes) has
        // the threads already started, and this one, share the work.
        try {
            for (std::size_t t = 0; t < extra; ++t) others.emplace_back(work);
        } catch (const std::system_error&) {
        }
        work();
        for (std::thread& t : others) t.join();
    };
}

int exportMain(State& s, const std::vector<std::string>& argv, std::ostream& out) {
    ExportArgs args;
    std::string why;
    if (!parseArgs(argv, args, why) || (!args.help && !args.version && !outputsClash(s.fs, args, why))) {
        tell(s, why);
        say(s, " " + EXUSE);
        return EXIT_USAGE;
    }
    if (args.help || args.version) {
        out << (args.help ? exportHelp() : exportVersion() + "\n");
        out.flush();
        return out ? EXIT_NORMAL : EXIT_FATAL;
    }
    ExportInputs in;
    ExportResults results;
    int status = readInputs(s, args, in);
    if (status == EXIT_NORMAL) status = loadAndAnalyse(s, args);
    if (status != EXIT_NORMAL) return status;
    args.threads = exportThreads(std::getenv("GRAVO_THREADS"), s.MAXC, std::thread::hardware_concurrency());
    status = judgeConduits(s, args, in, results);
    if (status != EXIT_NORMAL) return status;
    status = checkOutputs(s, args, in, results);
    if (status == EXIT_NORMAL) status = writeOutputs(s, args, in, results, out);
    return status == EXIT_NORMAL ? exitStatus(s, args, results) : status;
}

}  // namespace gravo
