// The GIS seam over GDAL's C++ API: layers listed and read whole from any
// vector data source GDAL opens, and layers written through its drivers
// (a GeoPackage with its QGIS styles, GeoJSON). Built only with GDAL.
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

#include "gis/gis.h"

namespace gravo {

// Reads vector layers into plain GisLayer values and writes such values back as data sources.
// Reading goes through openVector, which returns an owned dataset or a reason in WHY, and then
// copies layer facts, coordinate system and features, so nothing handed back points into GDAL.
// Writing goes through writeDataset, which makes layers and then styles inside one transaction
// where the driver has them; its callers choose the target: a temporary file renamed into place,
// standard output or a memory file. GDAL's last error is shared state, so the entry points clear
// it before work whose failure is worded from it. GisMemory keeps byte buffers readable under GDAL
// paths for as long as it lives.
const char* const GDAL_MISSING = "";

namespace {

// GDAL set up once per process, its own messages kept off the console: each
// call says what failed in its own words, from GDAL's last message.
void setUp() {
    // The initialiser of a function-level static runs once, even with several threads calling, so
    // later calls cost only a check.
    static const bool done = [] {
        GDALAllRegister();
        CPLSetErrorHandler(CPLQuietErrorHandler);
        return true;
    }();
    (void)done;
}

// GDAL's message stays set until it is reset, so a caller must have run CPLErrorReset before its
// own work, or an older failure would be reported as this one. FALLBACK serves when GDAL failed
// without a word.
std::string lastMessage(const std::string& fallback) {
    const char* m = CPLGetLastErrorMsg();
    return m && *m ? std::string(m) : fallback;
}

// wkbFlatten drops the Z and M variants, so a 3D line string counts as LINE. A layer that declares
// no single type (wkbUnknown) is given as NONE, like a table without geometry; its features still
// get their own kind in readGeometry.
GisGeometry kindOf(OGRwkbGeometryType type) {
    switch (wkbFlatten(type)) {
        case wkbNone:
        case wkbUnknown:
            return GisGeometry::NONE;
        case wkbPoint:
        case wkbMultiPoint:
            return GisGeometry::POINT;
        case wkbLineString:
        case wkbMultiLineString:
            return GisGeometry::LINE;
        default:
            return GisGeometry::OTHER;
    }
}

// GDALClose flushes and frees the dataset and, with it, its layers, so an OGRLayer pointer must
// not outlive the Dataset it came from.
struct DatasetClose {
    void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetClose>;

// Opens read-only and for vector drivers only. The result is null on failure, and only then is WHY
// set.
Dataset openVector(const std::string& path, std::string& why) {
    setUp();
    CPLErrorReset();
    Dataset ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds) why = lastMessage("not a layer GDAL reads");
    return ds;
}

// The parts of geometry G, as the seam gives them.
void readGeometry(const OGRGeometry* g, GisFeature& f) {
    // A feature without geometry is still a row: F keeps its default kind and no parts.
    if (!g || g->IsEmpty()) return;
    // Copies x and y only; any Z or M value is left behind.
    const auto line = [&f](const OGRLineString* ls) {
        std::vector<GisPoint> part;
        part.reserve(static_cast<std::size_t>(ls->getNumPoints()));
        for (int i = 0; i < ls->getNumPoints(); ++i) part.push_back({ls->getX(i), ls->getY(i)});
        f.parts.push_back(std::move(part));
    };
    // Each case that understands the geometry returns; one that breaks out falls to the end, where
    // the feature is marked OTHER with no parts.
    switch (wkbFlatten(g->getGeometryType())) {
        case wkbPoint:
            f.geometry = GisGeometry::POINT;
            f.parts.push_back({{g->toPoint()->getX(), g->toPoint()->getY()}});
            return;
        case wkbMultiPoint: {
            const OGRMultiPoint* mp = g->toMultiPoint();
            // A multi-point of exactly one point reads as that point. One of three points breaks
            // out of the switch and becomes OTHER, since a feature here stands for a single place.
            if (mp->getNumGeometries() != 1) break;
            f.geometry = GisGeometry::POINT;
            const OGRPoint* p = mp->getGeometryRef(0);
            f.parts.push_back({{p->getX(), p->getY()}});
            return;
        }
        case wkbLineString:
            f.geometry = GisGeometry::LINE;
            line(g->toLineString());
            return;
        case wkbMultiLineString:
            f.geometry = GisGeometry::LINE;
            // A multi-line of three lines gives three parts in their stored order; they are not
            // joined.
            for (const OGRLineString* part : *g->toMultiLineString()) line(part);
            return;
        default:
            break;
    }
    f.geometry = GisGeometry::OTHER;
}

// "EPSG:32633" for a system that names its authority and code, or that is
// one of the authority's beyond doubt (a Shapefile's .prj names none); else
// empty.
std::string authorityOf(const OGRSpatialReference& srs) {
    // Both the authority and the code must be there, or the name is empty; "EPSG" and "32633" give
    // "EPSG:32633".
    const auto named = [](const OGRSpatialReference& r) {
        const char* authority = r.GetAuthorityName(nullptr);
        const char* code = r.GetAuthorityCode(nullptr);
        return authority && code ? std::string(authority) + ":" + code : std::string();
    };
    std::string name = named(srs);
    if (!name.empty()) return name;
    // 100 is the least confidence accepted, in per cent, so a merely similar system is not named.
    // The match is a reference of our own and has to be released.
    if (OGRSpatialReference* match = srs.FindBestMatch(100)) {
        name = named(*match);
        match->Release();
    }
    return name;
}

}  // namespace

bool gisLayers(const std::string& path, std::vector<GisLayerInfo>& layers, std::string& why) {
    layers.clear();
    Dataset ds = openVector(path, why);
    if (!ds) return false;
    for (OGRLayer* l : ds->GetLayers()) {
        GisLayerInfo info;
        info.name = l->GetName();
        info.geometry = kindOf(l->GetGeomType());
        // TRUE makes GDAL count even when that means scanning the whole layer. A negative answer
        // means the count is unknown and is given as 0.
        const GIntBig n = l->GetFeatureCount(TRUE);
        info.features = n > 0 ? static_cast<std::size_t>(n) : 0;
        layers.push_back(info);
    }
    return true;
}

bool gisReadLayer(const std::string& path, const std::string& name, GisLayer& layer, std::string& why) {
    // Cleared first, so that a failed read leaves no layer from an earlier call.
    layer = GisLayer{};
    Dataset ds = openVector(path, why);
    if (!ds) return false;
    OGRLayer* l = ds->GetLayerByName(name.c_str());
    if (!l) {
        why = "no layer " + name;
        return false;
    }
    // Taken from the layer and not from NAME, since GDAL also finds a layer whose name differs
    // only in case.
    layer.name = l->GetName();
    layer.geometry = kindOf(l->GetGeomType());
    OGRFeatureDefn* defn = l->GetLayerDefn();
    const int fields = defn->GetFieldCount();
    for (int i = 0; i < fields; ++i) {
        const OGRFieldDefn* fd = defn->GetFieldDefn(i);
        // Types with no counterpart here, such as dates, stay TEXT and arrive in GDAL's own text
        // form.
        GisFieldType type = GisFieldType::TEXT;
        if (fd->GetType() == OFTInteger || fd->GetType() == OFTInteger64) type = GisFieldType::INTEGER;
        if (fd->GetType() == OFTReal) type = GisFieldType::REAL;
        layer.fields.push_back({fd->GetNameRef(), type});
    }
    if (const OGRSpatialReference* srs = l->GetSpatialRef()) {
        // GDAL allocates the text, so it is copied and then freed with CPLFree, which accepts null
        // if the export made nothing.
        char* wkt = nullptr;
        if (srs->exportToWkt(&wkt) == OGRERR_NONE && wkt) layer.crsWkt = wkt;
        CPLFree(wkt);
        layer.crsCode = authorityOf(*srs);
        // The first that exists: the authority's code, then the system's own name, then nothing.
        layer.crsName = !layer.crsCode.empty() ? layer.crsCode : srs->GetName() ? srs->GetName() : "";
        layer.projected = srs->IsProjected() != 0;
        // A geographic system measures in degrees, so the factor is set only for a projected one.
        // In a system in international feet it is 0.3048.
        if (layer.projected) layer.metresPerUnit = srs->GetLinearUnits(nullptr);
    }
    std::size_t number = 0;
    for (const auto& feature : *l) {
        GisFeature f;
        // The position in reading order, counted from 1, and not GDAL's feature id, which may
        // start elsewhere or have gaps.
        f.number = ++number;
        // One value for each field, in the order of layer.fields. An unset or null field stays an
        // empty string, which writeLayer turns back into null.
        f.values.resize(static_cast<std::size_t>(fields));
        for (int i = 0; i < fields; ++i)
            if (feature->IsFieldSetAndNotNull(i))
                f.values[static_cast<std::size_t>(i)] = feature->GetFieldAsString(i);
        readGeometry(feature->GetGeometryRef(), f);
        layer.features.push_back(std::move(f));
    }
    return true;
}

GisMemory::GisMemory() {
    setUp();
    // A folder no other object holds files in, in this process or another.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The process id separates processes; twelve random characters separate objects within one.
    // sizeof counts the closing zero of the letters, hence the 1 taken off.
    std::random_device rd;
    folder_ = "/vsimem/gravo-" + std::to_string(::getpid()) + "-";
    for (int i = 0; i < 12; ++i) folder_ += letters[rd() % (sizeof letters - 1)];
}

// Memory files last until they are unlinked, whoever opened them, so each path recorded by hold is
// removed here. A dataset opened from them should be closed first.
GisMemory::~GisMemory() {
    for (const auto& h : held_) VSIUnlink(h.first.c_str());
}

// Only the last part of NAME is kept: "in/roads.shp" becomes "roads.shp" in the object's folder.
// Files that belong together, such as a .shp and its .dbf, thus stand side by side, where GDAL
// looks for them.
std::string GisMemory::hold(const std::string& name, const std::string& bytes) {
    const std::size_t slash = name.find_last_of('/');
    std::string path = folder_ + "/" + (slash == std::string::npos ? name : name.substr(slash + 1));
    // GDAL takes a buffer of its own allocation, and frees it with the file.
    auto* buffer = static_cast<GByte*>(VSIMalloc(bytes.empty() ? 1 : bytes.size()));
    // The buffer is at least one byte long because an allocation of zero bytes may return null,
    // which would look like a lack of memory here.
    if (!buffer) return path;
    std::copy(bytes.begin(), bytes.end(), buffer);
    VSILFILE* f = VSIFileFromMemBuffer(path.c_str(), buffer, static_cast<vsi_l_offset>(bytes.size()), TRUE);
    if (f) {
        // Closing ends the handle, not the file: with TRUE above the buffer now belongs to the
        // memory file and goes at VSIUnlink.
        VSIFCloseL(f);
        held_.emplace_back(path, name);
    } else {
        // No file took the buffer over, so it is still ours to free.
        VSIFree(buffer);
    }
    return path;
}

// Turns GDAL's messages back into the caller's terms: each held path found in TEXT is replaced by
// the name given to hold. Whole paths go first, because removing the folder first would leave
// nothing for them to match.
std::string GisMemory::named(std::string text) const {
    for (const auto& h : held_)
        for (std::size_t at = text.find(h.first); at != std::string::npos; at = text.find(h.first, at))
            text.replace(at, h.first.size(), h.second);
    // A message may name the folder alone.
    for (std::size_t at = text.find(folder_ + "/"); at != std::string::npos;
         at = text.find(folder_ + "/", at))
        text.erase(at, folder_.size() + 1);
    return text;
}

namespace {

// A name beside PATH that no file has, for the file being made.
std::string tempBeside(const std::string& path) {
    // The file lies in the same directory as PATH so that the later rename stays within one file
    // system; across two it would fail.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::string name;
    do {
        name = path + ".gravo-";
        for (int i = 0; i < 6; ++i) name += letters[rd() % (sizeof letters - 1)];
    } while (::access(name.c_str(), F_OK) == 0);
    return name;
}

OGRFieldType typeOf(GisFieldType t) {
    switch (t) {
        case GisFieldType::INTEGER:
            // INTEGER is always written as 64 bits, since a value read from an OFTInteger64 field
            // might not fit in 32.
            return OFTInteger64;
        case GisFieldType::REAL:
            return OFTReal;
        case GisFieldType::TEXT:
            break;
    }
    return OFTString;
}

bool writeLayer(GDALDataset& ds, const GisLayer& layer, OGRSpatialReference* srs, const std::string& driver,
                std::string& why) {
    // A layer of lines each of one part is one of plain lines, as a reader
    // expects a pipe to be; a single feature of parts makes it multi-lines.
    bool parts = false;
    // The layer has one declared type, so it is settled over all features before the layer is
    // made. With features of 1, 1 and 3 parts, every line is written as a multi-line.
    for (const GisFeature& g : layer.features) parts = parts || g.parts.size() > 1;
    const OGRwkbGeometryType lines = parts ? wkbMultiLineString : wkbLineString;
    const OGRwkbGeometryType type = layer.geometry == GisGeometry::POINT  ? wkbPoint
                                    : layer.geometry == GisGeometry::LINE ? lines
                                                                          : wkbNone;
    char** options = nullptr;
    if (driver == "GeoJSON") {
        // Under RFC 7946 GDAL would convert the coordinates to longitude and latitude; with NO
        // they stay in the layer's own system.
        options = CSLSetNameValue(options, "RFC7946", "NO");
        // Every digit a coordinate has, and none that its binary form adds.
        options = CSLSetNameValue(options, "SIGNIFICANT_FIGURES", "15");
    }
    // A table without geometry is given no coordinate system.
    OGRLayer* l = ds.CreateLayer(layer.name.c_str(), type == wkbNone ? nullptr : srs, type, options);
    CSLDestroy(options);
    if (!l) {
        why = lastMessage("cannot make the layer " + layer.name);
        return false;
    }
    for (const GisField& f : layer.fields) {
        OGRFieldDefn fd(f.name.c_str(), typeOf(f.type));
        if (l->CreateField(&fd) != OGRERR_NONE) {
            why = lastMessage("cannot make the field " + f.name);
            return false;
        }
    }
    for (const GisFeature& g : layer.features) {
        OGRFeature* f = OGRFeature::CreateFeature(l->GetLayerDefn());
        // Stops at the shorter list: values beyond the fields are ignored, and fields without a
        // value stay unset.
        for (std::size_t i = 0; i < layer.fields.size() && i < g.values.size(); ++i) {
            const std::string& v = g.values[i];
            const int at = static_cast<int>(i);
            if (v.empty()) {
                // Empty text is the seam's mark for no value, so it must not become 0 in a number
                // field.
                f->SetFieldNull(at);
            } else if (layer.fields[i].type == GisFieldType::INTEGER) {
                f->SetField(at, static_cast<GIntBig>(std::strtoll(v.c_str(), nullptr, 10)));
            } else if (layer.fields[i].type == GisFieldType::REAL) {
                f->SetField(at, std::strtod(v.c_str(), nullptr));
            } else {
                f->SetField(at, v.c_str());
            }
        }
        if (g.geometry == GisGeometry::POINT && !g.parts.empty() && !g.parts[0].empty()) {
            OGRPoint p(g.parts[0][0].x, g.parts[0][0].y);
            // SetGeometry stores a copy, so the geometry may live on the stack. The copy goes with
            // the feature.
            f->SetGeometry(&p);
        } else if (g.geometry == GisGeometry::LINE && !parts && g.parts.size() == 1) {
            OGRLineString ls;
            for (const GisPoint& p : g.parts[0]) ls.addPoint(p.x, p.y);
            f->SetGeometry(&ls);
        } else if (g.geometry == GisGeometry::LINE && !g.parts.empty()) {
            // Reached also by a line of one part when another feature of the layer has several; it
            // becomes a multi-line of one, to fit the layer's type.
            OGRMultiLineString mls;
            for (const auto& part : g.parts) {
                OGRLineString ls;
                for (const GisPoint& p : part) ls.addPoint(p.x, p.y);
                mls.addGeometry(&ls);
            }
            f->SetGeometry(&mls);
        }
        const bool made = l->CreateFeature(f) == OGRERR_NONE;
        // CreateFeature writes the feature but does not take it over, so it is destroyed whether
        // or not the write succeeded.
        OGRFeature::DestroyFeature(f);
        if (!made) {
            why = lastMessage("cannot write a feature of " + layer.name);
            return false;
        }
    }
    return true;
}

// The styles as the table QGIS keeps them in: one row a style, the default
// one of each layer applied when QGIS opens it.
bool writeStyles(GDALDataset& ds, const std::vector<GisStyle>& styles, std::string& why) {
    OGRLayer* l = ds.CreateLayer("layer_styles", nullptr, wkbNone, nullptr);
    if (!l) {
        why = lastMessage("cannot make the table layer_styles");
        return false;
    }
    const char* const text[] = {"f_table_catalog", "f_table_schema",
                                "f_table_name",    "f_geometry_column",
                                "styleName",       "styleQML",
                                "styleSLD",        "description",
                                "owner",           "ui"};
    for (const char* name : text) {
        OGRFieldDefn fd(name, OFTString);
        l->CreateField(&fd);
    }
    OGRFieldDefn def("useAsDefault", OFTInteger);
    def.SetSubType(OFSTBoolean);
    l->CreateField(&def);
    OGRFieldDefn when("update_time", OFTDateTime);
    l->CreateField(&when);
    for (const GisStyle& s : styles) {
        OGRFeature* f = OGRFeature::CreateFeature(l->GetLayerDefn());
        f->SetField("f_table_catalog", "");
        f->SetField("f_table_schema", "");
        f->SetField("f_table_name", s.layer.c_str());
        // "geom" is the geometry column's name that GDAL's GeoPackage driver gives by default.
        // QGIS finds a style by table and column, so the two must agree.
        f->SetField("f_geometry_column", "geom");
        f->SetField("styleName", s.name.c_str());
        f->SetField("styleQML", s.qml.c_str());
        f->SetField("styleSLD", "");
        f->SetField("description", s.description.c_str());
        f->SetField("owner", "");
        f->SetField("ui", "");
        f->SetField("useAsDefault", 1);
        const bool made = l->CreateFeature(f) == OGRERR_NONE;
        OGRFeature::DestroyFeature(f);
        if (!made) {
            why = lastMessage("cannot write the style of " + s.layer);
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// Writes LAYERS and STYLES into the new data source TARGET.
bool writeDataset(const std::string& target, const std::string& path, const std::string& driver,
                  const std::vector<GisLayer>& layers, const std::string& crsWkt,
                  const std::vector<GisStyle>& styles, std::string& why) {
    GDALDriver* drv = GetGDALDriverManager()->GetDriverByName(driver.c_str());
    if (!drv) {
        why = "GDAL has no " + driver + " driver";
        return false;
    }
    // Declared before the dataset and therefore destroyed after it, since the layers are made with
    // a pointer to it.
    OGRSpatialReference srs;
    OGRSpatialReference* ref = nullptr;
    if (!crsWkt.empty()) {
        if (srs.importFromWkt(crsWkt.c_str()) != OGRERR_NONE) {
            why = "the coordinate system cannot be read";
            return false;
        }
        // Coordinates here are x then y. Some systems, EPSG:4326 among them, put latitude first by
        // definition; this keeps longitude, or easting, as x.
        srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        ref = &srs;
    }
    // The zeros are raster width, height and bands: a vector data source has none.
    Dataset ds(drv->Create(target.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds) {
        why = lastMessage("cannot make " + path);
        return false;
    }
    // Some drivers have no transactions; then the layers are written directly, and neither commit
    // nor rollback is called.
    const bool transaction = ds->StartTransaction() == OGRERR_NONE;
    bool ok = true;
    // After the first failure the remaining layers are skipped, so WHY keeps the reason of the one
    // that failed.
    for (const GisLayer& layer : layers) ok = ok && writeLayer(*ds, layer, ref, driver, why);
    if (ok && !styles.empty()) ok = writeStyles(*ds, styles, why);
    if (transaction && ok) ok = ds->CommitTransaction() == OGRERR_NONE;
    if (!ok && transaction) ds->RollbackTransaction();
    ds->FlushCache();
    // Catches errors GDAL recorded without a failing return value, such as during the flush. It
    // relies on the caller's CPLErrorReset; warnings rank below CE_Failure and do not count.
    if (ok && CPLGetLastErrorType() >= CE_Failure) {
        why = lastMessage("cannot write " + path);
        ok = false;
    }
    return ok;
}

}  // namespace

bool gisWrite(const std::string& path, const std::string& driver, const std::vector<GisLayer>& layers,
              const std::string& crsWkt, const std::vector<GisStyle>& styles, std::string& why) {
    setUp();
    CPLErrorReset();
    const bool toStdout = path == "-";
    // Standard output is written directly, with no file to rename or remove. For a real path,
    // whatever stood there before stays until the new file is complete.
    const std::string target = toStdout ? "/vsistdout/" : tempBeside(path);
    bool ok = writeDataset(target, path, driver, layers, crsWkt, styles, why);
    if (toStdout) return ok;
    if (ok && std::rename(target.c_str(), path.c_str()) != 0) {
        why = "cannot write " + path;
        ok = false;
    }
    if (!ok) std::remove(target.c_str());
    return ok;
}

bool gisWriteText(const std::string& driver, const std::vector<GisLayer>& layers, const std::string& crsWkt,
                  std::string& text, std::string& why) {
    setUp();
    CPLErrorReset();
    text.clear();
    // A name of this call's own in GDAL's memory files.
    std::random_device rd;
    const std::string target = "/vsimem/gravo-" + std::to_string(rd()) + "-" + std::to_string(rd());
    const bool ok = writeDataset(target, "the layer", driver, layers, crsWkt, {}, why);
    vsi_l_offset size = 0;
    // FALSE leaves the buffer with the memory file, so the text is copied out before VSIUnlink
    // frees it. Afterwards the pointer is only compared with null.
    GByte* bytes = VSIGetMemFileBuffer(target.c_str(), &size, FALSE);
    if (ok && bytes) text.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    VSIUnlink(target.c_str());
    return ok && bytes;
}

bool gisCrsWkt(const std::string& crs, std::string& wkt, std::string& why) {
    setUp();
    CPLErrorReset();
    wkt.clear();
    OGRSpatialReference srs;
    // The limitations forbid GDAL to open files or use the network for a definition, so CRS has to
    // be one in itself, such as "EPSG:32633" or WKT text.
    if (srs.SetFromUserInput(crs.c_str(), OGRSpatialReference::SET_FROM_USER_INPUT_LIMITATIONS_get()) !=
        OGRERR_NONE) {
        why = "the coordinate system " + crs + " is not one GDAL knows";
        return false;
    }
    char* text = nullptr;
    if (srs.exportToWkt(&text) == OGRERR_NONE && text) wkt = text;
    CPLFree(text);
    if (wkt.empty()) why = "the coordinate system " + crs + " cannot be written as WKT";
    return !wkt.empty();
}

}  // namespace gravo
