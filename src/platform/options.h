// The command-line options of a companion program, from one table: the
// parser reads them and --help is written from the same entries, so that an
// option is added in one place. gravo-import reads its options with it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace gravo {

// One option: its long name ("--units"), a short alias ('o' for -o; 0 for
// none), the name of its argument in the help ("CODE"; empty for a flag that
// takes none) and one line of help.
struct Option {
    std::string name;
    char alias = 0;
    std::string argument;
    std::string help;
};

// The command line as read: each option given, by its long name, with its
// argument (empty for a flag), and the operands in their order.
struct ParsedOptions {
    std::map<std::string, std::string> given;
    std::vector<std::string> operands;
    bool has(const std::string& name) const { return given.count(name) > 0; }
    // The argument of NAME, or FALLBACK when it was not given.
    std::string value(const std::string& name, const std::string& fallback = "") const;
};

// Reads ARGV (without the program's name) against TABLE: "--name=VALUE" or
// "--name VALUE", "-a VALUE" for an alias, flags without a value, "--" ends
// the options, and a lone "-" is an operand. False with a one-line reason in
// WHY for an unknown option, a flag given a value, an argument missing, or
// an option with an argument given twice.
bool parseOptions(const std::vector<Option>& table, const std::vector<std::string>& argv, ParsedOptions& out,
                  std::string& why);

// The help of TABLE: USAGE, then one line per option, its names and
// argument in a column and its help after them.
std::string optionsHelp(const std::string& usage, const std::vector<Option>& table);

}  // namespace gravo
