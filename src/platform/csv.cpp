// The CSV codec: reading a whole CSV text into records, and writing fields
// and records quoted exactly where a reader needs the quotes.
#include "platform/csv.h"

namespace gravo {

namespace {

// The separator of the first record: the one of comma and semicolon that
// it holds more often outside quotes.
char sniffSeparator(const std::string& text, std::size_t from) {
    std::size_t commas = 0, semicolons = 0;
    bool quoted = false;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        // A doubled quote flips the state twice and so leaves it as it was, which lets this scan
        // do without the parser's lookahead.
        if (c == '"') quoted = !quoted;
        // Line ends inside quotes are skipped here too, so a first record that spans several lines
        // is counted to its real end.
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        if (c == ',') ++commas;
        if (c == ';') ++semicolons;
    }
    // A tie goes to the comma, and so does a first record with neither character, such as a table
    // of one column.
    return semicolons > commas ? ';' : ',';
}

}  // namespace

// The lead byte gives the number of continuation bytes and the least code point that length may
// carry; each further byte then adds six bits. For C3 A9, 0xC3 leaves 3, and 3 shifted by six with
// 0x29 added gives 0xE9.
bool validUtf8(const std::string& text) {
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t more = 0;
        unsigned long cp = 0, least = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            cp = b & 0x1Fu;
            least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            cp = b & 0x0Fu;
            least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            cp = b & 0x07u;
            least = 0x10000;
        } else {
            return false;
        }
        // The bytes left include the lead byte, so a sequence needs more + 1 of them; one cut off
        // by the end of the text fails before anything past it is read.
        if (n - i <= more) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0u) != 0x80u) return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // The lead byte alone does not settle these: E0 80 80 decodes to 0, below 0x800, ED A0 80
        // to the surrogate 0xD800, and F4 90 80 80 to 0x110000.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

bool parseCsv(const std::string& text, CsvText& out, std::vector<CsvProblem>& problems,
              const CsvOptions& options) {
    // The caller's list may already hold problems, so success is judged by whether this call added
    // one.
    const std::size_t before = problems.size();
    std::size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const char sep = options.separator ? options.separator : sniffSeparator(text, i);
    out.separator = sep;
    out.records.clear();
    std::size_t line = 1;
    CsvRecord record;
    record.line = line;
    std::string field;
    bool any = false;  // the record has a character or a separator
    const auto endField = [&] {
        if (!validUtf8(field))
            problems.push_back({record.line, record.fields.size() + 1, "the field is not UTF-8 text"});
        record.fields.push_back(std::move(field));
        // A moved-from string has no guaranteed content, and the test for an opening quote relies
        // on the field being empty.
        field.clear();
    };
    const auto endRecord = [&] {
        endField();
        // A line with nothing on it is no record.
        if (any) out.records.push_back(std::move(record));
        record = CsvRecord();
        any = false;
    };
    const auto lineEnd = [&](std::size_t at) { return text[at] == '\n' || text[at] == '\r'; };
    while (i < text.size()) {
        const char c = text[i];
        // A quote opens a quoted field only at the field's start; in 5"x it is an ordinary
        // character and is kept.
        if (c == '"' && field.empty()) {
            // A quoted field: up to the quote that is not doubled. Its line
            // ends count as lines of the text: CRLF, CR and LF one each.
            const std::size_t opened = line;
            any = true;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char q = text[i];
                if (q == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                // The CR of a CRLF is not counted because its LF will be, while both characters go
                // into the field.
                if (q == '\n' || (q == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
                field += q;
                ++i;
            }
            if (!closed) {
                problems.push_back({opened, record.fields.size() + 1, "a quoted field is not closed"});
                // The text is used up by now; the partial field still goes into the last record
                // below.
                break;
            }
            if (i < text.size() && text[i] != sep && !lineEnd(i)) {
                problems.push_back(
                    {line, record.fields.size() + 1, "text after the closing quote of a field"});
                while (i < text.size() && text[i] != sep && !lineEnd(i)) ++i;
            }
            // The field is not ended here: the separator, line end or end of text that comes next
            // does it, so it is stored once.
            continue;
        }
        if (c == sep) {
            // A line holding only a separator is thus a record of two empty fields, not a blank
            // line.
            any = true;
            endField();
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            endRecord();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++i;
            ++line;
            record.line = line;
            continue;
        }
        any = true;
        field += c;
        ++i;
    }
    // This stores a last line that has no line end; after a final line end nothing is pending, and
    // no extra record appears.
    if (any || !field.empty()) endRecord();
    return problems.size() == before;
}

std::string csvField(const std::string& field, char separator) {
    const bool edge = !field.empty() && (field.front() == ' ' || field.front() == '\t' ||
                                         field.back() == ' ' || field.back() == '\t');
    bool quote = edge;
    for (char c : field)
        if (c == separator || c == '"' || c == '\r' || c == '\n') quote = true;
    if (!quote) return field;
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string csvRecord(const std::vector<std::string>& fields, char separator) {
    // The quotes set the reader's any flag, so parseCsv gives back one empty field where a bare
    // line would be dropped.
    if (fields.size() == 1 && fields[0].empty()) return "\"\"";
    std::string out;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f > 0) out += separator;
        out += csvField(fields[f], separator);
    }
    return out;
}

}  // namespace gravo
