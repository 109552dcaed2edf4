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

// FIELD added to the end of OUT as the codec writes it (csvField): as it
// stands unless it holds the separator, a quote or a line end, or begins or
// ends with a blank or a tab. Most fields are plain, so they are copied once.
// Whether it was quoted.
bool appendField(std::string& out, const std::string& field) {
    bool quote = !field.empty() && (field.front() == ' ' || field.front() == '\t' || field.back() == ' ' ||
                                    field.back() == '\t');
    for (std::size_t i = 0; i < field.size() && !quote; ++i) {
        const char c = field[i];
        quote = c == ',' || c == '"' || c == '\r' || c == '\n';
    }
    if (quote)
        out += csvField(field);
    else
        out += field;
    return quote;
}

}  // namespace

std::string csvNumber(int D, double value) {
    std::string text;
    appendCsvNumber(text, D, value);
    return text;
}

void appendCsvNumber(std::string& out, int D, double value) {
    if (!std::isfinite(value)) return;
    // The report's own rounding, in a field wide enough for any float.
    // Sixteen columns hold nearly every figure; the widest float takes 45.
    constexpr int NARROW = 16, WIDE = 48;
    char field[WIDE];
    char* end = putF(field, NARROW, D, value);
    if (field[0] == '*') end = putF(field, WIDE, D, value);
    const char* first = field;
    while (first < end && *first == ' ') ++first;
    while (end > first && end[-1] == ' ') --end;
    if (first == end || *first == '*') return;
    if (*first == '-') {
        out += '-';
        ++first;
    }
    if (*first == '.') out += '0';  // a zero before the point
    if (end[-1] == '.') --end;      // no decimals: a whole number
    out.append(first, static_cast<std::size_t>(end - first));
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
    // Every record goes into one buffer, handed over whole at the end. A
    // record with a line end inside a quoted field is handed over alone, so
    // that the file is still given each record as one line.
    std::string text;
    text.reserve(64 + 320 * (table.rows.size() + 1));
    bool quoted = false;  // whether the record so far has a quoted field
    const auto endRecord = [&](std::size_t from) {
        // A record of one empty field is written as "", not an empty line.
        if (table.headers.size() == 1 && text.size() == from) text += "\"\"";
        text += '\r';
        const bool alone = quoted && text.find('\n', from) != std::string::npos;
        quoted = false;
        if (!alone) {
            text += '\n';
            return true;
        }
        std::string line = text.substr(from);
        text.resize(from);
        const bool before = text.empty() || out.writeLines(std::move(text));
        text.clear();
        return before && out.writeLine(line);
    };
    std::size_t from = 0;
    for (std::size_t f = 0; f < table.headers.size(); ++f) {
        if (f > 0) text += ',';
        quoted |= appendField(text, table.headers[f]);
    }
    if (!endRecord(from)) return false;
    for (const ConduitRecord& r : table.rows) {
        from = text.size();
        for (std::size_t f = 0; f < r.fields.size(); ++f) {
            if (f > 0) text += ',';
            const Field& field = r.fields[f];
            if (field.kind == Field::Kind::Text)
                quoted |= appendField(text, field.text);
            else
                field.appendTo(text);
        }
        if (!endRecord(from)) return false;
    }
    return text.empty() || out.writeLines(std::move(text));
}

bool writeCsv(State& s, OutFile& out) {
    return writeCsv(s, out, judge(s, defaultCriteria(s)));
}

bool writeCsv(State& s, OutFile& out, const std::vector<Design>& designs, const NameMap* names) {
    return writeCsv(out, resultsTable(s, designs, names));
}

}  // namespace gravo
