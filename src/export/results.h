// The results of one analysis as one record of figures per conduit, made
// once after the checks: the CSV table, the GeoJSON layer's properties, the
// review page's full table and the checks' summary are all written from it,
// each in its own notation, and none from another's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/state.h"
#include "export/checks.h"
#include "export/names.h"

namespace gravo {

// What the last analysis found for a conduit, read off the tables as the
// BATCH report reads them (conduitStatus).
enum class ConduitStatus { Ok, Redesigned, Over500, ForceMain, NoCapacity };

// Every status, in the order the page counts them.
constexpr ConduitStatus ALL_STATUSES[] = {ConduitStatus::Ok, ConduitStatus::Redesigned,
                                          ConduitStatus::Over500, ConduitStatus::ForceMain,
                                          ConduitStatus::NoCapacity};

// The word of a status in the outputs: "ok", "redesigned", "over-500",
// "force-main", "no-capacity".
std::string statusWord(ConduitStatus status);

// What the last analysis found for conduit K: Redesigned when the two
// capacities differ and the new one is above 0, Over500 when they differ and
// no enlargement up to 500 % would do, ForceMain for a pumped conduit whose
// capacities are equal, NoCapacity for a gravity conduit without capacity (a
// slope that is not positive, or a zero size), and Ok otherwise.
ConduitStatus conduitStatus(const State& s, int K);

// The columns of the results, in the order of the CSV table.
enum class Column {
    UpNode,
    DnNode,
    Subsystem,
    Shape,
    Rise,
    Span,
    Bottom,
    Length,
    Slope,
    Manning,
    Flow,
    CapOld,
    CapNew,
    Velocity,
    NewDimPct,
    Population,
    Status,
    CapFull,
    VelFull,
    QRatio,
    DepthRatio,
    MinSlope,
    Checks,
    NewRise,
    NewSpan,
    NewBottom,
    DesignVel,
    NewCap,
    RimUp,  // the ground and the water, in the elevation unit
    RimDn,
    CoverUp,
    CoverDn,
    HglUp,
    HglDn,
    WaterUp,
    WaterDn,
    SurchargeUp,
    FreeboardUp,
    UpId,  // with a names file
    DnId,  // with a names file
    Id,    // with a names file that gives any conduit an ID
};

// One value of a record: a name or a word, a whole number, a real figure
// with the decimals it is given to, or none. A network of a million conduits
// holds some forty million of them, so a field is kept small: the whole
// number and the real share their room, since a field is one kind or the
// other and is read by its kind.
struct Field {
    enum class Kind : uint8_t { None, Text, Whole, Real };
    std::string text;  // Text
    union {
        long whole = 0;  // Whole
        double real;     // Real
    };
    Kind kind = Kind::None;
    int decimals = 0;  // Real: decimals shown
    // The value as every output shows it: the report's rounding, no blanks;
    // empty for none (and for a real that is not finite).
    std::string shown() const;
    // The same added to the end of OUT, without a string of its own.
    void appendTo(std::string& out) const;
};

// The fields of each kind: a name or a word, a whole number, and a figure
// to DECIMALS decimals (none where V has no value).
Field textField(std::string text);
Field wholeField(long v);
Field figureField(int decimals, const std::optional<double>& v);

// The record of one conduit.
struct ConduitRecord {
    int slot = 0;  // the conduit's slot
    ConduitStatus status = ConduitStatus::Ok;
    std::string name;           // the conduit as named to the user, "UP to DN" or its ID (conduitName)
    std::vector<Field> fields;  // one per column of the table
};

// The records of every conduit in analysis order, and their columns.
struct ResultsTable {
    std::vector<Column> columns;
    std::vector<std::string> headers;  // each column's name with the data set's units ("qtot_cfs")
    std::vector<ConduitRecord> rows;
    // The index of column C in the records; columns.size() when absent.
    std::size_t at(Column c) const;
};

// The records of the last analysis with the design figures of DESIGNS
// (judge's, by slot). With NAMES (gravo-import's names file), the IDs of the
// two manholes follow as up_id and dn_id, and the conduit's own as id when
// the file gives any, and each conduit is named by them.
// SPREAD may make blocks of records side by side: the table is the same.
ResultsTable resultsTable(State& s, const std::vector<Design>& designs, const NameMap* names = nullptr,
                          const Spread& spread = {});

// The summary of the checks for the console, problems first: how many
// conduits fail, a count per check that any conduit fails, and the failing
// conduits in analysis order by their records' names, at most 50 of them and
// then how many more.
std::vector<std::string> checkSummary(const ResultsTable& table, const std::vector<Design>& designs);

}  // namespace gravo
