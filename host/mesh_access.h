#pragma once
// An object's mesh as the host's mesh info shows it, read by place: the
// host names points and polygons by identifiers met in its scans, so each
// kind is scanned once, when first asked for, and its identifiers kept in
// scan order. Everything answers safely on an empty access (no mesh).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "hostapi/item_id.h"
#include "hostapi/mesh_access.h"

namespace kestrano::host {

class MeshAccess {
public:
    /// The mesh of an object from "LW Object Info 9" (its frozen form when
    /// `frozen`); empty when the host gives none.
    static MeshAccess ofObject(KhItemId object, bool frozen);

    MeshAccess() = default;
    /// Takes `info` (may be null), which it gives back to the host when destroyed.
    explicit MeshAccess(KhMeshInfo *info) : info_(info) {}
    MeshAccess(MeshAccess &&other) noexcept;
    MeshAccess &operator=(MeshAccess &&other) noexcept;
    MeshAccess(const MeshAccess &) = delete;
    MeshAccess &operator=(const MeshAccess &) = delete;
    ~MeshAccess();

    explicit operator bool() const { return info_ != nullptr; }

    /// Points and polygons as the scans met them. The first call of each
    /// kind scans (and may throw std::bad_alloc).
    int pointCount() const;
    int polygonCount() const;
    /// The identifier at a place; null outside.
    KhPointId pointId(int point) const {
        const std::vector<void *> &ids = points().ids;
        return point >= 0 && static_cast<std::size_t>(point) < ids.size()
                   ? static_cast<KhPointId>(ids[static_cast<std::size_t>(point)])
                   : nullptr;
    }
    /// The place of an identifier the host gave; -1 for one it never did.
    int pointIndex(KhPointId point) const { return points().indexOf(point); }

    /// The point at rest in object space, and where it is now in the world
    /// after every deformation; zeros outside the points.
    void position(int point, float out[3]) const;
    void finalPosition(int point, float out[3]) const;

    /// The polygon's type (0 outside; a face when the host tells no types),
    /// its corners (0 outside), and the place of the point at a corner (-1
    /// outside or for a point the scan never met).
    unsigned int polygonType(int polygon) const;
    int polygonSize(int polygon) const;
    /// Inline with the look-ups it makes: the exporter asks once per corner.
    int polygonPoint(int polygon, int corner) const {
        const KhPolygonId id = polygonId(polygon);
        if (id == nullptr || corner < 0 || info_->polygonVertex == nullptr || info_->polygonSize == nullptr ||
            corner >= cornerCount(id))
            return -1;
        return pointIndex(info_->polygonVertex(info_, id, corner));
    }

    /// The places of the points at every corner of the polygon, as
    /// polygonPoint gives them, into `out`: one look-up of the polygon for
    /// all its corners. Empty outside.
    void polygonPoints(int polygon, std::vector<int> &out) const {
        const KhPolygonId id = polygonId(polygon);
        if (id == nullptr || info_->polygonVertex == nullptr || info_->polygonSize == nullptr) {
            out.clear();
            return;
        }
        const int corners = std::max(cornerCount(id), 0);
        // Every entry is written below: a list of the same size is kept as it is.
        out.resize(static_cast<std::size_t>(corners));
        for (int c = 0; c < corners; ++c)
            out[static_cast<std::size_t>(c)] = pointIndex(info_->polygonVertex(info_, id, c));
    }

    /// Looks a point vertex map up; null when the mesh has none of that type
    /// and name. The map pointValue reads stays what it was.
    KhVertexMap *findVertexMap(unsigned int type, const char *name) const;
    /// Makes `map` (null: none) the one pointValue reads.
    void selectVertexMap(KhVertexMap *map) const;
    /// Up to `max` values of the selected map for a point (by place or by the
    /// host's identifier) into `values`; true when the point has values in it.
    bool pointValue(int point, float *values, int max) const;
    /// Inline: a deformation asks once per point.
    bool pointValue(KhPointId point, float *values, int max) const {
        if (selected_ == nullptr || point == nullptr || values == nullptr || info_->pointValue == nullptr)
            return false;
        // The host writes the whole dimension, which may be more than the caller holds.
        float *into = dimension_ <= max ? values : room_.data();
        if (info_->pointValue(info_, point, into) == 0)
            return false;
        if (into != values)
            std::copy(into, into + std::max(max, 0), values);
        return true;
    }

private:
    // Identifiers in scan order, and the way back from one to its place:
    // arithmetic while they lie at equal steps (as the host's own arrays
    // give them), a table otherwise.
    struct Places {
        std::vector<void *> ids;
        bool scanned = false;
        bool evenSteps = false;
        std::uintptr_t first = 0, step = 0;
        // log2 of the step when it is a power of two: no division then.
        int stepShift = -1;
        mutable std::unordered_map<void *, int> table;
        mutable bool tabled = false;
        // Inline for the usual identifiers, one per place at a step of a
        // power of two: the callers ask once per corner.
        int indexOf(void *id) const {
            if (id != nullptr && stepShift >= 0) {
                const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(id) - first;
                const std::uintptr_t place = offset >> stepShift;
                return (offset & (step - 1)) == 0 && place < ids.size() ? static_cast<int>(place) : -1;
            }
            return indexOfOther(id);
        }
        int indexOfOther(void *id) const;
    };
    const Places &points() const { return points_.scanned ? points_ : scanPoints(); }
    const Places &polygons() const { return polygons_.scanned ? polygons_ : scanPolygons(); }
    const Places &scanPoints() const;
    const Places &scanPolygons() const;
    KhPolygonId polygonId(int polygon) const {
        const std::vector<void *> &ids = polygons().ids;
        return polygon >= 0 && static_cast<std::size_t>(polygon) < ids.size()
                   ? static_cast<KhPolygonId>(ids[static_cast<std::size_t>(polygon)])
                   : nullptr;
    }
    void release();

    KhMeshInfo *info_ = nullptr;
    mutable Places points_, polygons_;
    // The map pointValue reads, its dimension, and room for its values.
    mutable KhVertexMap *selected_ = nullptr;
    mutable int dimension_ = 0;
    mutable std::vector<float> room_;
    // The corner count of the polygon asked last: its corners are asked
    // one by one right after it.
    mutable KhPolygonId sized_ = nullptr;
    mutable int size_ = 0;
    int cornerCount(KhPolygonId polygon) const {
        if (polygon != sized_) {
            size_ = info_->polygonSize(info_, polygon);
            sized_ = polygon;
        }
        return size_;
    }
};

}  // namespace kestrano::host
