/*
 * Reads a mesh by place numbers while the host works with identifiers. The first question about
 * points or polygons runs the host's scan, which fills a list whose index is the place; later
 * calls go through that list. For points the way back from identifier to place is arithmetic when
 * the identifiers are evenly spaced, and a hash table otherwise. Vertex map values need
 * selectVertexMap before pointValue. The const methods fill mutable caches without locking, so one
 * object must not be shared between threads unguarded.
 */
#include "host/mesh_access.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <utility>

#include "host/host_services.h"

namespace kestrano::host {

namespace {

// A count the host states is only a hint for the room to take.
constexpr int kLargestHint = 1 << 26;

// The host's scan calls this once per identifier, with `data` being the list to fill. Points and
// polygons are both stored as plain pointers, so one template serves both scans.
template <typename Id>
std::size_t keep(void *data, Id id) {
    static_cast<std::vector<void *> *>(data)->push_back(id);
    return 0;
}

}  // namespace

MeshAccess MeshAccess::ofObject(KhItemId object, bool frozen) {
    const KhObjectService *objects = hostServices().objects;
    if (objects == nullptr || objects->meshInfo == nullptr)
        return MeshAccess();
    return MeshAccess(objects->meshInfo(object, frozen ? 1 : 0));
}

// The caches describe the mesh behind info_, so they move with it. The source is left with a null
// info_ and empty lists, and so answers as an empty access.
MeshAccess::MeshAccess(MeshAccess &&other) noexcept
    : info_(std::exchange(other.info_, nullptr)),
      points_(std::move(other.points_)),
      polygons_(std::move(other.polygons_)),
      selected_(std::exchange(other.selected_, nullptr)),
      dimension_(std::exchange(other.dimension_, 0)),
      room_(std::move(other.room_)),
      sized_(std::exchange(other.sized_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

MeshAccess &MeshAccess::operator=(MeshAccess &&other) noexcept {
    if (this != &other) {
        // The old mesh info goes back to the host before info_ is overwritten, since no other
        // pointer to it is kept here.
        release();
        info_ = std::exchange(other.info_, nullptr);
        points_ = std::move(other.points_);
        polygons_ = std::move(other.polygons_);
        selected_ = std::exchange(other.selected_, nullptr);
        dimension_ = std::exchange(other.dimension_, 0);
        room_ = std::move(other.room_);
        sized_ = std::exchange(other.sized_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MeshAccess::~MeshAccess() { release(); }

// Clears info_ alone; the caches stay, so a caller that goes on using the object must replace
// them, as the move assignment does.
void MeshAccess::release() {
    if (info_ != nullptr && info_->destroy != nullptr)
        info_->destroy(info_);
    info_ = nullptr;
}

int MeshAccess::Places::indexOfOther(void *id) const {
    if (id == nullptr || ids.empty())
        return -1;
    const auto raw = reinterpret_cast<std::uintptr_t>(id);
    if (evenSteps) {
        // Unsigned arithmetic: an identifier below `first` wraps to a huge offset. With first
        // 0x1000 and step 24, 0x1030 has offset 48 and gives place 2, while 0x1034 leaves
        // remainder 4 and gives -1.
        const std::uintptr_t offset = raw - first;
        if (offset % step != 0 || offset / step >= ids.size())
            return -1;
        return static_cast<int>(offset / step);
    }
    // The table is built at the first look-up that needs it, so a mesh that is never asked for
    // places does not pay for it.
    if (!tabled) {
        table.reserve(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i)
            table.emplace(ids[i], static_cast<int>(i));
        tabled = true;
    }
    const auto found = table.find(id);
    return found == table.end() ? -1 : found->second;
}

namespace {

// Whether the identifiers lie at equal, non-zero steps from the first.
bool atEvenSteps(const std::vector<void *> &ids, std::uintptr_t &first, std::uintptr_t &step) {
    if (ids.empty())
        return false;
    first = reinterpret_cast<std::uintptr_t>(ids[0]);
    // A single identifier has no neighbour to measure from; step 1 lets only that identifier
    // match, at place 0.
    step = ids.size() > 1 ? reinterpret_cast<std::uintptr_t>(ids[1]) - first : 1;
    // Step 0 means a repeated identifier. The upper bound keeps i * step from overflowing below,
    // and also turns away descending identifiers, whose difference wraps to a huge step.
    if (step == 0 || step > UINTPTR_MAX / ids.size())
        return false;
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (reinterpret_cast<std::uintptr_t>(ids[i]) != first + i * step)
            return false;
    return true;
}

}  // namespace

const MeshAccess::Places &MeshAccess::scanPoints() const {
    if (!points_.scanned && info_ != nullptr && info_->scanPoints != nullptr) {
        points_.scanned = true;
        const int hint = info_->numPoints ? info_->numPoints(info_) : 0;
        // The clamp guards the reservation against a negative or absurd count; a scan that yields
        // more than the hint still grows the list.
        points_.ids.reserve(static_cast<std::size_t>(std::clamp(hint, 0, kLargestHint)));
        info_->scanPoints(info_, keep<KhPointId>, &points_.ids);
        // Places are handed out as int, so the list is cut to what an int can count.
        if (points_.ids.size() > static_cast<std::size_t>(INT_MAX))
            points_.ids.resize(static_cast<std::size_t>(INT_MAX));
        points_.evenSteps = atEvenSteps(points_.ids, points_.first, points_.step);
        // A step of 64 passes (64 & 63 is 0) and gives shift 6; a step of 24 fails (24 & 23 is
        // 16), leaves -1, and indexOf then takes the dividing path.
        if (points_.evenSteps && (points_.step & (points_.step - 1)) == 0)
            points_.stepShift = std::countr_zero(points_.step);
    }
    return points_;
}

const MeshAccess::Places &MeshAccess::scanPolygons() const {
    if (!polygons_.scanned && info_ != nullptr && info_->scanPolygons != nullptr) {
        polygons_.scanned = true;
        const int hint = info_->numPolygons ? info_->numPolygons(info_) : 0;
        polygons_.ids.reserve(static_cast<std::size_t>(std::clamp(hint, 0, kLargestHint)));
        info_->scanPolygons(info_, keep<KhPolygonId>, &polygons_.ids);
        if (polygons_.ids.size() > static_cast<std::size_t>(INT_MAX))
            polygons_.ids.resize(static_cast<std::size_t>(INT_MAX));
    }
    // No spacing is worked out here, because polygons are never looked up from identifier to
    // place.
    return polygons_;
}

int MeshAccess::pointCount() const { return static_cast<int>(points().ids.size()); }

int MeshAccess::polygonCount() const { return static_cast<int>(polygons().ids.size()); }

void MeshAccess::position(int point, float out[3]) const {
    out[0] = out[1] = out[2] = 0.0f;
    // A non-null identifier can only come from a scan, which needs info_, so info_ itself is not
    // tested again.
    if (const KhPointId id = pointId(point); id != nullptr && info_->basePosition != nullptr)
        info_->basePosition(info_, id, out);
}

void MeshAccess::finalPosition(int point, float out[3]) const {
    out[0] = out[1] = out[2] = 0.0f;
    if (const KhPointId id = pointId(point); id != nullptr && info_->otherPosition != nullptr)
        info_->otherPosition(info_, id, out);
}

unsigned int MeshAccess::polygonType(int polygon) const {
    const KhPolygonId id = polygonId(polygon);
    if (id == nullptr)
        return 0u;
    return info_->polygonType != nullptr ? info_->polygonType(info_, id) : KH_POLYGON_FACE;
}

int MeshAccess::polygonSize(int polygon) const {
    const KhPolygonId id = polygonId(polygon);
    // The slot must be tested first, because cornerCount calls it unchecked.
    return id != nullptr && info_->polygonSize != nullptr ? std::max(cornerCount(id), 0) : 0;
}

KhVertexMap *MeshAccess::findVertexMap(unsigned int type, const char *name) const {
    if (info_ == nullptr || info_->lookUpMap == nullptr || name == nullptr)
        return nullptr;
    KhVertexMap *map = info_->lookUpMap(info_, type, name);
    // The host's look-up selects what it found; the map being read stays.
    if (selected_ != nullptr && selected_ != map && info_->selectMap != nullptr)
        info_->selectMap(info_, selected_);
    return map;
}

void MeshAccess::selectVertexMap(KhVertexMap *map) const {
    // Cleared first, so that every early return below leaves pointValue answering false instead of
    // reading the former map.
    selected_ = nullptr;
    dimension_ = 0;
    if (map == nullptr || info_ == nullptr || info_->selectMap == nullptr)
        return;
    const int dimension = info_->selectMap(info_, map);
    if (dimension <= 0)
        return;
    // Sized before the map is recorded: pointValue lets the host write here when the dimension
    // exceeds the caller's max. With dimension 3 and max 2, three floats land here and two are
    // copied out.
    room_.resize(static_cast<std::size_t>(dimension));
    selected_ = map;
    dimension_ = dimension;
}

bool MeshAccess::pointValue(int point, float *values, int max) const { return pointValue(pointId(point), values, max); }

}  // namespace kestrano::host
