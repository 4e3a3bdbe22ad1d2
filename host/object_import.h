#pragma once
// The host's object-import record as an "ObjectLoader" server builds through
// it: each operation passes the record's own data, and a missing optional
// one does nothing.

#include <string_view>

#include "hostapi/object_import.h"

namespace kestrano::host {

class ObjectImport {
public:
    /// Borrows `record`, which outlives this.
    explicit ObjectImport(KhObjectImport &record) : r_(record) {}

    /// Whether the record has every operation a build needs (done, layer,
    /// pivot, point, vertex map and value, polygon, tag and surface).
    bool complete() const;

    const char *fileName() const { return r_.fileName; }
    void setResult(int result) { r_.result = result; }
    int result() const { return r_.result; }
    /// Puts `text` into the failure buffer, cut to its length.
    void fail(std::string_view text);

    void done() { r_.done(r_.data); }
    void layer(int index, const char *name) { r_.layer(r_.data, index, name); }
    void pivot(const float pivot[3]) { r_.pivot(r_.data, pivot); }
    KhPointId point(const float position[3]) { return r_.point(r_.data, position); }
    void vertexMap(unsigned int type, int dimension, const char *name) { r_.vertexMap(r_.data, type, dimension, name); }
    void vertexMapValue(KhPointId point, const float *values) { r_.vertexMapValue(r_.data, point, values); }
    KhPolygonId polygon(unsigned int type, int flags, int count, const KhPointId *points) {
        return r_.polygon(r_.data, type, flags, count, points);
    }
    void polygonTag(KhPolygonId polygon, unsigned int tagType, const char *tag) {
        r_.polygonTag(r_.data, polygon, tagType, tag);
    }
    /// `size` is the whole "SURF" chunk body's, names included; `bytes` what follows the names.
    void surface(const char *name, const char *source, int size, const void *bytes) {
        r_.surface(r_.data, name, source, size, const_cast<void *>(bytes));
    }
    /// An image by file name; nothing when the host cannot load images here.
    void image(const char *fileName) {
        if (r_.loadImage != nullptr)
            r_.loadImage(fileName);
    }

    /// The operations a build calls per point, value and polygon, taken
    /// once: a loop over a large mesh then calls them without reading the
    /// record again after every call, as it must when the record is read
    /// through (any call might have changed it, as far as the compiler knows).
    class Operations {
    public:
        KhPointId point(const float position[3]) const { return point_(data_, position); }
        void vertexMapValue(KhPointId point, const float *values) const { value_(data_, point, values); }
        KhPolygonId polygon(unsigned int type, int flags, int count, const KhPointId *points) const {
            return polygon_(data_, type, flags, count, points);
        }
        void polygonTag(KhPolygonId polygon, unsigned int tagType, const char *tag) const {
            tag_(data_, polygon, tagType, tag);
        }

    private:
        friend class ObjectImport;
        decltype(KhObjectImport::point) point_;
        decltype(KhObjectImport::vertexMapValue) value_;
        decltype(KhObjectImport::polygon) polygon_;
        decltype(KhObjectImport::polygonTag) tag_;
        void *data_;
    };
    /// Valid while the record is complete() and unchanged.
    Operations operations() const {
        Operations o;
        o.point_ = r_.point;
        o.value_ = r_.vertexMapValue;
        o.polygon_ = r_.polygon;
        o.tag_ = r_.polygonTag;
        o.data_ = r_.data;
        return o;
    }

private:
    KhObjectImport &r_;
};

}  // namespace kestrano::host
