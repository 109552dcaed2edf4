// Arbitrary bytes as gravo-import's names file beside a small network: read
// back, and when taken, every output that shows its IDs or places its
// manholes written. What is taken must be UTF-8 text and finite coordinates
// within range, and the layer's coordinates numbers only.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "export/export.h"
#include "export/names.h"
#include "fuzz_support.h"
#include "platform/csv.h"

namespace {

// Whether every coordinate pair of the GeoJSON TEXT is two numbers.
bool coordinatesAreNumbers(const std::string& text) {
    const std::string key = "\"coordinates\":[";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t from = at + key.size(), to = text.find("]]", from);
        if (to == std::string::npos) return false;
        const std::string pairs = text.substr(from, to + 2 - from);
        if (pairs.find_first_not_of("0123456789.-,[]") != std::string::npos) return false;
        if (pairs.find("[,") != std::string::npos || pairs.find(",]") != std::string::npos ||
            pairs.find(",,") != std::string::npos)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gravo;
    const std::string text(reinterpret_cast<const char*>(data), size);
    NameMap map;
    std::string why;
    if (!readNamesText(text, "N.CSV", map, why)) {
        if (why.empty()) fuzz::finding("a names file refused without a reason");
        return 0;
    }
    for (const auto& [name, xy] : map.xy)
        if (!std::isfinite(xy.first) || !std::isfinite(xy.second) || std::fabs(xy.first) > MAX_COORDINATE ||
            std::fabs(xy.second) > MAX_COORDINATE)
            fuzz::finding("coordinates out of range taken for " + name);
    for (const auto* ids : {&map.manholeId, &map.pipeId})
        for (const auto& [name, id] : *ids)
            if (!validUtf8(name) || !validUtf8(id)) fuzz::finding("text that is not UTF-8 taken");
    fuzz::ExportRun run;
    fuzz::exportRun(run, {{"N.CSV", text}},
                    {"--names", "N.CSV", "--csv", "R.CSV", "--svg", "R.SVG", "--html", "R.HTML",
                     "--profile-svg", "P.SVG", "--from", "C", "NET.DAT"});
    // A names file tied by its data record to a data file is taken only
    // beside that file as it is now: the bytes never tie it to the run's own.
    if (!map.dataFile.empty()) {
        if (run.status != EXIT_USAGE) fuzz::finding("the names of another data file taken");
        return 0;
    }
    if (run.status != EXIT_NORMAL) fuzz::finding("a names file taken, and then the outputs not written");
    // The layer needs every manhole placed; without that it is refused.
    fuzz::ExportRun layer;
    fuzz::exportRun(layer, {{"N.CSV", text}}, {"--names", "N.CSV", "--geojson", "R.GEOJSON", "NET.DAT"});
    if (layer.status == EXIT_NORMAL && !coordinatesAreNumbers(layer.files.files["R.GEOJSON"]))
        fuzz::finding("a GeoJSON coordinate that is not a number");
    if (layer.status != EXIT_NORMAL && layer.status != EXIT_USAGE)
        fuzz::finding("the layer ended with status " + std::to_string(layer.status));
    return 0;
}
