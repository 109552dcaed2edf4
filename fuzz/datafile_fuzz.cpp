// Arbitrary bytes as a data file: loaded, analysed, reported and stored; the
// tables must hold together and the stored file must load back to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gravo;
    fuzz::Run run(
        "\n"
        "F.DAT\n"
        "RUN 1 YES\n"
        "RUN 2 YES YES\n"
        "LIST OUTPUT ALL\n"
        "YES\nYES\nYES\nYES\nYES\nYES\nYES\nYES\nYES\n"
        "RUN 3 YES YES\n"
        "BATCH\nREPORT.TXT\nYES\n"
        "BATCH\nLPT1:\nYES\n"
        "STORE G.DAT YES\n"
        "HALT YES\n");
    run.files.files["F.DAT"] = std::string(reinterpret_cast<const char*>(data), size);
    fuzz::play(run);
    // A fatal stop on a faulty file is a proper end, not a finding.
    if (run.status != EXIT_NORMAL) return 0;
    fuzz::checkTables(*run.state);
    fuzz::checkRoundTrip(*run.state);
    return 0;
}
