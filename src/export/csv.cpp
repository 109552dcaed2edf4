// The CSV table of the analysis results: a header row whose column names
// carry the data set's units, then a row per conduit in analysis order.
#include "export/csv.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/csv.h"
#include "platform/format.h"

namespace gravo {

namespace {

// The text without the blanks around it.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One record of the table: its fields as the codec writes them, then the CR
// of the CR LF that ends it (the line end adds the LF).
bool writeRecord(OutFile& out, const std::vector<std::string>& fields) {
    return out.writeLine(csvRecord(fields) + '\r');
}

}  // namespace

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

bool readDecimal(const std::string& text, double& v) {
    std::size_t i = 0, digits = 0;
    const auto run = [&] {
        std::size_t n = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++n;
        return n;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    digits += run();
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += run();
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (run() == 0) return false;
    }
    if (i != text.size()) return false;
    v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v);
}

bool writeCsv(OutFile& out, const ResultsTable& table) {
    if (!writeRecord(out, table.headers)) return false;
    std::vector<std::string> fields;
    for (const ConduitRecord& r : table.rows) {
        fields.clear();
        for (const Field& f : r.fields) fields.push_back(f.shown());
        if (!writeRecord(out, fields)) return false;
    }
    return true;
}

bool writeCsv(State& s, OutFile& out) {
    return writeCsv(s, out, judge(s, defaultCriteria(s)));
}

bool writeCsv(State& s, OutFile& out, const std::vector<Design>& designs, const NameMap* names) {
    return writeCsv(out, resultsTable(s, designs, names));
}

}  // namespace gravo
