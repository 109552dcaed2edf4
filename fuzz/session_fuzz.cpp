// Arbitrary typed lines against the example network: every command can be
// reached, and after the session the tables must hold together and the
// network must store and load back to itself.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_support.h"

namespace {
std::string exampleNetwork() {
    std::ifstream in(GRAVO_EXAMPLES_DIR "/EXAMPLE.DAT", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gravo;
    static const std::string example = exampleNetwork();
    fuzz::Run run("\nEXAMPLE.DAT\n" + std::string(reinterpret_cast<const char*>(data), size));
    run.files.files["EXAMPLE.DAT"] = example;
    fuzz::play(run);
    if (run.status != EXIT_NORMAL) return 0;
    fuzz::checkTables(*run.state);
    fuzz::checkRoundTrip(*run.state);
    return 0;
}
