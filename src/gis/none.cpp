// The GIS seam in a build without GDAL: every call says what is missing and
// which package brings it, and reads or writes nothing.
#include "gis/gis.h"

namespace gravo {

const char* const GDAL_MISSING =
    "GIS layers need a build with GDAL (apt-get install libgdal-dev); "
    "export the layer as CSV";

namespace {
bool missing(std::string& why) {
    why = GDAL_MISSING;
    return false;
}
}  // namespace

GisMemory::GisMemory() = default;
GisMemory::~GisMemory() = default;

std::string GisMemory::hold(const std::string& name, const std::string&) {
    return name;
}

std::string GisMemory::named(std::string text) const {
    return text;
}

bool gisLayers(const std::string&, std::vector<GisLayerInfo>& layers, std::string& why) {
    layers.clear();
    return missing(why);
}

bool gisReadLayer(const std::string&, const std::string&, GisLayer& layer, std::string& why) {
    layer = GisLayer{};
    return missing(why);
}

bool gisWrite(const std::string&, const std::string&, const std::vector<GisLayer>&, const std::string&,
              const std::vector<GisStyle>&, std::string& why) {
    return missing(why);
}

bool gisWriteText(const std::string&, const std::vector<GisLayer>&, const std::string&, std::string& text,
                  std::string& why) {
    text.clear();
    return missing(why);
}

bool gisCrsWkt(const std::string&, std::string& wkt, std::string& why) {
    wkt.clear();
    return missing(why);
}

}  // namespace gravo
