// The option parser of the companion programs and the help written from
// its table.
#include "platform/options.h"

#include <algorithm>

#include "platform/format.h"

namespace gravo {

// A flag that was given yields its stored empty string, not FALLBACK; has() tells the two cases
// apart.
std::string ParsedOptions::value(const std::string& name, const std::string& fallback) const {
    const auto it = given.find(name);
    return it == given.end() ? fallback : it->second;
}

// OUT is added to, not cleared, and on failure it keeps what was read before the bad argument.
bool parseOptions(const std::vector<Option>& table, const std::vector<std::string>& argv, ParsedOptions& out,
                  std::string& why) {
    bool options = true;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (!options || a.size() < 2 || a[0] != '-') {
            out.operands.push_back(a);
            continue;
        }
        if (a == "--") {
            options = false;
            continue;
        }
        std::string name = a, value;
        bool inlineValue = false;
        const auto eq = a.find('=');
        // Only long names split, at the first '=': "--name=a=b" gives the value "a=b", while
        // "-o=x" is looked up whole and matches no alias.
        if (a.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        const auto option = std::find_if(table.begin(), table.end(), [&](const Option& o) {
            return o.name == name || (o.alias != 0 && name == std::string("-") + o.alias);
        });
        if (option == table.end()) {
            why = "unknown option " + name;
            return false;
        }
        if (option->argument.empty()) {
            if (inlineValue) {
                why = name + " takes no value";
                return false;
            }
            // Stored under the long name even when the alias was typed, so callers ask for one
            // name only. A repeated flag just stores the same entry again.
            out.given[option->name] = "";
            continue;
        }
        // An alias and its long name share one entry, so giving both counts as twice.
        if (out.has(option->name)) {
            why = name + " given twice";
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= argv.size()) {
                why = name + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, even "--" or another option, and
            // the step of the index keeps the loop from reading it again.
            value = argv[++i];
        }
        out.given[option->name] = value;
    }
    return true;
}

std::string optionsHelp(const std::string& usage, const std::vector<Option>& table) {
    std::vector<std::string> heads;
    std::size_t width = 0;
    for (const Option& o : table) {
        // Four blanks stand in for "-o, ", so the long names line up with or without an alias.
        std::string head = o.alias ? std::string("-") + o.alias + ", " + o.name : "    " + o.name;
        if (!o.argument.empty()) head += " " + o.argument;
        // The widest head sets the column: with a width of 12, a head of 8 characters gets 4 + 2
        // blanks before its help.
        width = std::max(width, head.size());
        heads.push_back(head);
    }
    std::string text = usage + "\nOptions:\n";
    // The heads in one column as wide as the widest, the help after it.
    for (std::size_t k = 0; k < table.size(); ++k)
        text += X(2) + heads[k] + X(static_cast<int>(width - heads[k].size()) + 2) + table[k].help + "\n";
    return text;
}

}  // namespace gravo
