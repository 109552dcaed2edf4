// The one CSV codec of GRAVO's programs (RFC 4180 both ways): gravo-import
// reads its pipe tables and writes its names files with it, and every other
// table of fields a program reads or writes goes through it too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gravo {

// One record of a CSV text: its fields, and the line it starts on (the first
// line of the text is 1), so that a message can name it.
struct CsvRecord {
    std::size_t line = 0;
    std::vector<std::string> fields;
};

// What is wrong with a CSV text: the line, the field (from 1; 0 when the
// problem is the record's, not one field's) and the reason.
struct CsvProblem {
    std::size_t line = 0;
    std::size_t field = 0;
    std::string reason;
};

// How to read a text. A separator of 0 is sniffed from the first record: a
// semicolon when it holds more semicolons than commas outside quotes, else a
// comma (a spreadsheet of a decimal-comma locale writes semicolons).
struct CsvOptions {
    char separator = 0;
};

// A CSV text as read: its records and the separator they were read with.
struct CsvText {
    char separator = ',';
    std::vector<CsvRecord> records;
};

// Reads the whole of TEXT, with no limit on a line or a field: fields in
// double quotes may hold the separator, line ends (LF, CR or CRLF, all kept
// as they stand) and doubled quotes; a line that holds nothing is no record.
// A leading UTF-8 byte-order mark is passed over. Every field must be valid
// UTF-8: one that is not is a problem naming its line and field, since text
// of another encoding (a Latin-1 export) would pass on as bytes no reader of
// the outputs takes. False with the problems when TEXT is not such a table;
// the records read are kept either way.
bool parseCsv(const std::string& text, CsvText& out, std::vector<CsvProblem>& problems,
              const CsvOptions& options = {});

// FIELD as a CSV field: in double quotes, its quotes doubled, exactly when
// it holds the separator, a quote, a CR or an LF, or begins or ends with a
// blank or a tab (which a reader may trim); as it is otherwise.
std::string csvField(const std::string& field, char separator = ',');

// FIELDS as one CSV record, without a line end. A record of one empty field
// is written as "" so that it is not an empty line, which is no record.
std::string csvRecord(const std::vector<std::string>& fields, char separator = ',');

// Whether TEXT is valid UTF-8 (no overlong forms, no surrogates, nothing
// beyond U+10FFFF).
bool validUtf8(const std::string& text);

}  // namespace gravo
