// The CSV codec: awkward fields written and read back as themselves, the
// quoting exactly where a reader needs it, the reading of tables from other
// programs (a byte-order mark, semicolons, CRLF), and the problems of a text
// that is no table, each at its line and field.
#include "platform/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gravo {
namespace {

// The fields a names file or a pipe table must carry through unchanged.
struct Awkward {
    const char* label;
    std::string field;
    std::string written;  // as csvField writes it with a comma separator
};
const std::vector<Awkward> AWKWARD = {
    {"plain", "MH-1", "MH-1"},
    {"a comma", "MH,1", "\"MH,1\""},
    {"a quote", "MH\"1", "\"MH\"\"1\""},
    {"a semicolon, not the separator", "MH;1", "MH;1"},
    {"a CR", "MH\r1", "\"MH\r1\""},
    {"an LF", "MH\n1", "\"MH\n1\""},
    {"a CRLF", "MH\r\n1", "\"MH\r\n1\""},
    {"200 characters", std::string(200, 'A'), std::string(200, 'A')},
    {"letters beyond ASCII", "CAF\xC3\x89-\xC3\x98ST", "CAF\xC3\x89-\xC3\x98ST"},
    {"a leading blank", " MH1", "\" MH1\""},
    {"a trailing blank", "MH1 ", "\"MH1 \""},
    {"a trailing tab", "MH1\t", "\"MH1\t\""},
    {"empty", "", ""},
    {"a blank inside only", "MH 1", "MH 1"},
};

TEST(Csv, AwkwardFieldsAreQuotedExactlyWhereNeededAndReadBackAsThemselves) {
    for (const Awkward& a : AWKWARD) {
        EXPECT_EQ(csvField(a.field), a.written) << a.label;
        // Each field between two others, in a record of its own among three,
        // so that a field that swallows its separator or line end shows.
        for (const char* end : {"\n", "\r\n"}) {
            const std::string text = "before,field,after" + std::string(end) +
                                     csvRecord({"x", a.field, "y"}) + end + "last,,z" + end;
            CsvText read;
            std::vector<CsvProblem> problems;
            ASSERT_TRUE(parseCsv(text, read, problems)) << a.label;
            ASSERT_EQ(read.records.size(), 3u) << a.label;
            EXPECT_EQ(read.records[1].fields, (std::vector<std::string>{"x", a.field, "y"})) << a.label;
            // The line ends inside the field count as lines of the text.
            const std::size_t inside = a.field == "MH\r\n1" || a.field == "MH\r1" || a.field == "MH\n1";
            EXPECT_EQ(read.records[2].line, 3 + inside) << a.label;
        }
        // With a semicolon separator the semicolon is quoted and the comma not.
        const std::string semi = csvRecord({a.field, "y"}, ';');
        CsvText read;
        std::vector<CsvProblem> problems;
        ASSERT_TRUE(parseCsv("a;b\n" + semi + "\n", read, problems, {';'})) << a.label;
        ASSERT_EQ(read.records.size(), 2u) << a.label;
        EXPECT_EQ(read.records[1].fields[0], a.field) << a.label;
    }
    EXPECT_EQ(csvField("MH;1", ';'), "\"MH;1\"");
    EXPECT_EQ(csvField("MH,1", ';'), "MH,1");
}

TEST(Csv, ARecordOfOneEmptyFieldIsNoEmptyLine) {
    EXPECT_EQ(csvRecord({""}), "\"\"");
    EXPECT_EQ(csvRecord({"", ""}), ",");
    CsvText read;
    std::vector<CsvProblem> problems;
    ASSERT_TRUE(parseCsv("id\n" + csvRecord({""}) + "\n", read, problems));
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[1].fields, std::vector<std::string>{""});
}

TEST(Csv, ReadsTablesAsOtherProgramsWriteThem) {
    struct Case {
        const char* label;
        std::string text;
        char separator;
        std::vector<std::vector<std::string>> records;
        std::vector<std::size_t> lines;
    };
    const std::vector<Case> cases = {
        {"a byte-order mark is passed over",
         "\xEF\xBB\xBFid,n\nA,1\n",
         ',',
         {{"id", "n"}, {"A", "1"}},
         {1, 2}},
        {"semicolons outnumber commas in the header",
         "id;n;d\n\"A;B\";1,5;2\n",
         ';',
         {{"id", "n", "d"}, {"A;B", "1,5", "2"}},
         {1, 2}},
        {"a semicolon in a quoted header field does not count",
         "\"a;b;c\",d\nA,B\n",
         ',',
         {{"a;b;c", "d"}, {"A", "B"}},
         {1, 2}},
        {"empty lines are no records and keep their numbers",
         "id\n\nA\r\n\r\nB",
         ',',
         {{"id"}, {"A"}, {"B"}},
         {1, 3, 5}},
        {"a CR alone ends a line", "id\rA\rB\r", ',', {{"id"}, {"A"}, {"B"}}, {1, 2, 3}},
        {"empty fields, and a last line without its end",
         "a,b,c\n,,\nx,,y",
         ',',
         {{"a", "b", "c"}, {"", "", ""}, {"x", "", "y"}},
         {1, 2, 3}},
        {"blanks around unquoted fields are kept", "a, b \n", ',', {{"a", " b "}}, {1}},
        {"a line far beyond any card",
         std::string(100000, 'X') + ",Y\n",
         ',',
         {{std::string(100000, 'X'), "Y"}},
         {1}},
    };
    for (const Case& c : cases) {
        CsvText read;
        std::vector<CsvProblem> problems;
        ASSERT_TRUE(parseCsv(c.text, read, problems)) << c.label;
        EXPECT_EQ(read.separator, c.separator) << c.label;
        ASSERT_EQ(read.records.size(), c.records.size()) << c.label;
        for (std::size_t r = 0; r < c.records.size(); ++r) {
            EXPECT_EQ(read.records[r].fields, c.records[r]) << c.label << " record " << r;
            EXPECT_EQ(read.records[r].line, c.lines[r]) << c.label << " record " << r;
        }
    }
}

TEST(Csv, ATextThatIsNoTableNamesTheLineAndField) {
    struct Case {
        const char* label;
        std::string text;
        std::size_t line, field;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a quote not closed", "id,n\nA,\"open\n\n", 2, 2, "a quoted field is not closed"},
        {"text after a closing quote", "id,n\nA,\"x\"y\n", 2, 2, "text after the closing quote of a field"},
        {"a Latin-1 letter", "id,n\nA,CAF\xC9\n", 2, 2, "the field is not UTF-8 text"},
        {"a UTF-8 sequence cut short", "id\nMH\xC3\n", 2, 1, "the field is not UTF-8 text"},
        {"an overlong form of a slash", "id\n\xC0\xAF\n", 2, 1, "the field is not UTF-8 text"},
        {"a surrogate", "id\n\xED\xA0\x80\n", 2, 1, "the field is not UTF-8 text"},
        {"beyond U+10FFFF", "id\n\xF4\x90\x80\x80\n", 2, 1, "the field is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        CsvText read;
        std::vector<CsvProblem> problems;
        EXPECT_FALSE(parseCsv(c.text, read, problems)) << c.label;
        ASSERT_EQ(problems.size(), 1u) << c.label;
        EXPECT_EQ(problems[0].line, c.line) << c.label;
        EXPECT_EQ(problems[0].field, c.field) << c.label;
        EXPECT_EQ(problems[0].reason, c.reason) << c.label;
    }
    // The largest code point and a four-byte letter are text.
    EXPECT_TRUE(validUtf8("\xF4\x8F\xBF\xBF \xF0\x9F\x98\x80 \xE2\x82\xAC"));
}

}  // namespace
}  // namespace gravo
