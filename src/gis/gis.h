// GIS layers through GDAL, the library the field reads and writes vector data
// with: the one seam between gravo-import, gravo-export and it. Nothing of
// GDAL shows through this header; a build without GDAL has every call say so,
// and the companions fall back on what they read and write themselves.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace gravo {

// Empty when this build reads and writes GIS layers through GDAL; otherwise
// what is missing and which package brings it, for a message.
extern const char* const GDAL_MISSING;

// A point of a layer, in the layer's own coordinates.
struct GisPoint {
    double x = 0.0;
    double y = 0.0;
};

// What a layer's or a feature's geometry is.
enum class GisGeometry {
    NONE,   // a table without geometry, or a feature without one
    POINT,  // a point (a multi-point of one point counts)
    LINE,   // a line or a multi-line: its parts one after the other
    OTHER,  // anything else (polygons, collections)
};

// The kind of a field's values, as the layer declares it or as a written
// layer is to declare it.
enum class GisFieldType { INTEGER, REAL, TEXT };

struct GisField {
    std::string name;
    GisFieldType type = GisFieldType::TEXT;
};

// One feature: a text per field of its layer (empty for a null), its
// geometry's kind and its parts (a line's parts each of two vertices or
// more; a point as one part of one vertex).
struct GisFeature {
    std::size_t number = 0;  // from 1, in the order the layer gives them
    std::vector<std::string> values;
    GisGeometry geometry = GisGeometry::NONE;
    std::vector<std::vector<GisPoint>> parts;
};

// A layer as read or to be written.
struct GisLayer {
    std::string name;
    GisGeometry geometry = GisGeometry::NONE;
    std::vector<GisField> fields;
    std::vector<GisFeature> features;
    // Its coordinate system whole, as WKT; empty when the layer has none.
    std::string crsWkt;
    // Its authority and code ("EPSG:32633") where it has them, else its name.
    std::string crsName;
    // Its authority and code alone, where it has them or is beyond doubt
    // one of the authority's systems; empty otherwise.
    std::string crsCode;
    bool projected = false;      // a plane's coordinates, not longitude and latitude
    double metresPerUnit = 1.0;  // of a projected system's length unit
};

// A layer of a data source as listed, before it is read.
struct GisLayerInfo {
    std::string name;
    GisGeometry geometry = GisGeometry::NONE;
    std::size_t features = 0;
};

// The vector layers of the data source PATH (a GeoPackage, a Shapefile, a
// file geodatabase folder, GeoJSON, ...). False with the reason in WHY when
// GDAL cannot open it as vector data, or this build has no GDAL.
bool gisLayers(const std::string& path, std::vector<GisLayerInfo>& layers, std::string& why);

// Reads the layer NAME of PATH whole into LAYER.
bool gisReadLayer(const std::string& path, const std::string& name, GisLayer& layer, std::string& why);

// Files handed to GDAL from memory, for the layers a program reads through
// its own file access (within its bounds, or from a test's files): each is
// held under its own base name in a folder of GDAL's in-memory file system
// that is this object's alone, so that the drivers that go by a file's
// extension or its siblings (a Shapefile's .shx, .dbf and .prj) find them,
// and is let go when the object ends. Without GDAL it holds nothing.
class GisMemory {
public:
    GisMemory();
    ~GisMemory();
    GisMemory(const GisMemory&) = delete;
    GisMemory& operator=(const GisMemory&) = delete;
    // Holds BYTES as the file NAME (a path: its base name is kept) and
    // returns the path GDAL opens it by.
    std::string hold(const std::string& name, const std::string& bytes);
    // TEXT with the paths of the files held put back as the names they were
    // given by, for a message of GDAL's about one of them.
    std::string named(std::string text) const;

private:
    std::string folder_;
    std::vector<std::pair<std::string, std::string>> held_;  // the path in memory, the name given
};

// A style QGIS applies when it opens a layer of a GeoPackage: a row of the
// layer_styles table, its QML document the style itself.
struct GisStyle {
    std::string layer;  // the layer it styles
    std::string name;   // the style's name
    std::string qml;    // the QGIS style document
    std::string description;
};

// Writes LAYERS into a new data source PATH with GDAL's driver DRIVER
// ("GPKG", "GeoJSON"), each in the coordinate system CRS_WKT (none when
// empty), and STYLES into a GeoPackage's layer_styles table. The file is made
// under a name of its own beside PATH and takes PATH's name only when it is
// complete, so that an older file is replaced whole or left as it was.
bool gisWrite(const std::string& path, const std::string& driver, const std::vector<GisLayer>& layers,
              const std::string& crsWkt, const std::vector<GisStyle>& styles, std::string& why);

// Writes LAYERS as gisWrite does, into memory, and gives the bytes of the
// file made in TEXT: for a text format (GeoJSON) that the caller writes
// through its own files, to a file or standard output.
bool gisWriteText(const std::string& driver, const std::vector<GisLayer>& layers, const std::string& crsWkt,
                  std::string& text, std::string& why);

// The coordinate system a user or a layer names (an authority code such as
// "EPSG:32633" or "urn:ogc:def:crs:EPSG::2272", a PROJ string, or WKT) as
// WKT in WKT. Neither files nor the network are read to find it. False with
// the reason in WHY when GDAL does not know it, or this build has no GDAL.
bool gisCrsWkt(const std::string& crs, std::string& wkt, std::string& why);

}  // namespace gravo
