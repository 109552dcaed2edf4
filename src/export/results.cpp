// The record of figures per conduit that every output of gravo-export is
// written from, its columns with the data set's units, and the checks'
// summary over it.
#include "export/results.h"

#include <algorithm>
#include <utility>

#include "export/csv.h"
#include "network/struct.h"
#include "platform/format.h"

namespace gravo {

namespace {

// A whole number in as many columns as its digits take.
std::string whole(long value) {
    return I(widthFor(1, value), value);
}

// The columns VALUE takes written in full: its digits and its sign.
int columnsOf(long value) {
    // The count starts at 1 for the first digit, or 2 with the sign, and gains one for each
    // further digit. For -120 it starts at 2, and 120 and 12 each add one, giving 4.
    int n = value < 0 ? 2 : 1;
    // The magnitude is taken by subtracting from zero in unsigned arithmetic, because negating the
    // lowest long as a signed value would overflow.
    for (unsigned long m = value < 0 ? 0UL - static_cast<unsigned long>(value)
                                     : static_cast<unsigned long>(value);
         m >= 10; m /= 10)
        ++n;
    return n;
}

Field text(const std::string& t) {
    return textField(t);
}

// The plain double always converts to an optional that holds a value, so this field is never of
// kind None. figure() is the variant for values that may be absent.
Field real(int decimals, double v) {
    return figureField(decimals, v);
}

Field figure(int decimals, const std::optional<double>& v) {
    return figureField(decimals, v);
}

// The name of column C with the data set's units.
std::string header(const State& s, Column c) {
    // Each quantity has its own unit switch, and a value other than 2 selects the US name, so one
    // table can mix systems: with IUNITS[3] at 2 and IUNITS[2] at 1 the headers read rise_cm and
    // length_ft. Velocity has no switch of its own here and follows the length unit.
    const bool metricLength = s.IUNITS[2] == 2;
    const std::string size = s.IUNITS[3] == 2 ? "_cm" : "_in";
    const std::string length = metricLength ? "_m" : "_ft";
    const std::string flow = s.IUNITS[5] == 2 ? "_lps" : "_cfs";
    const std::string speed = metricLength ? "_mps" : "_fps";
    const std::string elev = s.IUNITS[1] == 2 ? "_m" : "_ft";
    // The switch has no default, so a column added to the enum without a case here falls through
    // to the empty name below. fieldOf is built the same way and needs its own case.
    switch (c) {
        case Column::UpNode:
            return "upnode";
        case Column::DnNode:
            return "dnnode";
        case Column::Subsystem:
            return "isub";
        case Column::Shape:
            return "shape";
        case Column::Rise:
            return "rise" + size;
        case Column::Span:
            return "span" + size;
        case Column::Bottom:
            return "bot" + size;
        case Column::Length:
            return "length" + length;
        case Column::Slope:
            return "slope";
        case Column::Manning:
            return "xmann";
        case Column::Flow:
            return "qtot" + flow;
        case Column::CapOld:
            return "capold" + flow;
        case Column::CapNew:
            return "capnew" + flow;
        case Column::Velocity:
            return "vel" + speed;
        case Column::NewDimPct:
            return "newdim_pct";
        case Column::Population:
            return "popt";
        case Column::Status:
            return "status";
        case Column::CapFull:
            return "cap_full" + flow;
        case Column::VelFull:
            return "vel_full" + speed;
        case Column::QRatio:
            return "q_ratio";
        case Column::DepthRatio:
            return "depth_ratio";
        case Column::MinSlope:
            return "min_slope";
        case Column::Checks:
            return "checks";
        case Column::NewRise:
            return "new_rise" + size;
        case Column::NewSpan:
            return "new_span" + size;
        case Column::NewBottom:
            return "new_bot" + size;
        case Column::DesignVel:
            return "design_vel" + speed;
        case Column::NewCap:
            return "new_cap" + flow;
        case Column::RimUp:
            return "rim_up" + elev;
        case Column::RimDn:
            return "rim_dn" + elev;
        case Column::CoverUp:
            return "cover_up" + elev;
        case Column::CoverDn:
            return "cover_dn" + elev;
        case Column::HglUp:
            return "hgl_up" + elev;
        case Column::HglDn:
            return "hgl_dn" + elev;
        case Column::WaterUp:
            return "depth_up" + elev;
        case Column::WaterDn:
            return "depth_dn" + elev;
        case Column::SurchargeUp:
            return "surcharge_up" + elev;
        case Column::FreeboardUp:
            return "freeboard_up" + elev;
        case Column::UpId:
            return "up_id";
        case Column::DnId:
            return "dn_id";
        case Column::Id:
            return "id";
    }
    return std::string();
}

// The value of column C for conduit K.
Field fieldOf(const State& s, int k, Column c, ConduitStatus status, const Design& d, const NameMap* names) {
    const bool enlarged = status == ConduitStatus::Redesigned || status == ConduitStatus::Over500;
    // The new dimensions depend on the design's own flag, not on the status. Without a redesign
    // they are blank rather than 0, so a 0 that does appear is a figure of the new section.
    const auto newDim = [&](int v) { return d.redesigned ? wholeField(v) : Field(); };
    // A manhole or conduit that the names file doesn't list gets an empty text field instead of an
    // error, so the record keeps one field per column.
    const auto idOf = [](const std::unordered_map<std::string, std::string>& ids, const std::string& name) {
        const auto it = ids.find(name);
        return text(it == ids.end() ? std::string() : it->second);
    };
    switch (c) {
        case Column::UpNode:
            return text(typedName(s.UPNODE[k]));
        case Column::DnNode:
            return text(typedName(s.DNNODE[k]));
        case Column::Subsystem:
            return wholeField(s.ISUB[k]);
        case Column::Shape: {
            // The shape number is an index into a table used from 1 to NSHAPE. A number outside
            // that range gives an empty word instead of a read beyond the names.
            const int shape = s.ISHAPE[k];
            return text(shape >= 1 && shape <= NSHAPE ? trimRight(s.SHAPNM[shape]) : "");
        }
        case Column::Rise:
            return wholeField(s.RISE[k]);
        case Column::Span:
            return wholeField(s.SPAN[k]);
        case Column::Bottom:
            return wholeField(s.BOT[k]);
        case Column::Length:
            return wholeField(s.LENGTH[k]);
        case Column::Slope:
            return real(4, s.SLOPE[k]);
        case Column::Manning:
            return real(4, s.XMANN[k]);
        case Column::Flow:
            return real(2, s.QTOT[k]);
        case Column::CapOld:
            return real(2, s.CAPOLD[k]);
        case Column::CapNew:
            return real(2, s.CAPNEW[k]);
        case Column::Velocity:
            return real(2, s.VEL[k]);
        case Column::NewDimPct:
            // Conduits that were not enlarged show 0 here, whatever NEWDIM holds for them, while
            // their new_rise, new_span and new_bot columns can be blank.
            return wholeField(enlarged ? s.NEWDIM[k] : 0);
        case Column::Population:
            return real(0, s.POPT[k]);
        case Column::Status:
            return text(statusWord(status));
        case Column::CapFull:
            return figure(2, d.capFull);
        case Column::VelFull:
            return figure(2, d.velFull);
        case Column::QRatio:
            return figure(3, d.qRatio);
        case Column::DepthRatio:
            return figure(3, d.depthRatio);
        case Column::MinSlope:
            return d.judged && d.minSlope > 0.0 ? real(5, d.minSlope) : Field();
        case Column::Checks: {
            std::string codes;
            for (const std::string& code : d.checks) codes += (codes.empty() ? "" : ";") + code;
            return text(codes);
        }
        case Column::NewRise:
            return newDim(d.newRise);
        case Column::NewSpan:
            return newDim(d.newSpan);
        case Column::NewBottom:
            return newDim(d.newBot);
        case Column::DesignVel:
            return figure(2, d.velDesign);
        case Column::NewCap:
            return figure(2, d.capNew);
        case Column::RimUp:
            return figure(2, d.rimUp);
        case Column::RimDn:
            return figure(2, d.rimDn);
        case Column::CoverUp:
            return figure(2, d.coverUp);
        case Column::CoverDn:
            return figure(2, d.coverDn);
        case Column::HglUp:
            return figure(2, d.hglUp);
        case Column::HglDn:
            return figure(2, d.hglDn);
        case Column::WaterUp:
            return figure(2, d.waterUp);
        case Column::WaterDn:
            return figure(2, d.waterDn);
        case Column::SurchargeUp:
            return figure(2, d.surchargeUp);
        case Column::FreeboardUp:
            return figure(2, d.freeboardUp);
        case Column::UpId:
            // NAMES is used here without a null test. That holds because resultsTable adds the
            // three ID columns only when it was given a names file, and any other caller must keep
            // to the same rule.
            return idOf(names->manholeId, typedName(s.UPNODE[k]));
        case Column::DnId:
            return idOf(names->manholeId, typedName(s.DNNODE[k]));
        case Column::Id:
            // A conduit's ID is looked up by the name of its upstream manhole, since that end
            // identifies the conduit leaving it.
            return idOf(names->pipeId, typedName(s.UPNODE[k]));
    }
    return Field();
}

}  // namespace

Field textField(std::string text) {
    Field f;
    f.kind = Field::Kind::Text;
    f.text = std::move(text);
    return f;
}

Field wholeField(long v) {
    Field f;
    f.kind = Field::Kind::Whole;
    f.whole = v;
    return f;
}

Field figureField(int decimals, const std::optional<double>& v) {
    Field f;
    // Without a value the field stays of kind None, which appendTo writes as nothing.
    if (!v) return f;
    // The kind must be set together with the matching union member: appendTo chooses the member to
    // read by the kind alone, and reading the other one would be undefined.
    f.kind = Field::Kind::Real;
    f.real = *v;
    f.decimals = decimals;
    return f;
}

std::string statusWord(ConduitStatus status) {
    switch (status) {
        case ConduitStatus::Ok:
            return "ok";
        case ConduitStatus::Redesigned:
            return "redesigned";
        case ConduitStatus::Over500:
            return "over-500";
        case ConduitStatus::ForceMain:
            return "force-main";
        case ConduitStatus::NoCapacity:
            return "no-capacity";
    }
    return std::string();
}

ConduitStatus conduitStatus(const State& s, int K) {
    // This test comes first, so a pumped conduit whose capacities differ is reported as Redesigned
    // or Over500, not as ForceMain. The comparison is exact: a capacity of 3.2 with a new one of
    // 5.1 is Redesigned, 3.2 with 0 is Over500, and equal values go on to the tests below.
    if (s.CAPOLD[K] != s.CAPNEW[K])
        return s.CAPNEW[K] > 0.0f ? ConduitStatus::Redesigned : ConduitStatus::Over500;
    if (s.IPUMP[K] > 0) return ConduitStatus::ForceMain;
    // Conduits with zero or negative capacity must leave here. flowClass divides the design flow
    // by CAPOLD for the status Ok and relies on it being above 0.
    if (s.CAPOLD[K] <= 0.0f) return ConduitStatus::NoCapacity;
    return ConduitStatus::Ok;
}

std::string Field::shown() const {
    std::string value;
    appendTo(value);
    return value;
}

void Field::appendTo(std::string& out) const {
    switch (kind) {
        case Kind::None:
            return;
        case Kind::Text:
            out += text;
            return;
        case Kind::Whole: {
            char digits[24];  // a sign and the 19 digits of the widest long
            // The exact width leaves no padding, so the number comes out without blanks. The
            // widest case is 20 columns, which fits the buffer.
            const int w = columnsOf(whole);
            out.append(digits, static_cast<std::size_t>(putI(digits, w, whole) - digits));
            return;
        }
        case Kind::Real:
            appendCsvNumber(out, decimals, real);
            return;
    }
}

std::size_t ResultsTable::at(Column c) const {
    std::size_t i = 0;
    while (i < columns.size() && columns[i] != c) ++i;
    return i;
}

ResultsTable resultsTable(State& s, const std::vector<Design>& designs, const NameMap* names,
                          const Spread& spread) {
    // A pending reorder is carried out before IORDER is read, which is why the state is not const.
    // It has to be finished before any block of records starts, because the blocks read these
    // tables side by side.
    if (s.IREORD != 0) ORDNET(s);
    ResultsTable t;
    // The loop steps through the enum's numeric values, so the order of the enumerators is the
    // order of the columns. A column placed between these two ends appears in every table, and one
    // placed after FreeboardUp has to be added by hand as the ID columns are.
    for (Column c = Column::UpNode; c <= Column::FreeboardUp;
         c = static_cast<Column>(static_cast<int>(c) + 1))
        t.columns.push_back(c);
    if (names) t.columns.insert(t.columns.end(), {Column::UpId, Column::DnId});
    if (names && !names->pipeId.empty()) t.columns.push_back(Column::Id);
    // Headers, columns and the fields of each record share one index, which is what lets at()
    // serve for all of them.
    for (Column c : t.columns) t.headers.push_back(header(s, c));
    std::vector<int> slots;  // the conduits in analysis order
    // A negative count would turn into an enormous size in the conversion, so it is taken as 0.
    slots.reserve(static_cast<std::size_t>(s.NORDER > 0 ? s.NORDER : 0));
    for (int m = 1; m <= s.NORDER; ++m) {
        // IORDER is used from index 1. A 0 ends the list early, and negative entries stand for the
        // outfalls' root entries.
        const int k = s.IORDER[m];
        if (k == 0) break;
        if (k > 0) slots.push_back(k);  // not a root entry
    }
    // Each record reads the tables and is written to its own row alone, so
    // the records may be made in any order, side by side.
    static const Design none;  // for a slot the designs do not reach
    // The rows get their final number before any record is made. Appending instead could move the
    // vector while another block is writing to it.
    t.rows.resize(slots.size());
    const State& tables = s;
    const auto one = [&](std::size_t i) {
        const int k = slots[i];
        ConduitRecord& r = t.rows[i];
        r.slot = k;
        r.status = conduitStatus(tables, k);
        r.name = conduitName(tables, k, names, " to ");
        const Design& d = static_cast<std::size_t>(k) < designs.size() ? designs[k] : none;
        r.fields.reserve(t.columns.size());
        for (Column c : t.columns) r.fields.push_back(fieldOf(tables, k, c, r.status, d, names));
    };
    constexpr std::size_t BLOCK = 256;  // records a task makes
    // The division rounds up: 600 conduits give 3 blocks, covering records 0 to 255, 256 to 511
    // and 512 to 599. No conduits give no blocks and an empty table.
    const std::size_t blocks = (slots.size() + BLOCK - 1) / BLOCK;
    const auto block = [&](std::size_t b) {
        for (std::size_t i = b * BLOCK; i < std::min(slots.size(), (b + 1) * BLOCK); ++i) one(i);
    };
    if (spread && blocks > 1) {
        // The call must not return before every block is done, since the blocks write into this
        // function's local variables and the table is returned right after.
        spread(blocks, block);
    } else {
        for (std::size_t b = 0; b < blocks; ++b) block(b);
    }
    return t;
}

std::vector<std::string> checkSummary(const ResultsTable& table, const std::vector<Design>& designs) {
    const std::vector<std::string>& codes = checkCodes();
    std::vector<long> count(codes.size(), 0);
    long conduits = 0, failing = 0;
    for (const Design& d : designs) {
        // Conduits that were not judged count neither as failing nor towards the total.
        if (!d.judged) continue;
        ++conduits;
        if (!d.checks.empty()) ++failing;
        for (const std::string& code : d.checks)
            for (std::size_t i = 0; i < codes.size(); ++i)
                if (codes[i] == code) ++count[i];
    }
    std::vector<std::string> lines;
    lines.push_back(" design checks: " + whole(failing) + " of " + whole(conduits) + " conduits fail");
    // The code is filled up to 16 columns and the count takes 8, so the counts line up under each
    // other. Checks that no conduit fails are left out.
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (count[i] > 0)
            lines.push_back("   " + codes[i] + X(16 - static_cast<int>(codes[i].size())) + I(8, count[i]));
    const long shown = failing < 50 ? failing : 50;
    long listed = 0;
    // The designs are ordered by slot, so the walk goes over the table's rows to list the failures
    // in analysis order.
    for (const ConduitRecord& r : table.rows) {
        if (listed >= shown) break;
        const int k = r.slot;
        if (static_cast<std::size_t>(k) >= designs.size() || designs[k].checks.empty()) continue;
        std::string codesText;
        for (const std::string& code : designs[k].checks) codesText += (codesText.empty() ? "" : ", ") + code;
        lines.push_back("   " + r.name + ": " + codesText);
        ++listed;
    }
    // With 73 failing conduits that all have rows, 50 are listed and this line says 23 more.
    // Subtracting the number really listed also accounts for failing designs that have no row in
    // the table.
    if (failing > listed) lines.push_back("   and " + whole(failing - listed) + " more");
    return lines;
}

}  // namespace gravo
