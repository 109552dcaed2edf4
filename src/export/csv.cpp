// The CSV table of the analysis results: a header row whose column names
// carry the data set's units, then a row per conduit in analysis order.
#include "export/csv.h"

#include <algorithm>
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

namespace {

// A stretch of the table's text: records each ended by CR LF, or one record
// that holds a line end inside a quoted field, which is handed over alone
// (ended by CR only), so that the file is still given each record as one
// line.
struct Piece {
    std::string text;
    bool alone = false;
};

// The records of FIELDS (the header's names, or a record's fields, each
// written by WRITE, which says whether it quoted the field) added to
// PIECES.
template <typename Write>
void addRecord(std::vector<Piece>& pieces, std::size_t columns, std::size_t count, const Write& write) {
    if (pieces.empty() || pieces.back().alone) pieces.emplace_back();
    std::string& text = pieces.back().text;
    const std::size_t from = text.size();
    bool quoted = false;  // whether the record has a quoted field
    for (std::size_t f = 0; f < count; ++f) {
        if (f > 0) text += ',';
        quoted |= write(text, f);
    }
    // A record of one empty field is written as "", not an empty line.
    if (columns == 1 && text.size() == from) text += "\"\"";
    text += '\r';
    if (!quoted || text.find('\n', from) == std::string::npos) {
        text += '\n';
        return;
    }
    Piece line;
    line.text = text.substr(from);
    line.alone = true;
    text.resize(from);
    pieces.push_back(std::move(line));
}

// The records of TABLE's rows [FROM, TO) added to PIECES.
void addRows(std::vector<Piece>& pieces, const ResultsTable& table, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        const std::vector<Field>& fields = table.rows[i].fields;
        addRecord(pieces, table.headers.size(), fields.size(), [&fields](std::string& text, std::size_t f) {
            const Field& field = fields[f];
            if (field.kind == Field::Kind::Text) return appendField(text, field.text);
            field.appendTo(text);
            return false;
        });
    }
}

}  // namespace

bool writeCsv(OutFile& out, const ResultsTable& table, const Spread& spread) {
    // Every record goes into one buffer, handed over whole at the end, but
    // for a record that must go alone. The rows may be written in blocks
    // side by side, a wave of blocks at a time, each into pieces of its own;
    // the pieces are then handed over in the table's order, exactly as one
    // pass over the rows hands them, so the file is the same.
    constexpr std::size_t BLOCK = 256;  // rows a task writes
    constexpr std::size_t WAVE = 64;    // blocks written side by side before they are handed over
    const std::size_t rows = table.rows.size(), blocks = (rows + BLOCK - 1) / BLOCK;
    std::string text;
    text.reserve(64 + 320 * (rows + 1));
    // PIECES after what came before them: a stretch of records into the
    // buffer, a record that goes alone after the buffer so far.
    const auto hand = [&](std::vector<Piece>& pieces) {
        for (Piece& p : pieces) {
            if (!p.alone) {
                if (text.empty() && p.text.capacity() > text.capacity())
                    text = std::move(p.text);
                else
                    text += p.text;
                continue;
            }
            const bool before = text.empty() || out.writeLines(std::move(text));
            text.clear();
            if (!before || !out.writeLine(p.text)) return false;
        }
        return true;
    };
    // One pass writes into the buffer itself.
    std::vector<Piece> pieces(1);
    pieces[0].text.swap(text);
    addRecord(pieces, table.headers.size(), table.headers.size(),
              [&table](std::string& line, std::size_t f) { return appendField(line, table.headers[f]); });
    if (!hand(pieces)) return false;
    if (!spread || blocks <= 1) {
        for (std::size_t b = 0; b < blocks; ++b) {
            pieces.assign(1, Piece{});
            pieces[0].text.swap(text);
            addRows(pieces, table, b * BLOCK, std::min(rows, (b + 1) * BLOCK));
            if (!hand(pieces)) return false;
        }
        return text.empty() || out.writeLines(std::move(text));
    }
    std::vector<std::vector<Piece>> wave(WAVE);
    for (std::size_t first = 0; first < blocks; first += WAVE) {
        const std::size_t n = std::min(WAVE, blocks - first);
        spread(n, [&](std::size_t i) {
            const std::size_t b = first + i;
            wave[i].assign(1, Piece{});
            wave[i][0].text.reserve(320 * BLOCK);
            addRows(wave[i], table, b * BLOCK, std::min(rows, (b + 1) * BLOCK));
        });
        for (std::size_t i = 0; i < n; ++i)
            if (!hand(wave[i])) return false;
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
