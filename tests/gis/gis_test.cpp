// The GIS seam over GDAL: layers written through a driver come back as they
// were, every vertex, field type and the coordinate system, and a GeoPackage
// holds its styles where QGIS looks for them.
#include "gis/gis.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace gravo {
namespace {

// GDAL_MISSING is text whose first character is tested: when it is not empty, it is the reason
// printed for the skip. This is a macro because GTEST_SKIP returns from the function it stands in;
// inside a helper function it would leave only the helper, and the test would run on.
#define SKIP_WITHOUT_GDAL() \
    if (*GDAL_MISSING) GTEST_SKIP() << GDAL_MISSING

// WGS 84 / UTM zone 33N, as a layer's WKT names it.
const char* const UTM33 =
    "PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
    "298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],"
    "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\","
    "15],"
    "PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],"
    "UNIT[\"metre\",1],AUTHORITY[\"EPSG\",\"32633\"]]";

// Builds the same layer afresh on each call, so a test can write one copy and compare what it
// reads back with another. The round trip below counts on two features and on three fields in this
// order.
GisLayer pipes() {
    GisLayer l;
    l.name = "conduits";
    l.geometry = GisGeometry::LINE;
    l.fields = {{"id", GisFieldType::TEXT}, {"isub", GisFieldType::INTEGER}, {"qtot", GisFieldType::REAL}};
    // A force main with three bends, and a pipe of two parts.
    l.features.push_back({1,
                          {"FM-1", "2", "0.125"},
                          GisGeometry::LINE,
                          {{{500000, 5e6}, {500010, 5e6 + 3}, {500012.5, 5e6 + 9}, {500030, 5e6 + 10}}}});
    // The quotes and the comma must survive as plain text, and the empty third value stands for a
    // null REAL. The two parts meet at (1, 1), so joining them into one line of three vertices
    // would show as a wrong part count.
    l.features.push_back(
        {2, {"P \"2\", west", "1", ""}, GisGeometry::LINE, {{{0, 0}, {1, 1}}, {{1, 1}, {2, 0}}}});
    return l;
}

TEST(Gis, AGeoPackageGivesBackEveryVertexTypeAndItsCoordinateSystem) {
    SKIP_WITHOUT_GDAL();
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time apart, so that the count of directory entries
    // below sees this run's output alone.
    const fs::path dir = fs::temp_directory_path() / ("gravo-gis-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "OUT.gpkg").string();
    GisLayer manholes;
    manholes.name = "manholes";
    manholes.geometry = GisGeometry::POINT;
    manholes.fields = {{"id", GisFieldType::TEXT}, {"rim", GisFieldType::REAL}};
    // A point is held in the same nesting as a line: one part with one vertex.
    manholes.features.push_back({1, {"MH-1", "104.25"}, GisGeometry::POINT, {{{500000, 5e6}}}});
    std::string why;
    ASSERT_TRUE(
        gisWrite(path, "GPKG", {pipes(), manholes}, UTM33, {{"conduits", "by status", "<qgis/>", "d"}}, why))
        << why;
    // Nothing left beside it but the file.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir), fs::directory_iterator()));

    std::vector<GisLayerInfo> layers;
    ASSERT_TRUE(gisLayers(path, layers, why)) << why;
    // Two layers were passed in; the third is the table that holds the one style given to
    // gisWrite.
    ASSERT_EQ(3u, layers.size());
    EXPECT_EQ("conduits", layers[0].name);
    EXPECT_EQ(GisGeometry::LINE, layers[0].geometry);
    EXPECT_EQ(2u, layers[0].features);
    EXPECT_EQ(GisGeometry::POINT, layers[1].geometry);
    EXPECT_EQ("layer_styles", layers[2].name);
    EXPECT_EQ(GisGeometry::NONE, layers[2].geometry);

    GisLayer back;
    ASSERT_TRUE(gisReadLayer(path, "conduits", back, why)) << why;
    // This matches the AUTHORITY entry that closes UTM33, "EPSG" and "32633".
    EXPECT_EQ("EPSG:32633", back.crsName);
    EXPECT_TRUE(back.projected);
    ASSERT_EQ(3u, back.fields.size());
    EXPECT_EQ(GisFieldType::TEXT, back.fields[0].type);
    EXPECT_EQ(GisFieldType::INTEGER, back.fields[1].type);
    EXPECT_EQ(GisFieldType::REAL, back.fields[2].type);
    ASSERT_EQ(2u, back.features.size());
    const GisLayer sent = pipes();
    for (std::size_t i = 0; i < 2; ++i) {
        // The counts are asserted, not just expected, at each level, because the loops index both
        // sides by the sizes of the layer sent.
        ASSERT_EQ(sent.features[i].parts.size(), back.features[i].parts.size());
        for (std::size_t p = 0; p < sent.features[i].parts.size(); ++p) {
            ASSERT_EQ(sent.features[i].parts[p].size(), back.features[i].parts[p].size());
            for (std::size_t v = 0; v < sent.features[i].parts[p].size(); ++v) {
                // Exact comparison is right here: a GeoPackage keeps coordinates as binary
                // doubles, so 500012.5 must come back bit for bit, with no rounding through text.
                EXPECT_EQ(sent.features[i].parts[p][v].x, back.features[i].parts[p][v].x);
                EXPECT_EQ(sent.features[i].parts[p][v].y, back.features[i].parts[p][v].y);
            }
        }
    }
    EXPECT_EQ("P \"2\", west", back.features[1].values[0]);
    EXPECT_EQ("", back.features[1].values[2]);  // a null stays a null

    GisLayer styles;
    ASSERT_TRUE(gisReadLayer(path, "layer_styles", styles, why)) << why;
    ASSERT_EQ(1u, styles.features.size());
    fs::remove_all(dir);
}

TEST(Gis, WhatCannotBeReadOrWrittenSaysWhy) {
    SKIP_WITHOUT_GDAL();
    std::vector<GisLayerInfo> layers;
    std::string why;
    EXPECT_FALSE(gisLayers("/no/such/file.gpkg", layers, why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(gisWrite("/no/such/dir/OUT.gpkg", "GPKG", {pipes()}, "", {}, why));
    EXPECT_FALSE(why.empty());
    // The directory exists here, unlike in the case before, so the exact message below shows that
    // the driver's name was what failed.
    EXPECT_FALSE(gisWrite("/tmp/x.gpkg", "NO SUCH DRIVER", {pipes()}, "", {}, why));
    EXPECT_EQ("GDAL has no NO SUCH DRIVER driver", why);
}

}  // namespace
}  // namespace gravo
