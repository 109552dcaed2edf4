// The review page: static HTML for what can be read without the script (the
// counts, the attention table, the schematic, the full table), the figures
// of the profiles as data, and a script that sorts, filters, highlights,
// zooms and draws the profiles.
#include "export/html.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "export/csv.h"
#include "export/export.h"
#include "export/html_assets.h"
#include "export/names.h"
#include "export/profile.h"
#include "export/svg.h"
#include "network/struct.h"
#include "platform/files.h"
#include "platform/format.h"

namespace gravo {

namespace {

// The design of slot K; none judged for a slot DESIGNS does not reach.
const Design& designOf(const std::vector<Design>& designs, int k) {
    static const Design none;
    return static_cast<std::size_t>(k) < designs.size() ? designs[k] : none;
}

// Collects the records of a writer that writes to an output file.
class LinesOut : public OutFile {
public:
    bool writeLine(const std::string& line) override {
        lines.push_back(line);
        return true;
    }
    bool commit() override { return true; }
    std::vector<std::string> lines;
};

// Writes records until the first failure.
struct Writer {
    OutFile& out;
    bool ok = true;
    void line(const std::string& rec) {
        if (ok) ok = out.writeLine(rec);
    }
};

// The text of a file, TEXT, as it is: each of its lines a record (a last
// line without a line end too).
void fileText(Writer& w, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        w.line(std::string(text.substr(0, end)));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

std::string trimmed(const std::string& name) {
    const std::size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : trimRight(name.substr(first));
}

// A column of the full table: the results' column it shows, its heading in
// words with the data set's units, whether it sorts as text, and whether it
// names the conduit (those come first and stay in view while the table
// scrolls sideways).
struct PageColumn {
    Column column;
    std::string heading;
    bool text = false, naming = false;
};

// The full table's columns in the order the page shows them: what names the
// conduit, then what a reviewer looks for first (the status, the failed
// checks and the new size), then the loads, then the data. The CSV keeps the
// order of the analysis's report.
std::vector<PageColumn> pageColumns(const State& s) {
    const bool metricLength = s.IUNITS[2] == 2, metricSize = s.IUNITS[3] == 2, metricFlow = s.IUNITS[5] == 2;
    const std::string sizeW = metricSize ? " (cm)" : " (in)";
    const std::string lengthW = metricLength ? " (m)" : " (ft)";
    const std::string flowW = metricFlow ? " (l/s)" : " (cfs)";
    const std::string speedW = metricLength ? " (m/s)" : " (ft/s)";
    const std::string elevW = s.IUNITS[1] == 2 ? " (m)" : " (ft)";
    return {{Column::Id, "Conduit ID", true, true},
            {Column::UpId, "Upstream ID", true, true},
            {Column::DnId, "Downstream ID", true, true},
            {Column::UpNode, "Upstream manhole", true, true},
            {Column::DnNode, "Downstream manhole", true, true},
            {Column::Status, "Status", true},
            {Column::Checks, "Failed checks", true},
            {Column::NewRise, "New rise" + sizeW},
            {Column::NewSpan, "New span" + sizeW},
            {Column::NewBottom, "New bottom width" + sizeW},
            {Column::NewCap, "New capacity" + flowW},
            {Column::Flow, "Design flow" + flowW},
            {Column::CapOld, "Capacity" + flowW},
            {Column::CapNew, "Capacity redesigned" + flowW},
            {Column::NewDimPct, "Enlargement (%)"},
            {Column::QRatio, "Flow / full capacity"},
            {Column::DepthRatio, "Depth / full height"},
            {Column::Velocity, "Velocity" + speedW},
            {Column::DesignVel, "Design velocity" + speedW},
            {Column::CapFull, "Full capacity" + flowW},
            {Column::VelFull, "Full velocity" + speedW},
            {Column::HglUp, "Grade line upstream" + elevW},
            {Column::HglDn, "Grade line downstream" + elevW},
            {Column::WaterUp, "Water depth upstream" + elevW},
            {Column::WaterDn, "Water depth downstream" + elevW},
            {Column::SurchargeUp, "Surcharge upstream" + elevW},
            {Column::FreeboardUp, "Freeboard upstream" + elevW},
            {Column::RimUp, "Rim upstream" + elevW},
            {Column::RimDn, "Rim downstream" + elevW},
            {Column::CoverUp, "Cover upstream" + elevW},
            {Column::CoverDn, "Cover downstream" + elevW},
            {Column::Subsystem, "Subsystem"},
            {Column::Shape, "Shape", true},
            {Column::Rise, "Rise" + sizeW},
            {Column::Span, "Span" + sizeW},
            {Column::Bottom, "Bottom width" + sizeW},
            {Column::Length, "Length" + lengthW},
            {Column::Slope, "Slope"},
            {Column::MinSlope, "Minimum slope"},
            {Column::Manning, "Manning n"},
            {Column::Population, "Population upstream"}};
}

// The page's columns that TABLE holds, each with its field in the records.
std::vector<std::pair<PageColumn, std::size_t>> tableColumns(const State& s, const ResultsTable& table) {
    std::vector<std::pair<PageColumn, std::size_t>> shown;
    for (const PageColumn& c : pageColumns(s)) {
        const std::size_t i = table.at(c.column);
        if (i < table.columns.size()) shown.emplace_back(c, i);
    }
    return shown;
}

std::string analysisText(const State& s) {
    const char* const TYPE[] = {"no analysis", "average dry weather flow", "maximum dry weather flow",
                                "maximum wet weather flow"};
    std::string text = TYPE[s.IRUN >= 1 && s.IRUN <= 3 ? s.IRUN : 0];
    if (s.IRUN > 1 && s.FIXPF > 0.0f) text += ", fixed peaking factor of " + trimmed(G(10, 3, s.FIXPF));
    return text;
}

std::string unitsText(const State& s) {
    return std::string("flows in ") + (s.IUNITS[5] == 2 ? "l/s" : "cfs") + ", lengths in " +
           (s.IUNITS[2] == 2 ? "m" : "ft") + ", elevations in " + (s.IUNITS[1] == 2 ? "m" : "ft") +
           ", sizes in " + (s.IUNITS[3] == 2 ? "cm" : "inches");
}

std::string whole(long value) {
    return I(widthFor(1, value), value);
}

std::string joined(const std::vector<std::string>& parts, const std::string& between) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? between : "") + parts[i];
    return out;
}

// A figure of the data for the script: a JSON number that reads back as
// exactly the double V (the shortest that does), or null. The script then
// works every figure it draws from the very values the standalone profile
// uses, and rounds them as the formatter does.
std::string jsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

// Points along a conduit, (distance, level) each, as one flat JSON list; null when none.
std::string jsonPoints(const std::vector<std::pair<double, double>>& along) {
    if (along.empty()) return "null";
    std::string json;
    for (const auto& [at, level] : along)
        json += (json.empty() ? "[" : ",") + jsonNumber(at) + "," + jsonNumber(level);
    return json + "]";
}

std::string jsonOptional(const std::optional<double>& v) {
    return v ? jsonNumber(*v) : "null";
}

// The figures of every conduit's profile and every outfall's trunk, as JSON:
// numbers only, and the fixed words of the profiles' legend and style sheet
// (names come from the schematic). Each conduit carries the rim and the
// grade line of the manhole it leaves; each outfall that something enters,
// its own.
std::string profileData(const State& s, const std::vector<Design>& designs, const GradeLine& grade,
                        const NameMap* names) {
    std::string json = "{\"slope\":" + std::string(s.SLOPMD ? "true" : "false") + ",\"legend\":\"" +
                       PROFILE_LEGEND + "\",\"style\":\"" + profileStyle() + "\",\"c\":[";
    std::string roots = "],\"t\":[";
    std::string outfalls = "],\"o\":[";
    std::vector<bool> told(static_cast<std::size_t>(s.MAXC) + 1, false);
    bool firstC = true, firstT = true, firstO = true;
    for (int m = 1; m <= s.NORDER && s.IORDER[m] != 0; ++m) {
        const int e = s.IORDER[m];
        const int k = std::abs(e);
        if (e < 0) {
            const std::vector<int> trunk = trunkOf(s, k);
            if (trunk.empty()) continue;
            std::string list;
            for (int j : trunk) list += (list.empty() ? "" : ",") + std::to_string(j);
            roots += (firstT ? "" : ",") + std::string("[") + std::to_string(k) + ",[" + list + "]]";
            firstT = false;
            continue;
        }
        const Profile p = profileOf(s, designs, grade, names, {k});
        const ProfileSpan& sp = p.spans.front();
        const ProfileManhole &up = p.manholes.front(), &dn = p.manholes.back();
        const int flags = (sp.forceMain ? 1 : 0) | (sp.fails ? 4 : 0);
        json += (firstC ? "" : ",") + std::string("[") + std::to_string(k) + "," + std::to_string(s.ITO[k]) +
                "," + jsonNumber(sp.x1) + "," + jsonNumber(sp.invert0) + "," + jsonNumber(sp.invert1) + "," +
                jsonNumber(sp.rise) + "," + jsonPoints(sp.grade) + "," + jsonPoints(sp.surcharge) + "," +
                std::to_string(flags) + "," + jsonOptional(up.rim) + "," + jsonOptional(up.level) + "]";
        firstC = false;
        const int to = s.ITO[k];
        if (to > 0 && to <= s.MAXC && s.ITO[to] == 0 && s.ISUB[to] == 0 &&
            !told[static_cast<std::size_t>(to)]) {
            told[static_cast<std::size_t>(to)] = true;
            outfalls += (firstO ? "" : ",") + std::string("[") + std::to_string(to) + "," +
                        jsonOptional(dn.rim) + "," + jsonOptional(dn.level) + "]";
            firstO = false;
        }
    }
    return json + roots + outfalls + "]}";
}

void summary(const State& s, const std::vector<Design>& designs, Writer& w) {
    int conduits = 0, failing = 0;
    std::vector<int> byStatus(std::size(ALL_STATUSES), 0);
    const std::vector<std::string>& codes = checkCodes();
    std::vector<int> byCheck(codes.size(), 0);
    for (int m = 1; m <= s.NORDER && s.IORDER[m] != 0; ++m) {
        const int k = s.IORDER[m];
        if (k < 0) continue;
        ++conduits;
        ++byStatus[static_cast<std::size_t>(conduitStatus(s, k))];
        const Design& d = designOf(designs, k);
        if (!d.checks.empty()) ++failing;
        for (const std::string& code : d.checks)
            for (std::size_t i = 0; i < codes.size(); ++i)
                if (code == codes[i]) ++byCheck[i];
    }
    w.line("<section id=\"summary\">");
    w.line("<p>" + whole(conduits) + " conduits, " + whole(failing) + " failing a design check.</p>");
    w.line("<dl class=\"counts\"><dt>By status</dt>");
    for (ConduitStatus st : ALL_STATUSES)
        w.line("<dd class=\"st-" + statusWord(st) + "\">" + statusWord(st) + " <b>" +
               whole(byStatus[static_cast<std::size_t>(st)]) + "</b></dd>");
    w.line("</dl>");
    w.line("<dl class=\"counts\"><dt>By check</dt>");
    for (std::size_t i = 0; i < codes.size(); ++i)
        w.line("<dd" + std::string(byCheck[i] > 0 ? " class=\"failing\"" : "") + ">" + codes[i] + " <b>" +
               whole(byCheck[i]) + "</b></dd>");
    w.line("</dl>");
    w.line("</section>");
}

void attention(const State& s, const std::vector<Design>& designs, const NameMap* names, Writer& w) {
    const std::vector<int> list = attentionList(s, designs);
    w.line("<section id=\"attention\">");
    w.line("<h2>Conduits that need attention: " + whole(static_cast<long>(list.size())) + "</h2>");
    if (list.empty()) {
        w.line("<p>No conduit is redesigned, over 500 %, without capacity or failing a check.</p>");
        w.line("</section>");
        return;
    }
    w.line(
        "<p class=\"hint\">Worst first: by the load on the pipe in the ground, its design flow over the "
        "capacity of its existing section (the figure beside its name; none where it has no capacity, "
        "worst of all), then by the number of checks it fails; equals keep the analysis order. Hover or "
        "click a row to find its conduit in the schematic; the names lead to the full table.</p>");
    w.line("<ol id=\"attention-list\">");
    for (int k : list) {
        const Design& d = designOf(designs, k);
        const ConduitStatus st = conduitStatus(s, k);
        const std::string status = statusWord(st);
        const std::string figure = csvNumber(2, pipeLoad(s, k));
        std::string checks = joined(d.checks, " ");
        std::string text = st == ConduitStatus::Ok ? checks : status;
        if (st != ConduitStatus::Ok && !checks.empty()) text.append(" ").append(checks);
        std::vector<std::string> parts = conduitNames(s, k, names);
        for (std::string& part : parts) part = xmlText(part);
        w.line("<li data-k=\"" + std::to_string(k) + "\" class=\"st-" + status +
               "\"><a class=\"locate\" href=\"#schematic\" title=\"show in the schematic\">&#9678;</a> "
               "<a class=\"name\" href=\"#row-" +
               std::to_string(k) + "\">" + joined(parts, " &#8594; ") +
               "</a> <span class=\"q\" title=\"design flow / capacity\">" +
               (figure.empty() ? "&#8212;" : figure) + "</span> <span class=\"why\" title=\"" +
               xmlText(text) + "\">" + xmlText(text) + "</span></li>");
    }
    w.line("</ol>");
    w.line("</section>");
}

bool schematic(State& s, const std::vector<Design>& designs, const NameMap* names, Writer& w) {
    w.line("<section id=\"schematic\">");
    w.line("<h2>Schematic</h2>");
    w.line(
        "<div class=\"toolbar\"><button type=\"button\" id=\"zoom-in\">+</button>"
        "<button type=\"button\" id=\"zoom-out\">&#8722;</button>"
        "<button type=\"button\" id=\"zoom-fit\">fit</button> <span class=\"hint\">wheel or buttons to "
        "zoom, drag to pan; hover a manhole for its name, click it for its profile; a redesigned "
        "conduit is drawn in front, as wide as its new size</span></div>");
    w.line("<div id=\"schematic-view\">");
    LinesOut svg;
    SvgOptions options;
    options.pageWidth = PAGE_WIDTH;
    options.inPage = true;
    options.names = names;
    if (!writeSvg(s, svg, designs, options)) return false;
    for (const std::string& rec : svg.lines) w.line(rec);
    w.line("</div>");
    w.line("</section>");
    return true;
}

void profiles(const State& s, Writer& w) {
    w.line("<section id=\"profiles\">");
    w.line("<h2>Longitudinal profiles</h2>");
    if (s.SLOPMD) {
        w.line(
            "<p class=\"no-profiles\">This data set gives slopes, not invert elevations: there are no "
            "profiles to draw.</p>");
    } else {
        w.line(
            "<p class=\"hint\">The trunk of each outfall, and the line from any manhole clicked in the "
            "schematic down to its outfall. Invert black (thick pink where the conduit fails a design "
            "check, whatever its load), crown grey, the hydraulic grade line at the design flows blue "
            "(worked from the outfall up, so it carries the backwater of the conduits below; red where it "
            "stands above the crown, dashed in a force main), the ground brown where the rims are known, "
            "a red ring where the grade line stands above a rim; hover for the figures, the cover and the "
            "depth among them.</p>");
        w.line("<div id=\"profile-picked\"></div>");
        w.line("<div id=\"trunks\"></div>");
    }
    w.line("</section>");
}

void table(const State& s, const std::vector<Design>& designs, const ResultsTable& results, Writer& w) {
    const std::vector<std::pair<PageColumn, std::size_t>> shown = tableColumns(s, results);
    w.line("<section id=\"conduits\">");
    w.line("<h2>All conduits</h2>");
    std::string statuses = "<option value=\"\">any</option>";
    for (ConduitStatus st : ALL_STATUSES) statuses += "<option>" + statusWord(st) + "</option>";
    std::string checks = "<option value=\"\">any</option><option value=\"*\">any failed check</option>";
    for (const std::string& code : checkCodes()) checks += "<option>" + code + "</option>";
    w.line("<div class=\"toolbar\"><label>status <select id=\"filter-status\">" + statuses +
           "</select></label> <label>check <select id=\"filter-check\">" + checks +
           "</select></label> <button type=\"button\" id=\"order-reset\">analysis order</button> "
           "<span class=\"hint\">click a heading to sort by it; the conduit's names stay in view while "
           "the table scrolls sideways</span> <span id=\"shown\"></span></div>");
    w.line("<div class=\"table-wrap\">");
    w.line("<table id=\"conduit-table\">");
    std::string row = "<thead><tr>";
    for (const auto& [c, field] : shown)
        row += "<th" + std::string(c.naming ? " class=\"key\"" : "") + " data-col=\"" +
               xmlText(results.headers[field]) + "\" data-type=\"" + (c.text ? "text" : "num") + "\">" +
               xmlText(c.heading) + "</th>";
    w.line(row + "</tr></thead>");
    w.line("<tbody>");
    int order = 0;
    for (const ConduitRecord& r : results.rows) {
        const int k = r.slot;
        row = "<tr id=\"row-" + std::to_string(k) + "\" data-k=\"" + std::to_string(k) + "\" data-order=\"" +
              std::to_string(++order) + "\" data-status=\"" + statusWord(r.status) + "\" data-checks=\"" +
              joined(designOf(designs, k).checks, " ") + "\"" +
              (needsAttention(s, k, designOf(designs, k)) ? " class=\"att\"" : "") + ">";
        for (const auto& [c, field] : shown)
            row += std::string(c.naming ? "<td class=\"key\">" : "<td>") + xmlText(r.fields[field].shown()) +
                   "</td>";
        w.line(row + "</tr>");
    }
    w.line("</tbody>");
    w.line("</table>");
    w.line("</div>");
    w.line("</section>");
}

}  // namespace

bool needsAttention(const State& s, int K, const Design& D) {
    const ConduitStatus st = conduitStatus(s, K);
    return st == ConduitStatus::Redesigned || st == ConduitStatus::Over500 ||
           st == ConduitStatus::NoCapacity || !D.checks.empty();
}

double pipeLoad(const State& s, int K) {
    if (s.CAPOLD[K] > 0.0f) return static_cast<double>(s.QTOT[K]) / s.CAPOLD[K];
    return std::numeric_limits<double>::infinity();
}

std::vector<int> attentionList(const State& s, const std::vector<Design>& designs) {
    std::vector<int> list;
    const auto design = [&](int k) -> const Design& { return designOf(designs, k); };
    for (int m = 1; m <= s.NORDER && s.IORDER[m] != 0; ++m) {
        const int k = s.IORDER[m];
        if (k > 0 && needsAttention(s, k, design(k))) list.push_back(k);
    }
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
        const double la = pipeLoad(s, a), lb = pipeLoad(s, b);
        if (la != lb) return la > lb;
        return design(a).checks.size() > design(b).checks.size();
    });
    return list;
}

bool writeHtml(State& s, OutFile& out, const std::vector<Design>& designs, const NameMap* names) {
    if (s.IREORD != 0) ORDNET(s);
    return writeHtml(s, out, designs, resultsTable(s, designs, names), gradeLine(s, gradeOptions(s, designs)),
                     names);
}

bool writeHtml(State& s, OutFile& out, const std::vector<Design>& designs, const ResultsTable& results,
               const GradeLine& grade, const NameMap* names) {
    if (s.IREORD != 0) ORDNET(s);
    Writer w{out};
    const std::string title = xmlText(trimRight(s.TITLE));
    w.line("<!DOCTYPE html>");
    w.line("<html lang=\"en\">");
    w.line("<head>");
    w.line("<meta charset=\"utf-8\">");
    w.line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    w.line("<title>" + (title.empty() ? std::string("GRAVO network review") : title) + "</title>");
    w.line("<style>");
    fileText(w, PAGE_CSS);
    w.line("</style>");
    w.line("</head>");
    w.line(std::string("<body data-length-unit=\"") + (s.IUNITS[2] == 2 ? "m" : "ft") +
           "\" data-elevation-unit=\"" + (s.IUNITS[1] == 2 ? "m" : "ft") + "\">");
    w.line("<header>");
    w.line("<h1>" + title + "</h1>");
    w.line("<p class=\"analysis\">" + xmlText(analysisText(s)) + "; " + xmlText(unitsText(s)) + "</p>");
    w.line("</header>");
    w.line("<main>");
    summary(s, designs, w);
    attention(s, designs, names, w);
    if (!schematic(s, designs, names, w)) return false;
    profiles(s, w);
    table(s, designs, results, w);
    w.line("</main>");
    w.line("<footer>Written by " + xmlText(exportVersion()) + ".</footer>");
    // The figures are numbers and fixed words only, so nothing in them can end the script.
    w.line("<script type=\"application/json\" id=\"gravo-data\">" + profileData(s, designs, grade, names) +
           "</script>");
    w.line("<script>");
    fileText(w, PAGE_SCRIPT);
    w.line("</script>");
    w.line("</body>");
    w.line("</html>");
    return w.ok;
}

}  // namespace gravo
