// A vertex map's values by point index, as the host holds them.
#ifndef KESTRANO_HEADLESS_POINT_VALUES_H
#define KESTRANO_HEADLESS_POINT_VALUES_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "headless/filled_later.h"
#include "headless/huge_pages.h"

namespace kestrano::headless {

/// A vertex map's values by point index, `dimension` floats a point, held
/// densely (one array for the map) and walked in point order. While values
/// arrive for points 0, 1, 2, ... in turn, as loaders give them, no record
/// of which points have one is kept.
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
        // The next point in turn, into room already taken: small enough to be
        // inlined into the loader's per-value call.
        const std::size_t at = static_cast<std::size_t>(point);
        if (dimension == dimension_ && at == extent_ && held_.empty()) {
            const auto d = static_cast<std::size_t>(dimension);
            if (at * d + d <= data_.size()) {
                copyValues(data_.data() + at * d, values, d);
                ++extent_;
                ++count_;
                return;
            }
        }
        setOther(point, values, dimension);
    }
    /// Sets the values of points `first` ... `first` + `count` - 1, the
    /// first point's at `values`, each next one `stride` bytes further on.
    void setRun(std::uint32_t first, std::size_t count, const float *values, std::size_t stride, int dimension) {
        if (dimension < 0 || (count_ > 0 && dimension != dimension_) || count == 0)
            return;
        dimension_ = dimension;
        const auto *bytes = reinterpret_cast<const unsigned char *>(values);
        if (!held_.empty() || first != extent_) {
            for (std::size_t i = 0; i < count; ++i)
                set(first + static_cast<std::uint32_t>(i), reinterpret_cast<const float *>(bytes + i * stride),
                    dimension);
            return;
        }
        const auto d = static_cast<std::size_t>(dimension_);
        const std::size_t at = extent_ * d;
        growRoom(data_, at + count * d);
        data_.resize(at + count * d);
        float *to = data_.data() + at;
        // The usual dimensions copy a fixed size, which the compiler inlines;
        // a library call per point would cost more than the copy.
        switch (d) {
        case 1: copyRun<1>(to, bytes, count, stride); break;
        case 2: copyRun<2>(to, bytes, count, stride); break;
        case 3: copyRun<3>(to, bytes, count, stride); break;
        default:
            for (std::size_t i = 0; i < count; ++i)
                std::memcpy(to + i * d, bytes + i * stride, d * sizeof(float));
        }
        extent_ += count;
        count_ += count;
    }
    /// No values and no dimension; the room stays.
    void clear() {
        dimension_ = 0;
        data_.clear();
        extent_ = 0;
        held_.clear();
        count_ = 0;
    }
    /// Room for points 0 ... `points` - 1 of `dimension` values without growing.
    void reserve(std::size_t points, int dimension) {
        growRoom(data_, points * static_cast<std::size_t>(std::max(dimension, 1)));
    }
    /// The point's values, or nullptr.
    const float *find(std::uint32_t point) const {
        const std::size_t at = static_cast<std::size_t>(point);
        if (!holds(at))
            return nullptr;
        // A map of dimension 0 has points but no floats: still not nullptr.
        static constexpr float kNoValues[1] = {0.0f};
        return dimension_ == 0 ? kNoValues : data_.data() + at * static_cast<std::size_t>(dimension_);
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
            while (at_ < owner_->extent_ && !owner_->holds(at_))
                ++at_;
        }
        const PointValues *owner_;
        std::size_t at_;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, extent_); }

    bool operator==(const PointValues &other) const {
        if (count_ != other.count_)
            return false;
        for (auto a = begin(), b = other.begin(); a != end(); ++a, ++b)
            if (b == other.end() || *a != *b)
                return false;
        return true;
    }

private:
    // The usual dimensions copy a fixed size, which the compiler inlines.
    static void copyValues(float *to, const float *values, std::size_t d) {
        switch (d) {
        case 1: to[0] = values[0]; break;
        case 2: std::memcpy(to, values, 2 * sizeof(float)); break;
        case 3: std::memcpy(to, values, 3 * sizeof(float)); break;
        default: std::copy(values, values + d, to);
        }
    }
    void setOther(std::uint32_t point, const float *values, int dimension) {
        if (dimension < 0 || (count_ > 0 && dimension != dimension_))
            return;
        dimension_ = dimension;
        const std::size_t at = static_cast<std::size_t>(point);
        if (held_.empty() && at == extent_) {
            // The array grows to its whole room at once, so that the
            // points after this one take set()'s short way.
            const auto d = static_cast<std::size_t>(dimension_);
            const std::size_t end = extent_ * d;
            if (data_.size() < end + d)
                data_.resize(std::max(end + d, data_.capacity()));
            copyValues(data_.data() + end, values, d);
            ++extent_;
            ++count_;
            return;
        }
        if (held_.empty())
            held_.assign(extent_, 1);
        if (at >= extent_) {
            extent_ = at + 1;
            held_.resize(extent_, 0);
            data_.resize(extent_ * static_cast<std::size_t>(dimension_), 0.0f);
        }
        if (!held_[at])
            ++count_;
        held_[at] = 1;
        std::copy(values, values + dimension_,
                  data_.begin() + static_cast<std::ptrdiff_t>(at * static_cast<std::size_t>(dimension_)));
    }
    template <std::size_t D>
    static void copyRun(float *to, const unsigned char *from, std::size_t count, std::size_t stride) {
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(to + i * D, from + i * stride, D * sizeof(float));
    }
    bool holds(std::size_t at) const { return at < extent_ && (held_.empty() || held_[at]); }

    int dimension_ = 0;
    /// Values of points 0 ... extent_ - 1, and beyond them room not filled yet.
    FilledLaterVector<float> data_;
    /// Points 0 ... extent_ - 1 have room in data_; held_ is empty while all of them have values.
    std::size_t extent_ = 0;
    std::vector<unsigned char> held_;
    std::size_t count_ = 0;
};

}  // namespace kestrano::headless

#endif
