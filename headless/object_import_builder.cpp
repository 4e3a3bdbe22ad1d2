#include "headless/object_import_builder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "headless/huge_pages.h"

namespace kestrano::headless {

namespace {

// Room for this many points is taken at the first point, and four times as
// much whenever it is full: growing a large mesh's points by doubling would
// copy them a score of times. Room never used costs address space only.
constexpr std::size_t kFirstPointRoom = std::size_t{1} << 16;

// Whether the text `text` ends where `known` does, read no further than its terminator.
bool sameText(const char *text, const std::string &known) {
    for (std::size_t i = 0; i <= known.size(); ++i)
        if (text[i] != known.c_str()[i])
            return false;
    return true;
}

ObjectImportBuilder &builderOf(void *data) { return *static_cast<ObjectImportBuilder *>(data); }

// The builder whose load is under way, for the one operation without data.
ObjectImportBuilder *loading = nullptr;

}  // namespace

struct ObjectImportCalls {
    static void done(void *data) { ++builderOf(data).done_; }

    static void layer(void *data, int index, const char *name) {
        ObjectGeometry &g = builderOf(data).geometry_;
        g.layer = index;
        g.layerName = name ? name : "";
    }

    static void pivot(void *data, const float pivot[3]) {
        if (pivot)
            for (std::size_t i = 0; i < 3; ++i)
                builderOf(data).geometry_.pivot[i] = pivot[i];
    }

    static KhPointId point(void *data, const float position[3]) {
        ObjectGeometry &g = builderOf(data).geometry_;
        if (!position) {
            ++builderOf(data).rejected_;
            return nullptr;
        }
        if (g.points.size() == g.points.capacity())
            try {
                const std::size_t room = g.points.capacity();
                g.points.reserve(room < g.points.max_size() / 4 ? std::max(kFirstPointRoom, 4 * room)
                                                                : g.points.max_size());
                askForHugePages(g.points.data() + g.points.size(),
                                (g.points.capacity() - g.points.size()) * sizeof(g.points[0]));
            } catch (const std::exception &) {
                // Without the room the point still goes in, only slower.
            }
        g.points.push_back({position[0], position[1], position[2]});
        return pointId(g.points.size() - 1);
    }

    static void vertexMap(void *data, unsigned int type, int dimension, const char *name) {
        ObjectImportBuilder &b = builderOf(data);
        if (dimension < 0 || dimension > 64) {
            ++b.rejected_;
            b.mapOpen_ = false;
            return;
        }
        VertexMapModel map;
        if (!b.spareMaps_.empty()) {
            map = std::move(b.spareMaps_.back());
            b.spareMaps_.pop_back();
        }
        map.type = fourccText(type);
        map.name = name ? name : "";
        map.dimension = dimension;
        // Loaders give the points first and then a value for most of them.
        try {
            map.values.reserve(b.geometry_.points.size(), dimension);
        } catch (const std::exception &) {
            // Without the room the values still go in, only slower.
        }
        b.geometry_.vmaps.push_back(std::move(map));
        b.currentMap_ = &b.geometry_.vmaps.back();
        b.mapOpen_ = true;
    }

    static void vertexMapValue(void *data, KhPointId point, const float *values) {
        ObjectImportBuilder &b = builderOf(data);
        std::size_t index = 0;
        if (!b.mapOpen_ || !values || !indexOfId(point, b.geometry_.points.size(), index)) {
            ++b.rejected_;
            return;
        }
        b.currentMap_->values.set(static_cast<std::uint32_t>(index), values, b.currentMap_->dimension);
    }

    static KhPolygonId polygon(void *data, unsigned int type, int, int count, const KhPointId *points) {
        ObjectImportBuilder &b = builderOf(data);
        if (count < 0 || (count > 0 && !points)) {
            ++b.rejected_;
            return nullptr;
        }
        std::uint32_t inPlace[8];
        std::vector<std::uint32_t> more;
        std::uint32_t *corners = inPlace;
        if (static_cast<std::size_t>(count) > std::size(inPlace)) {
            more.resize(static_cast<std::size_t>(count));
            corners = more.data();
        }
        const std::size_t pointCount = b.geometry_.points.size();
        for (int i = 0; i < count; ++i) {
            std::size_t index = 0;
            if (!indexOfId(points[i], pointCount, index)) {
                ++b.rejected_;
                return nullptr;
            }
            corners[i] = static_cast<std::uint32_t>(index);
        }
        PolygonList &polygons = b.geometry_.polygons;
        // A mesh has about twice as many triangles as points; room that is
        // never used costs address space only, and growing costs copies.
        if (polygons.empty())
            try {
                polygons.reserve(2 * pointCount + 16, 3 * (2 * pointCount + 16));
            } catch (const std::exception &) {
                // Without the room the polygons still go in, only slower.
            }
        return polygonId(polygons.add(type, corners, static_cast<std::size_t>(count)));
    }

    static void polygonTag(void *data, KhPolygonId polygon, unsigned int tagType, const char *tag) {
        ObjectImportBuilder &b = builderOf(data);
        std::size_t index = 0;
        if (!tag || !indexOfId(polygon, b.geometry_.polygons.size(), index)) {
            ++b.rejected_;
            return;
        }
        if (tagType != KH_POLYGON_TAG_SURFACE)
            return;
        // Loaders tag polygon after polygon with one name: comparing it with
        // the last one spares measuring it and looking it up every time.
        if (!b.tagKnown_ || !sameText(tag, b.lastTag_)) {
            b.lastTag_ = tag;
            b.lastTagName_ = b.geometry_.polygons.surfaceNameIndex(b.lastTag_);
            b.tagKnown_ = true;
        }
        b.geometry_.polygons.setSurfaceIndex(index, b.lastTagName_);
    }

    // `size` counts an LWO2 "SURF" body: both names (each with its
    // terminator, padded to an even length), then the bytes handed over.
    static void surface(void *data, const char *name, const char *source, int size, void *bytes) {
        ObjectImportBuilder &b = builderOf(data);
        const auto named = [](const char *text) { return text ? (std::strlen(text) + 2) & ~std::size_t{1} : 2; };
        const std::size_t names = named(name) + named(source);
        const std::size_t dataLength =
            size > 0 && static_cast<std::size_t>(size) > names ? static_cast<std::size_t>(size) - names : 0;
        if (!name || (dataLength > 0 && !bytes)) {
            ++b.rejected_;
            return;
        }
        SurfaceDefinition surface;
        surface.name = name;
        surface.source = source ? source : "";
        const auto *from = static_cast<const unsigned char *>(bytes);
        surface.data.assign(from, from + dataLength);
        b.geometry_.surfaces.push_back(std::move(surface));
    }

    // Takes no record data: it goes to the load under way, if any.
    static void *loadImage(const char *fileName) {
        ObjectImportBuilder *b = loading;
        if (!b)
            return nullptr;
        if (!fileName) {
            ++b->rejected_;
            return nullptr;
        }
        b->geometry_.images.emplace_back(fileName);
        return reinterpret_cast<void *>(b->geometry_.images.size());
    }
};

ObjectImportBuilder::ObjectImportBuilder(const std::string &fileName, ObjectGeometry room)
    : fileName_(fileName), geometry_(std::move(room)) {
    geometry_.clearKeepingRoom();
    spareMaps_ = std::move(geometry_.vmaps);
    geometry_.vmaps.clear();
    std::reverse(spareMaps_.begin(), spareMaps_.end());
    geometry_.file = fileName;
    record_.result = KH_OBJECT_NOT_RECOGNISED;
    record_.fileName = fileName_.c_str();
    record_.failure = failure_;
    record_.failureLength = kFailureLength;
    record_.data = this;
    record_.done = ObjectImportCalls::done;
    record_.layer = ObjectImportCalls::layer;
    record_.pivot = ObjectImportCalls::pivot;
    record_.point = ObjectImportCalls::point;
    record_.vertexMap = ObjectImportCalls::vertexMap;
    record_.vertexMapValue = ObjectImportCalls::vertexMapValue;
    record_.polygon = ObjectImportCalls::polygon;
    record_.polygonTag = ObjectImportCalls::polygonTag;
    record_.surface = ObjectImportCalls::surface;
    record_.loadImage = ObjectImportCalls::loadImage;
    previous_ = std::exchange(loading, this);
}

ObjectImportBuilder::~ObjectImportBuilder() {
    if (loading == this)
        loading = previous_;
}

std::string ObjectImportBuilder::failure() const {
    // Stops at the first zero or at the buffer's end, so a message that fills the buffer without a
    // terminator is read within bounds.
    return std::string(failure_, std::find(failure_, failure_ + kFailureLength, '\0'));
}

}  // namespace kestrano::headless
