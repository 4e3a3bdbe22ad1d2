/*
 * Collects what an object loader reports through C callbacks into an ObjectGeometry. The
 * constructor fills a record with function pointers and with the builder itself as `host`; the
 * callbacks get that pointer back and add to the one geometry. Points must come before the map
 * values and polygons that name them, since identifiers are checked against the points held at the
 * time of the call. Elements that fail their checks are refused and counted in `rejected_`.
 * Besides the calls for single elements there are, if asked for, calls that take whole blocks.
 */
#include "headless/object_import_builder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <vector>

#include "headless/huge_pages.h"

namespace kestrano::headless {

namespace {

// Room for this many points is taken at the first point, and four times as
// much whenever it is full: growing a large mesh's points by doubling would
// copy them a score of times. Room never used costs address space only.
constexpr std::size_t kFirstPointRoom = std::size_t{1} << 16;

ObjectImportBuilder &builderOf(void *host) { return *static_cast<ObjectImportBuilder *>(host); }

// Identifiers are index + 1, so that none is null.
template <typename Id>
Id idOf(std::size_t index) {
    // A number in a pointer's type, not to be dereferenced: index 0 gives 1, index 4 gives 5.
    return reinterpret_cast<Id>(static_cast<std::uintptr_t>(index) + 1);
}

// Undoes idOf and refuses what lies outside the list: with a count of 5, identifiers 1 to 5 give
// indices 0 to 4, while null or 6 gives false and leaves `index` untouched.
template <typename Id>
bool indexOf(Id id, std::size_t count, std::size_t &index) {
    const std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(id);
    if (raw == 0 || raw > count)
        return false;
    index = static_cast<std::size_t>(raw - 1);
    return true;
}

}  // namespace

struct ObjectImportCalls {
    // No exception may leave the host through the loader's frames: a block
    // the host has no memory for is refused instead.
    template <typename Step>
    static bool withoutThrowing(ObjectImportBuilder &b, Step step) {
        try {
            step();
            return true;
        } catch (const std::exception &) {
            // The refusal is counted here, so callers return their failure value without counting
            // it again.
            ++b.rejected_;
            return false;
        }
    }

    static void done(void *host) { ++builderOf(host).done_; }

    static void layer(void *host, int index, const char *name) {
        ObjectGeometry &g = builderOf(host).geometry_;
        // There is one layer per geometry: a second call replaces number and name, while points
        // and polygons go on in the same lists.
        g.layer = index;
        g.layerName = name ? name : "";
    }

    static void pivot(void *host, const float pivot[3]) {
        if (pivot)
            for (std::size_t i = 0; i < 3; ++i)
                builderOf(host).geometry_.pivot[i] = pivot[i];
    }

    static KhPointId point(void *host, const float position[3]) {
        ObjectGeometry &g = builderOf(host).geometry_;
        if (!position) {
            ++builderOf(host).rejected_;
            return nullptr;
        }
        // Room kept from an earlier geometry is used up before more is asked for. Starting from
        // nothing, the room goes 65536, 262144, 1048576 points; the test against a quarter of
        // max_size keeps the product from overflowing.
        if (g.points.size() == g.points.capacity())
            try {
                const std::size_t room = g.points.capacity();
                g.points.reserve(room < g.points.max_size() / 4 ? std::max(kFirstPointRoom, 4 * room)
                                                                : g.points.max_size());
            } catch (const std::exception &) {
                // Without the room the point still goes in, only slower.
            }
        g.points.push_back({position[0], position[1], position[2]});
        return idOf<KhPointId>(g.points.size() - 1);
    }

    static void vertexMap(void *host, unsigned int type, int dimension, const char *name) {
        ObjectImportBuilder &b = builderOf(host);
        if (dimension < 0 || dimension > 64) {
            ++b.rejected_;
            // Closes the map, so that values meant for the refused one are refused as well instead
            // of landing in the map before it.
            b.mapOpen_ = false;
            return;
        }
        VertexMapModel map;
        // Starts from an emptied map of the geometry handed to the constructor, if one is left, to
        // reuse its arrays.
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
        // An index and not a pointer, because adding the next map may move the vector's elements.
        b.currentMapIndex_ = b.geometry_.vmaps.size() - 1;
        b.mapOpen_ = true;
    }

    static void vertexMapValue(void *host, KhPointId point, const float *values) {
        ObjectImportBuilder &b = builderOf(host);
        std::size_t index = 0;
        if (!b.mapOpen_ || !values || !indexOf(point, b.geometry_.points.size(), index)) {
            ++b.rejected_;
            return;
        }
        VertexMapModel &map = b.geometry_.vmaps[b.currentMapIndex_];
        map.values.set(static_cast<std::uint32_t>(index), values, map.dimension);
    }

    static KhPolygonId polygon(void *host, unsigned int type, int, int count, const KhPointId *points) {
        ObjectImportBuilder &b = builderOf(host);
        if (count < 0 || (count > 0 && !points)) {
            ++b.rejected_;
            return nullptr;
        }
        // Polygons of up to eight corners need no allocation here; `more` serves larger ones and
        // must live as long as `corners` points into it.
        std::uint32_t inPlace[8];
        std::vector<std::uint32_t> more;
        std::uint32_t *corners = inPlace;
        if (static_cast<std::size_t>(count) > std::size(inPlace)) {
            more.resize(static_cast<std::size_t>(count));
            corners = more.data();
        }
        const std::size_t pointCount = b.geometry_.points.size();
        // The corners are all checked before the list is touched, so one unknown point refuses the
        // polygon without leaving part of it behind.
        for (int i = 0; i < count; ++i) {
            std::size_t index = 0;
            if (!indexOf(points[i], pointCount, index)) {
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
        return idOf<KhPolygonId>(polygons.add(type, corners, static_cast<std::size_t>(count)));
    }

    static int points(void *host, int count, const float *positions, int stride) {
        ObjectImportBuilder &b = builderOf(host);
        std::vector<std::array<float, 3>> &points = b.geometry_.points;
        if (count < 0 || stride < 0 || (count > 0 && !positions) ||
            static_cast<std::size_t>(count) > points.max_size() - points.size()) {
            ++b.rejected_;
            return -1;
        }
        const auto *bytes = reinterpret_cast<const unsigned char *>(positions);
        const std::size_t at = points.size();
        if (!withoutThrowing(b, [&] {
                growRoom(points, at + static_cast<std::size_t>(count));
                points.resize(at + static_cast<std::size_t>(count));
            }))
            return -1;
        // `stride` counts bytes from one position to the next: 12 is tightly packed, 16 skips 4
        // bytes after each, 0 repeats the first. memcpy makes no demand on alignment.
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
            std::memcpy(points[at + i].data(), bytes + i * static_cast<std::size_t>(stride), sizeof(float[3]));
        return 0;
    }

    static int vertexMapValues(void *host, int first, int count, const float *values, int stride) {
        ObjectImportBuilder &b = builderOf(host);
        const std::size_t pointCount = b.geometry_.points.size();
        // Checking `first` before subtracting it keeps the difference from wrapping. With 10
        // points, first 8 and count 2 pass, count 3 is refused, and first 10 passes with count 0.
        if (!b.mapOpen_ || first < 0 || count < 0 || stride < 0 || (count > 0 && !values) ||
            static_cast<std::size_t>(first) > pointCount ||
            static_cast<std::size_t>(count) > pointCount - static_cast<std::size_t>(first)) {
            ++b.rejected_;
            return -1;
        }
        VertexMapModel &map = b.geometry_.vmaps[b.currentMapIndex_];
        return withoutThrowing(b,
                               [&] {
                                   map.values.setRun(static_cast<std::uint32_t>(first), static_cast<std::size_t>(count),
                                                     values, static_cast<std::size_t>(stride), map.dimension);
                               })
                   ? 0
                   : -1;
    }

    static int polygons(void *host, unsigned int type, int, int size, int count, const int *places) {
        ObjectImportBuilder &b = builderOf(host);
        PolygonList &polygons = b.geometry_.polygons;
        // The corner total must fit a signed 32-bit number, tested by division so that no product
        // can overflow: with size 3, up to 715827882 polygons pass. The test of size comes first,
        // so size 0 does not divide.
        if (size < 0 || count < 0 || (size > 0 && count > 0 && !places) ||
            (size > 0 && static_cast<std::size_t>(count) > static_cast<std::size_t>(INT32_MAX) / size)) {
            ++b.rejected_;
            return -1;
        }
        // Set inside the step because withoutThrowing reports exceptions alone. A run turned down
        // without an exception is counted separately below, so either failure counts once.
        bool added = false;
        if (!withoutThrowing(b, [&] {
                added = polygons.addRun(type, static_cast<std::size_t>(size), static_cast<std::size_t>(count), places,
                                        b.geometry_.points.size());
            }))
            return -1;
        if (!added) {
            ++b.rejected_;
            return -1;
        }
        return 0;
    }

    static int polygonTags(void *host, int first, int count, unsigned int tagType, const char *tag) {
        ObjectImportBuilder &b = builderOf(host);
        const std::size_t polygonCount = b.geometry_.polygons.size();
        if (!tag || first < 0 || count < 0 || static_cast<std::size_t>(first) > polygonCount ||
            static_cast<std::size_t>(count) > polygonCount - static_cast<std::size_t>(first)) {
            ++b.rejected_;
            return -1;
        }
        // Other kinds of tag are accepted and ignored, and still give 0.
        if (tagType == KH_POLYGON_TAG_SURFACE)
            b.geometry_.polygons.setSurfaceRange(static_cast<std::size_t>(first), static_cast<std::size_t>(count), tag);
        return 0;
    }

    static void polygonTag(void *host, KhPolygonId polygon, unsigned int tagType, const char *tag) {
        ObjectImportBuilder &b = builderOf(host);
        std::size_t index = 0;
        if (!tag || !indexOf(polygon, b.geometry_.polygons.size(), index)) {
            ++b.rejected_;
            return;
        }
        if (tagType == KH_POLYGON_TAG_SURFACE)
            b.geometry_.polygons.setSurface(index, tag);
    }

    static void surface(void *host, const char *name, const char *source, int, const void *data, int dataLength) {
        ObjectImportBuilder &b = builderOf(host);
        if (!name || dataLength < 0 || (dataLength > 0 && !data)) {
            ++b.rejected_;
            return;
        }
        SurfaceDefinition surface;
        surface.name = name;
        surface.source = source ? source : "";
        const auto *bytes = static_cast<const unsigned char *>(data);
        // The bytes are copied, so the loader's buffer need not outlive the call. With length 0
        // `data` may be null.
        surface.data.assign(bytes, bytes + dataLength);
        b.geometry_.surfaces.push_back(std::move(surface));
    }

    static int image(void *host, const char *fileName) {
        ObjectImportBuilder &b = builderOf(host);
        if (!fileName) {
            ++b.rejected_;
            return -1;
        }
        b.geometry_.images.emplace_back(fileName);
        // A plain index from 0, unlike the identifiers of points and polygons, so refusal is
        // marked by -1.
        return static_cast<int>(b.geometry_.images.size() - 1);
    }
};

ObjectImportBuilder::ObjectImportBuilder(const std::string &fileName, ObjectGeometry room, LoaderCalls calls)
    : fileName_(fileName), geometry_(std::move(room)) {
    // Order matters: the maps are emptied first, keeping their arrays, then moved aside as spares.
    // The clear after the move makes sure `vmaps` is empty, which a moved-from vector need not be.
    // The reversal lets pop_back hand out the first map first, so the maps of a similar object
    // meet arrays of about their size.
    geometry_.clearKeepingRoom();
    spareMaps_ = std::move(geometry_.vmaps);
    geometry_.vmaps.clear();
    std::reverse(spareMaps_.begin(), spareMaps_.end());
    geometry_.file = fileName;
    record_.result = KH_OBJECT_NOT_RECOGNISED;
    // The record points into this object: the name's characters, the failure buffer and `this`. It
    // can be used only while the builder lives at the same address.
    record_.fileName = fileName_.c_str();
    record_.failure = failure_;
    record_.failureLength = kFailureLength;
    record_.host = this;
    record_.done = ObjectImportCalls::done;
    record_.layer = ObjectImportCalls::layer;
    record_.pivot = ObjectImportCalls::pivot;
    record_.point = ObjectImportCalls::point;
    record_.vertexMap = ObjectImportCalls::vertexMap;
    record_.vertexMapValue = ObjectImportCalls::vertexMapValue;
    record_.polygon = ObjectImportCalls::polygon;
    record_.polygonTag = ObjectImportCalls::polygonTag;
    record_.surface = ObjectImportCalls::surface;
    record_.image = ObjectImportCalls::image;
    if (calls == LoaderCalls::WithBlocks) {
        record_.points = ObjectImportCalls::points;
        record_.vertexMapValues = ObjectImportCalls::vertexMapValues;
        record_.polygons = ObjectImportCalls::polygons;
        record_.polygonTags = ObjectImportCalls::polygonTags;
    }
}

std::string ObjectImportBuilder::failure() const {
    // Stops at the first zero or at the buffer's end, so a message that fills the buffer without a
    // terminator is read within bounds.
    return std::string(failure_, std::find(failure_, failure_ + kFailureLength, '\0'));
}

}  // namespace kestrano::headless
