// Arbitrary bytes as gravo-export's criteria file beside a small network:
// refused with the file's name, or taken and every conduit judged and
// written as CSV and as the review page, with no sanitizer report on the way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "export/export.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gravo;
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::ExportRun run;
    fuzz::exportRun(run, {{"C.TXT", text}},
                    {"--checks", "C.TXT", "--csv", "R.CSV", "--html", "R.HTML", "--svg", "R.SVG", "NET.DAT"});
    if (run.status != EXIT_NORMAL && run.status != EXIT_USAGE)
        fuzz::finding("a criteria file ended the run with status " + std::to_string(run.status));
    if (run.status == EXIT_NORMAL && !run.files.exists("R.CSV")) fuzz::finding("taken, and no CSV written");
    return 0;
}
