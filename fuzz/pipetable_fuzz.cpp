// Arbitrary bytes as a pipe table (a GeoJSON layer, read through GDAL where
// the build has it, when they open with a brace, a CSV table otherwise)
// through every step of gravo-import. A table it refuses is a proper end; one
// it accepts must give a data file that GRAVO loads without a warning or a
// card disregarded, and a names file that reads back as CSV text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/finish.h"
#include "hydraulics/load.h"
#include "import/import.h"
#include "platform/csv.h"
#include "support/fakes.h"

namespace {

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gravo;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    const std::string table = first != std::string::npos && bytes[first] == '{' ? "T.geojson" : "T.csv";
    test::MemoryFiles files;
    files.files[table] = bytes;
    const auto read = [&files](const std::string& name, std::string& text, std::string& why) {
        const auto it = files.files.find(name);
        if (it == files.files.end()) {
            why = "no such file";
            return false;
        }
        text = it->second;
        return true;
    };
    std::ostringstream out, err;
    const int status = importMain({"-o", "NET.DAT", table}, read, files, out, err);
    if (status != 0) {
        if (files.files.size() != 1) finding("a refused table left a file written");
        return 0;
    }
    test::RecordingConsole console;
    auto state = std::make_unique<State>(console, files, Capacity{1000, 1000, true});
    try {
        if (!loadDataFile(*state, "NET.DAT")) finding("the data file written does not load");
    } catch (const ProgramEnd&) {
        finding("loading the data file written ends the run:\n" + console.transcript());
    }
    const std::string said = console.transcript();
    for (const char* word :
         {"DISREGARD", "WARNING", "ASSUMED", "FORCE MAIN", "NOT IN ACCEPTED", "TERMINATED", "ABORTED",
          "LINE, NUMBER", "CLOSED LOOP", "ALREADY BEEN USED", "IDENTICAL", "VALUE OF", "IMPROPER"})
        if (said.find(word) != std::string::npos)
            finding(std::string("the loader says ") + word + ":\n" + said);
    if (state->NSKIP != 0) finding("the loader disregarded part of the data file:\n" + said);
    CsvText names;
    std::vector<CsvProblem> problems;
    if (!parseCsv(files.files["NET.DAT.names.csv"], names, problems, {','}))
        finding("the names file is no CSV text");
    return 0;
}
