// An object's geometry as the host holds it: layers, points, polygons with
// their surfaces, vertex maps, and the surfaces and images it defines, in
// the order the file or the loader gave them.
#ifndef KESTRANO_HEADLESS_OBJECT_GEOMETRY_H
#define KESTRANO_HEADLESS_OBJECT_GEOMETRY_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kestrano::headless {

/// A polygon's point indices: up to four held in place (meshes of a million
/// triangles would otherwise cost a million allocations), more in a vector.
class CornerList {
public:
    CornerList() = default;
    CornerList(std::initializer_list<std::uint32_t> corners) {
        for (std::uint32_t c : corners)
            push_back(c);
    }
    void push_back(std::uint32_t corner) {
        if (more_.empty() && size_ < kInPlace) {
            inPlace_[size_++] = corner;
            return;
        }
        if (more_.empty())
            more_.assign(inPlace_.begin(), inPlace_.begin() + size_);
        more_.push_back(corner);
        ++size_;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint32_t *begin() const { return more_.empty() ? inPlace_.data() : more_.data(); }
    const std::uint32_t *end() const { return begin() + size_; }
    std::uint32_t operator[](std::size_t i) const { return begin()[i]; }
    bool operator==(const CornerList &other) const { return std::equal(begin(), end(), other.begin(), other.end()); }
    bool operator==(const std::vector<std::uint32_t> &other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    static constexpr std::size_t kInPlace = 4;
    std::array<std::uint32_t, kInPlace> inPlace_{};
    std::size_t size_ = 0;
    std::vector<std::uint32_t> more_;
};

/// A vertex map's values by point index, `dimension` floats a point, held
/// densely (one array for the map) and walked in point order.
class PointValues {
public:
    PointValues() = default;
    PointValues(std::initializer_list<std::pair<std::uint32_t, std::vector<float>>> entries) {
        for (const auto &[point, values] : entries)
            set(point, values.data(), static_cast<int>(values.size()));
    }

    /// Sets the values of `point`; the first call fixes the dimension, and a
    /// later one of another dimension is ignored.
    void set(std::uint32_t point, const float *values, int dimension) {
        if (dimension < 0 || (count_ > 0 && dimension != dimension_))
            return;
        dimension_ = dimension;
        const std::size_t at = static_cast<std::size_t>(point);
        if (at >= held_.size()) {
            held_.resize(at + 1, 0);
            data_.resize((at + 1) * static_cast<std::size_t>(dimension_), 0.0f);
        }
        if (!held_[at])
            ++count_;
        held_[at] = 1;
        std::copy(values, values + dimension_,
                  data_.begin() + static_cast<std::ptrdiff_t>(at * static_cast<std::size_t>(dimension_)));
    }
    /// Room for points 0 ... `points` - 1 without growing.
    void reserve(std::size_t points) {
        held_.reserve(points);
        data_.reserve(points * static_cast<std::size_t>(std::max(dimension_, 1)));
    }
    /// The point's values, or nullptr.
    const float *find(std::uint32_t point) const {
        const std::size_t at = static_cast<std::size_t>(point);
        return at < held_.size() && held_[at] ? data_.data() + at * static_cast<std::size_t>(dimension_) : nullptr;
    }
    std::size_t count(std::uint32_t point) const { return find(point) ? 1 : 0; }
    /// The point's values; throws std::out_of_range when it has none.
    std::vector<float> at(std::uint32_t point) const {
        const float *v = find(point);
        if (!v)
            throw std::out_of_range("the point has no value in the map");
        return std::vector<float>(v, v + dimension_);
    }
    std::size_t size() const { return count_; }
    int dimension() const { return dimension_; }

    /// (point, values) in point order.
    class const_iterator {
    public:
        std::pair<std::uint32_t, std::vector<float>> operator*() const {
            return {static_cast<std::uint32_t>(at_), owner_->at(static_cast<std::uint32_t>(at_))};
        }
        const_iterator &operator++() {
            ++at_;
            skip();
            return *this;
        }
        bool operator!=(const const_iterator &other) const { return at_ != other.at_; }
        bool operator==(const const_iterator &other) const { return at_ == other.at_; }

    private:
        friend class PointValues;
        const_iterator(const PointValues *owner, std::size_t at) : owner_(owner), at_(at) { skip(); }
        void skip() {
            while (at_ < owner_->held_.size() && !owner_->held_[at_])
                ++at_;
        }
        const PointValues *owner_;
        std::size_t at_;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, held_.size()); }

    bool operator==(const PointValues &other) const {
        if (count_ != other.count_)
            return false;
        for (auto a = begin(), b = other.begin(); a != end(); ++a, ++b)
            if (b == other.end() || *a != *b)
                return false;
        return true;
    }

private:
    int dimension_ = 0;
    std::vector<float> data_;
    std::vector<unsigned char> held_;
    std::size_t count_ = 0;
};

struct PolygonModel {
    std::string type = "FACE";
    /// Point indices into the object's points.
    CornerList points;
    /// The surface tag; "" when the polygon has none.
    std::string surface;
};

struct VertexMapModel {
    /// Four characters: "TXUV", "WGHT", "MORF", ...
    std::string type;
    std::string name;
    int dimension = 0;
    /// Values by point index; each holds `dimension` values.
    PointValues values;
};

struct SurfaceDefinition {
    std::string name;
    std::string source;
    /// The bytes of the surface's own sub-chunks.
    std::vector<unsigned char> data;
};

struct ObjectGeometry {
    /// The file the geometry came from.
    std::string file;
    int layer = 0;
    std::string layerName;
    std::array<float, 3> pivot{};
    std::vector<std::array<float, 3>> points;
    std::vector<PolygonModel> polygons;
    std::vector<VertexMapModel> vmaps;
    std::vector<SurfaceDefinition> surfaces;
    std::vector<std::string> images;

    /// The map of that type and name, or nullptr.
    const VertexMapModel *vmap(const std::string &type, const std::string &name) const {
        for (const VertexMapModel &map : vmaps)
            if (map.type == type && map.name == name)
                return &map;
        return nullptr;
    }
};

}  // namespace kestrano::headless

#endif
