// The CSV table of the analysis results: a header row whose column names
// carry the data set's units, then a row per conduit in analysis order.
#include "export/csv.h"

#include <cmath>
#include <vector>

#include "network/struct.h"
#include "platform/format.h"

namespace gravo {

namespace {

// The name as it is typed: without the blanks that right-justify it.
std::string trimmed(const std::string& name) {
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// Appends TEXT to REC as a field: quoted when it holds a comma, a quote or a
// line break, its quotes doubled.
void appendField(std::string& rec, const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        rec += text;
        return;
    }
    rec += '"';
    for (char c : text) {
        if (c == '"') rec += '"';
        rec += c;
    }
    rec += '"';
}

// A whole number in as many columns as its digits take.
std::string whole(long value) {
    return I(widthFor(1, value), value);
}

std::string record(const std::vector<std::string>& fields) {
    std::string rec;
    rec.reserve(160);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) rec += ',';
        appendField(rec, fields[i]);
    }
    rec += '\r';  // the line end adds the LF
    return rec;
}

}  // namespace

std::string conduitStatus(const State& s, int K) {
    if (s.CAPOLD[K] != s.CAPNEW[K]) return s.CAPNEW[K] > 0.0f ? "redesigned" : "over-500";
    if (s.IPUMP[K] > 0) return "force-main";
    if (s.CAPOLD[K] <= 0.0f) return "no-capacity";
    return "ok";
}

std::string csvNumber(int D, double value) {
    if (!std::isfinite(value)) return std::string();
    // The report's own rounding, in a field wide enough for any float.
    // Sixteen columns hold nearly every figure; the widest float takes 45.
    std::string f = F(16, D, value);
    if (f[0] == '*') f = F(48, D, value);
    f = trimmed(f);
    if (f.empty() || f[0] == '*') return std::string();
    if (f[0] == '.') f = "0" + f;
    if (f.compare(0, 2, "-.") == 0) f = "-0" + f.substr(1);
    if (f.back() == '.') f.pop_back();  // no decimals: a whole number
    return f;
}

bool writeCsv(State& s, OutFile& out) {
    return writeCsv(s, out, judge(s, defaultCriteria(s)));
}

bool writeCsv(State& s, OutFile& out, const std::vector<Design>& designs, const NameMap* names) {
    if (s.IREORD != 0) ORDNET(s);
    const bool metricLength = s.IUNITS[2] == 2;
    const std::string size = s.IUNITS[3] == 2 ? "_cm" : "_in";
    const std::string length = metricLength ? "_m" : "_ft";
    const std::string flow = s.IUNITS[5] == 2 ? "_lps" : "_cfs";
    const std::string speed = metricLength ? "_mps" : "_fps";
    std::vector<std::string> header({"upnode", "dnnode", "isub", "shape", "rise" + size, "span" + size,
                                     "bot" + size, "length" + length, "slope", "xmann", "qtot" + flow,
                                     "capold" + flow, "capnew" + flow, "vel" + speed, "newdim_pct", "popt",
                                     "status"});
    // The design checks' columns.
    header.insert(header.end(), {"cap_full" + flow, "vel_full" + speed, "q_ratio", "depth_ratio", "min_slope",
                                 "checks", "new_rise" + size, "new_span" + size, "new_bot" + size,
                                 "design_vel" + speed, "new_cap" + flow});
    const bool pipeIds = names && !names->pipeId.empty();
    const auto idOf = [](const std::map<std::string, std::string>& ids, const std::string& name) {
        const auto it = ids.find(name);
        return it == ids.end() ? std::string() : it->second;
    };
    if (names) header.insert(header.end(), {"up_id", "dn_id"});
    if (pipeIds) header.push_back("id");
    if (!out.writeLine(record(header))) return false;

    static const Design none;  // for a slot the designs do not reach
    const auto figure = [](int D, const std::optional<double>& v) {
        return v ? csvNumber(D, *v) : std::string();
    };
    for (int m = 1; m <= s.NORDER; ++m) {
        const int k = s.IORDER[m];
        if (k == 0) break;
        if (k < 0) continue;  // a root entry
        const std::string status = conduitStatus(s, k);
        const bool enlarged = status == "redesigned" || status == "over-500";
        const Design& d = static_cast<std::size_t>(k) < designs.size() ? designs[k] : none;
        std::string checks;
        for (const std::string& code : d.checks) {
            if (!checks.empty()) checks += ';';
            checks += code;
        }
        const auto newDim = [&](int v) { return d.redesigned ? whole(v) : std::string(); };
        const int shape = s.ISHAPE[k];
        const std::string shapeName = shape >= 1 && shape <= NSHAPE ? trimRight(s.SHAPNM[shape]) : "";
        std::vector<std::string> row({trimmed(s.UPNODE[k]), trimmed(s.DNNODE[k]), whole(s.ISUB[k]), shapeName,
                                      whole(s.RISE[k]), whole(s.SPAN[k]), whole(s.BOT[k]), whole(s.LENGTH[k]),
                                      csvNumber(4, s.SLOPE[k]), csvNumber(4, s.XMANN[k]),
                                      csvNumber(2, s.QTOT[k]), csvNumber(2, s.CAPOLD[k]),
                                      csvNumber(2, s.CAPNEW[k]), csvNumber(2, s.VEL[k]),
                                      whole(enlarged ? s.NEWDIM[k] : 0), csvNumber(0, s.POPT[k]), status});
        row.insert(row.end(),
                   {figure(2, d.capFull), figure(2, d.velFull), figure(3, d.qRatio), figure(3, d.depthRatio),
                    d.judged && d.minSlope > 0.0 ? csvNumber(5, d.minSlope) : std::string(), checks,
                    newDim(d.newRise), newDim(d.newSpan), newDim(d.newBot), figure(2, d.velDesign),
                    figure(2, d.capNew)});
        if (names) row.insert(row.end(), {idOf(names->manholeId, row[0]), idOf(names->manholeId, row[1])});
        if (pipeIds) row.push_back(idOf(names->pipeId, row[0]));
        if (!out.writeLine(record(row))) return false;
    }
    return true;
}

}  // namespace gravo
