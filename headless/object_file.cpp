/*
 * Turns LWO2 bytes into an ObjectGeometry and back, and packs one surface with its images into a
 * surface file. For reading, a Bytes cursor over the file is cut into one for the form and then
 * one for each chunk, and the read functions move chunk data into a shared Reading. Order matters
 * there: indices are checked against the points, polygons and tags gathered so far, so those must
 * come first. For writing, an Out buffer is filled with a chunk's body and then wrapped by
 * Out::chunk, innermost first, so that sizes are known when headers are written.
 */
#include "headless/object_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "headless/host_error.h"

namespace kestrano::headless {

namespace {

// Big-endian reads over one span; every read is checked against the end.
class Bytes {
public:
    // Keeps a reference to `path`, so the string must outlive this cursor and those cut from it.
    // `base` is where the span starts in the whole file.
    Bytes(std::span<const unsigned char> bytes, std::size_t base, const std::string &path)
        : bytes_(bytes), base_(base), path_(path) {}

    std::size_t left() const { return bytes_.size() - at_; }
    bool atEnd() const { return at_ >= bytes_.size(); }
    std::size_t offset() const { return base_ + at_; }

    [[noreturn]] void fail(const std::string &what) const {
        throw HostError("The object file \"" + path_ + "\" cannot be read: " + what + " at byte " +
                        std::to_string(offset()) + ".");
    }

    // The length is compared with what is left rather than added to the position, so a huge size
    // from the file cannot wrap round. The position moves after the check, so a failure here
    // reports where the piece would have started.
    std::span<const unsigned char> take(std::size_t n, const char *what) {
        if (n > left())
            fail(std::string(what) + " runs past its end");
        std::span<const unsigned char> piece = bytes_.subspan(at_, n);
        at_ += n;
        return piece;
    }
    std::uint32_t u16(const char *what) {
        auto b = take(2, what);
        return (std::uint32_t{b[0]} << 8) | b[1];
    }
    std::uint32_t u32(const char *what) {
        auto b = take(4, what);
        return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    }
    float f32(const char *what) {
        std::uint32_t v = u32(what);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    std::string tag(const char *what) {
        auto b = take(4, what);
        return std::string(b.begin(), b.end());
    }
    // A zero-terminated name padded to an even length.
    std::string s0(const char *what) {
        std::size_t end = at_;
        while (end < bytes_.size() && bytes_[end] != 0)
            ++end;
        if (end >= bytes_.size())
            fail(std::string(what) + " has no terminating zero");
        std::string text(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(end));
        // Counts the zero and rounds up to even: "abc" uses 4 bytes, "ab" uses 3 and so takes 4.
        // The min below lets the last name in a span go without its pad byte.
        std::size_t used = end - at_ + 1;
        used += used % 2;
        take(std::min(used, left()), what);
        return text;
    }
    // An index of two or four bytes, told apart by its first byte, which is looked at without
    // being taken. FF 01 00 00 gives 0x010000, or 65536, once the marker byte is masked off; 01 00
    // gives 256.
    std::uint32_t vx(const char *what) {
        if (left() >= 1 && bytes_[at_] == 0xFF)
            return u32(what) & 0x00FFFFFFu;
        return u16(what);
    }
    // Cuts the next n bytes off as a cursor of their own and moves this one past them, so whatever
    // the reader of the piece leaves unread is skipped. The new base keeps offsets in error
    // messages counted from the start of the file.
    Bytes sub(std::size_t n, const char *what) {
        const std::size_t start = at_;
        take(n, what);
        return Bytes(bytes_.subspan(start, n), base_ + start, path_);
    }

private:
    std::span<const unsigned char> bytes_;
    std::size_t base_;
    const std::string &path_;
    std::size_t at_ = 0;
};

// What the chunk readers share while one file is parsed. The geometry is handed out at the end, so
// an exception part way leaves no half-read object with the caller.
struct Reading {
    ObjectGeometry geometry;
    std::vector<std::string> tags;
    // How many points came before the latest "PNTS" chunk; added to the indices that follow it.
    // polygonBase does the same for "POLS" and "PTAG".
    std::size_t pointBase = 0;
    std::size_t polygonBase = 0;
    bool layerSeen = false;
};

// The first layer gives the geometry its number, pivot and name. Later ones are still parsed, and
// so checked, but dropped; their points and polygons join the same lists. A parent number after
// the name is left unread.
void readLayer(Bytes &chunk, Reading &r) {
    const int number = static_cast<int>(chunk.u16("the layer number"));
    chunk.u16("the layer flags");
    std::array<float, 3> pivot{};
    for (float &v : pivot)
        v = chunk.f32("the layer pivot");
    std::string name = chunk.s0("the layer name");
    if (!r.layerSeen) {
        r.geometry.layer = number;
        r.geometry.pivot = pivot;
        r.geometry.layerName = name;
        r.layerSeen = true;
    }
}

void readPoints(Bytes &chunk, Reading &r) {
    if (chunk.left() % 12 != 0)
        chunk.fail("a points chunk whose size is not a whole number of points");
    // Set before the points are added: with 100 points already held, index 0 after this chunk
    // means point 100.
    r.pointBase = r.geometry.points.size();
    while (!chunk.atEnd()) {
        std::array<float, 3> p{};
        for (float &v : p)
            v = chunk.f32("a point");
        r.geometry.points.push_back(p);
    }
}

std::uint32_t pointIndex(Bytes &chunk, const Reading &r, const char *what) {
    const std::uint64_t index = std::uint64_t{chunk.vx(what)} + r.pointBase;
    if (index >= r.geometry.points.size())
        chunk.fail(std::string(what) + " names point " + std::to_string(index) + " of " +
                   std::to_string(r.geometry.points.size()));
    return static_cast<std::uint32_t>(index);
}

void readVertexMap(Bytes &chunk, Reading &r) {
    VertexMapModel read;
    read.type = chunk.tag("the vertex map type");
    read.dimension = static_cast<int>(chunk.u16("the vertex map dimension"));
    read.name = chunk.s0("the vertex map name");
    VertexMapModel *map = nullptr;
    // A map with the same type, name and dimension continues the earlier one, so a map split over
    // several layers ends up whole. A differing dimension makes a separate map, as the entries of
    // one map share its dimension.
    for (VertexMapModel &known : r.geometry.vmaps)
        if (known.type == read.type && known.name == read.name && known.dimension == read.dimension)
            map = &known;
    if (!map) {
        r.geometry.vmaps.push_back(read);
        map = &r.geometry.vmaps.back();
    }
    while (!chunk.atEnd()) {
        const std::uint32_t point = pointIndex(chunk, r, "a vertex map entry");
        std::vector<float> values(static_cast<std::size_t>(map->dimension));
        for (float &v : values)
            v = chunk.f32("a vertex map value");
        map->values.set(point, values.data(), map->dimension);
    }
}

void readPolygons(Bytes &chunk, Reading &r) {
    const std::uint32_t type = fourccCode(chunk.tag("the polygon type"));
    r.polygonBase = r.geometry.polygons.size();
    std::uint32_t corners[0x03FF];
    while (!chunk.atEnd()) {
        // The low ten bits are the count and the rest are dropped: 0x0403 gives 3 corners. The
        // mask also keeps the count within the 1023 places of `corners`.
        const std::uint32_t count = chunk.u16("a polygon's corner count") & 0x03FFu;
        for (std::uint32_t i = 0; i < count; ++i)
            corners[i] = pointIndex(chunk, r, "a polygon corner");
        r.geometry.polygons.add(type, corners, count);
    }
}

void readPolygonTags(Bytes &chunk, Reading &r) {
    if (chunk.tag("the polygon tag type") != "SURF")
        return;
    while (!chunk.atEnd()) {
        // Polygons count from the latest "POLS" chunk, so tags must be read before the next one
        // moves the base. The tag index counts over the names read up to now.
        const std::uint64_t polygon = std::uint64_t{chunk.vx("a polygon tag")} + r.polygonBase;
        const std::uint32_t tag = chunk.u16("a polygon tag's index");
        if (polygon >= r.geometry.polygons.size())
            chunk.fail("a polygon tag names polygon " + std::to_string(polygon));
        if (tag >= r.tags.size())
            chunk.fail("a polygon tag names tag " + std::to_string(tag));
        r.geometry.polygons.setSurface(static_cast<std::size_t>(polygon), r.tags[tag]);
    }
}

void readSurface(Bytes &chunk, Reading &r) {
    SurfaceDefinition surface;
    surface.name = chunk.s0("the surface name");
    surface.source = chunk.s0("the surface source name");
    auto rest = chunk.take(chunk.left(), "the surface");
    surface.data.assign(rest.begin(), rest.end());
    r.geometry.surfaces.push_back(std::move(surface));
}

// The clip's own index is read past and not kept; images are numbered by their order in `images`.
// Sub-chunks have a four-byte tag and a two-byte size, hence the loop's limit of 6, and fewer
// bytes than that at the end are ignored.
void readClip(Bytes &chunk, Reading &r) {
    chunk.u32("the clip index");
    while (chunk.left() >= 6) {
        const std::string tag = chunk.tag("a clip sub-chunk");
        const std::uint32_t size = chunk.u16("a clip sub-chunk size");
        Bytes sub = chunk.sub(size, "a clip sub-chunk");
        if (size % 2 && !chunk.atEnd())
            chunk.take(1, "a pad byte");
        if (tag == "STIL")
            r.geometry.images.push_back(sub.s0("an image file name"));
    }
}

// Byte writing for the writer, big-endian.
struct Out {
    std::vector<unsigned char> bytes;
    void u8(unsigned v) { bytes.push_back(static_cast<unsigned char>(v)); }
    void u16(std::uint32_t v) {
        u8((v >> 8) & 0xFF);
        u8(v & 0xFF);
    }
    void u32(std::uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void f32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void tag(const std::string &t) {
        for (std::size_t i = 0; i < 4; ++i)
            u8(i < t.size() ? static_cast<unsigned char>(t[i]) : ' ');
    }
    void s0(const std::string &s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        u8(0);
        // The zero counts towards the length: "ab" makes 3 bytes and gets a second zero, "abc"
        // makes 4 and does not.
        if ((s.size() + 1) % 2)
            u8(0);
    }
    void vx(std::uint32_t i) {
        // From 0xFF00 on, a two-byte form would start with FF and be taken for the long form. So
        // 65279 is written as FE FF, and 65280 as FF 00 FF 00.
        if (i < 0xFF00)
            u16(i);
        else
            u32(0xFF000000u | i);
    }
    void raw(const std::vector<unsigned char> &b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    // The size written leaves out the pad byte, which the reader skips by testing the size for
    // oddness. The limit keeps the size within its 32 bits.
    void chunk(const char *t, const Out &body) {
        if (body.bytes.size() > std::numeric_limits<std::uint32_t>::max() - 16)
            throw HostError("The object is too large for an object file.");
        tag(t);
        u32(static_cast<std::uint32_t>(body.bytes.size()));
        raw(body.bytes);
        if (body.bytes.size() % 2)
            u8(0);
    }
};

}  // namespace

ObjectGeometry parseObjectFile(std::span<const unsigned char> bytes, const std::string &path) {
    Bytes file(bytes, 0, path);
    if (file.left() < 12 || file.tag("the form") != "FORM")
        file.fail("no \"FORM\" header");
    const std::uint32_t formSize = file.u32("the form size");
    // A form size larger than the bytes at hand is cut down to them, so a shortened file is judged
    // by its chunks instead of being refused here. Bytes after the form are not read.
    Bytes form = file.sub(std::min<std::size_t>(formSize, file.left()), "the form");
    if (form.tag("the form type") != "LWO2")
        form.fail("the form is not of type \"LWO2\"");
    Reading r;
    r.geometry.file = path;
    while (form.left() >= 8) {
        const std::string tag = form.tag("a chunk tag");
        const std::uint32_t size = form.u32("a chunk size");
        Bytes chunk = form.sub(size, ("the \"" + tag + "\" chunk").c_str());
        if (size % 2 && !form.atEnd())
            form.take(1, "a pad byte");
        if (tag == "TAGS") {
            while (!chunk.atEnd())
                r.tags.push_back(chunk.s0("a tag"));
        } else if (tag == "LAYR") {
            readLayer(chunk, r);
        } else if (tag == "PNTS") {
            readPoints(chunk, r);
        } else if (tag == "VMAP") {
            readVertexMap(chunk, r);
        } else if (tag == "POLS") {
            readPolygons(chunk, r);
        } else if (tag == "PTAG") {
            readPolygonTags(chunk, r);
        } else if (tag == "SURF") {
            readSurface(chunk, r);
        } else if (tag == "CLIP") {
            readClip(chunk, r);
        }
    }
    // A member of a local is not moved on return by itself; without std::move the whole geometry
    // would be copied.
    return std::move(r.geometry);
}

ObjectGeometry readObjectFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw HostError("The object file \"" + path + "\" cannot be opened.");
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw HostError("The object file \"" + path + "\" cannot be read.");
    return parseObjectFile(bytes, path);
}

std::vector<unsigned char> objectFileBytes(const ObjectGeometry &g) {
    std::vector<std::string> tags;
    // Gives a name's place in `tags`, adding it if it is new. Both loops below must run before
    // "TAGS" is written; a name first met later would get an index the chunk has no entry for.
    auto tagIndex = [&tags](const std::string &name) {
        for (std::size_t i = 0; i < tags.size(); ++i)
            if (tags[i] == name)
                return static_cast<std::uint32_t>(i);
        tags.push_back(name);
        return static_cast<std::uint32_t>(tags.size() - 1);
    };
    for (const std::string &name : g.polygons.usedSurfaces())
        tagIndex(name);
    for (const SurfaceDefinition &s : g.surfaces)
        tagIndex(s.name);

    Out form;
    form.tag("LWO2");
    Out body;
    for (const std::string &t : tags)
        body.s0(t);
    form.chunk("TAGS", body);

    body = {};
    body.u16(static_cast<std::uint32_t>(g.layer));
    body.u16(0);
    for (float v : g.pivot)
        body.f32(v);
    body.s0(g.layerName);
    form.chunk("LAYR", body);

    body = {};
    for (const auto &p : g.points)
        for (float v : p)
            body.f32(v);
    form.chunk("PNTS", body);

    for (const VertexMapModel &map : g.vmaps) {
        body = {};
        body.tag(map.type);
        body.u16(static_cast<std::uint32_t>(map.dimension));
        body.s0(map.name);
        for (const auto &[point, values] : map.values) {
            body.vx(point);
            // An entry gets exactly `dimension` floats, filled up with zeros if the map holds
            // fewer, because the reader finds the next entry by that count.
            for (int i = 0; i < map.dimension; ++i)
                body.f32(static_cast<std::size_t>(i) < values.size() ? values[static_cast<std::size_t>(i)] : 0.0f);
        }
        form.chunk("VMAP", body);
    }

    // One "POLS" per run of a type; "PTAG" indices count from the run's start.
    for (std::size_t start = 0; start < g.polygons.size();) {
        // Types A, A, B give the runs 0 to 1 and 2 to 2. Polygon 2 is then tagged as 0, and the
        // reader adds its polygonBase of 2 back.
        std::size_t end = start;
        const std::uint32_t type = g.polygons.typeCode(start);
        while (end < g.polygons.size() && g.polygons.typeCode(end) == type)
            ++end;
        body = {};
        body.tag(fourccText(type));
        for (std::size_t i = start; i < end; ++i) {
            const CornerSpan corners = g.polygons.corners(i);
            if (corners.size() > 0x03FF)
                throw HostError("A polygon has more corners than an object file holds.");
            body.u16(static_cast<std::uint32_t>(corners.size()));
            for (std::uint32_t point : corners)
                body.vx(point);
        }
        form.chunk("POLS", body);
        body = {};
        body.tag("SURF");
        // Polygons without a surface name get no entry, and a run without entries gets no "PTAG"
        // at all.
        bool tagged = false;
        for (std::size_t i = start; i < end; ++i)
            if (const std::string &surface = g.polygons.surface(i); !surface.empty()) {
                body.vx(static_cast<std::uint32_t>(i - start));
                body.u16(tagIndex(surface));
                tagged = true;
            }
        if (tagged)
            form.chunk("PTAG", body);
        start = end;
    }

    for (const SurfaceDefinition &s : g.surfaces) {
        body = {};
        body.s0(s.name);
        body.s0(s.source);
        body.raw(s.data);
        form.chunk("SURF", body);
    }
    for (std::size_t i = 0; i < g.images.size(); ++i) {
        body = {};
        body.u32(static_cast<std::uint32_t>(i + 1));
        Out still;
        still.s0(g.images[i]);
        body.tag("STIL");
        body.u16(static_cast<std::uint32_t>(still.bytes.size()));
        body.raw(still.bytes);
        form.chunk("CLIP", body);
    }

    Out file;
    file.chunk("FORM", form);
    return std::move(file.bytes);
}

namespace {

void writeFile(const std::vector<unsigned char> &bytes, const std::string &path, const char *what) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw HostError(std::string("The ") + what + " \"" + path + "\" cannot be created.");
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the check after it also catches a disk that fills
    // up at the end.
    out.close();
    if (!out)
        throw HostError(std::string("The ") + what + " \"" + path + "\" could not be written whole.");
}

}  // namespace

void writeObjectFile(const ObjectGeometry &geometry, const std::string &path) {
    writeFile(objectFileBytes(geometry), path, "object file");
}

std::vector<unsigned char> surfaceFileBytes(const SurfaceDefinition &surface, const std::vector<std::string> &images) {
    Out pdat;
    for (int i = 0; i < 12; ++i)
        pdat.u8(0);
    for (std::size_t i = 0; i < images.size(); ++i) {
        Out clip;
        clip.u32(static_cast<std::uint32_t>(i + 1));
        Out still;
        still.s0(images[i]);
        clip.tag("STIL");
        // "STIL" is written by hand because its size has two bytes, where Out::chunk writes four.
        clip.u16(static_cast<std::uint32_t>(still.bytes.size()));
        clip.raw(still.bytes);
        pdat.chunk("CLIP", clip);
    }
    Out surf;
    surf.s0(surface.name);
    surf.s0(surface.source);
    surf.raw(surface.data);
    pdat.chunk("SURF", surf);
    Out form;
    form.tag("SURF");
    form.chunk("PDAT", pdat);
    Out file;
    file.chunk("FORM", form);
    return std::move(file.bytes);
}

void writeSurfaceFile(const SurfaceDefinition &surface, const std::vector<std::string> &images,
                      const std::string &path) {
    writeFile(surfaceFileBytes(surface, images), path, "surface file");
}

}  // namespace kestrano::headless
