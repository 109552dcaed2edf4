// The option parser of the companions and the help written from its table.
#include "platform/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gravo {
namespace {

// All three tests share these rows: long name, short alias or 0, argument name (empty for a flag)
// and help text. Rewording or reordering a row also changes the text the help test expects.
const std::vector<Option> TABLE = {
    {"--units", 0, "CODE", "the five unit digits"},
    {"--output", 'o', "FILE", "the file written"},
    {"--strict", 0, "", "refuse what is not used"},
};

TEST(Options, ReadsEveryFormOfAnOption) {
    struct Case {
        const char* label;
        // The arguments alone, without a program name in front: the first element is already an
        // option or an operand.
        std::vector<std::string> argv;
        // An empty string stands for an option not given as well as for one given an empty
        // argument, so "--units=" expects the same as no --units at all.
        std::string units, output;
        bool strict;
        std::vector<std::string> operands;
    };
    const std::vector<Case> cases = {
        {"a separate argument", {"--units", "22222", "p.csv"}, "22222", "", false, {"p.csv"}},
        {"an argument after =", {"--units=22222", "p.csv"}, "22222", "", false, {"p.csv"}},
        {"an empty argument after =", {"--units=", "p.csv"}, "", "", false, {"p.csv"}},
        {"an = inside a separate argument", {"--output", "a=b", "p"}, "", "a=b", false, {"p"}},
        {"the short alias", {"-o", "N.DAT", "p.csv"}, "", "N.DAT", false, {"p.csv"}},
        {"an argument that looks like an option", {"-o", "--strict", "p"}, "", "--strict", false, {"p"}},
        {"a flag, given twice", {"--strict", "p", "--strict"}, "", "", true, {"p"}},
        {"-- ends the options", {"--", "--strict", "-o"}, "", "", false, {"--strict", "-o"}},
        {"a lone - is an operand", {"-", "x"}, "", "", false, {"-", "x"}},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that no option from one case can count as given twice in the
        // next.
        ParsedOptions p;
        std::string why;
        // A failed parse ends the whole test here, since the values checked below would mean
        // nothing.
        ASSERT_TRUE(parseOptions(TABLE, c.argv, p, why)) << c.label << ": " << why;
        EXPECT_EQ(p.value("--units"), c.units) << c.label;
        // Looked up by the long name even when the alias was typed: "-o N.DAT" is found under
        // "--output".
        EXPECT_EQ(p.value("--output"), c.output) << c.label;
        EXPECT_EQ(p.has("--strict"), c.strict) << c.label;
        EXPECT_EQ(p.operands, c.operands) << c.label;
    }
}

TEST(Options, RefusesACommandLineItCannotRead) {
    const struct {
        std::vector<std::string> argv;
        // Compared in full. A missing value is reported under the name as typed, "-o", but a
        // repeat under the long name: "-o A --output=B" gives "--output given twice".
        std::string why;
    } cases[] = {
        {{"--colour", "red"}, "unknown option --colour"},
        {{"-x"}, "unknown option -x"},
        {{"--strict=yes"}, "--strict takes no value"},
        {{"--units"}, "--units needs a value"},
        {{"-o"}, "-o needs a value"},
        {{"-o", "A", "--output=B"}, "--output given twice"},
        {{"--units=1", "--units", "2"}, "--units given twice"},
        {{"--unit", "1"}, "unknown option --unit"},  // no abbreviations
    };
    for (const auto& c : cases) {
        ParsedOptions p;
        std::string why;
        EXPECT_FALSE(parseOptions(TABLE, c.argv, p, why)) << c.why;
        EXPECT_EQ(why, c.why);
    }
}

// An option without an alias leaves four blanks in its place, so "--units CODE" takes 16 columns
// and gets three blanks after it.
TEST(Options, TheHelpIsWrittenFromTheTable) {
    // The heads in one column, as wide as the widest ("-o, --output FILE",
    // 17 characters), two blanks after it.
    EXPECT_EQ(optionsHelp("usage: prog [OPTIONS] FILE", TABLE),
              "usage: prog [OPTIONS] FILE\n"
              "Options:\n"
              "      --units CODE   the five unit digits\n"
              "  -o, --output FILE  the file written\n"
              "      --strict       refuse what is not used\n");
}

}  // namespace
}  // namespace gravo
