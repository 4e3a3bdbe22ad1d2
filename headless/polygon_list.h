// An object's polygons as the host holds them: flat arrays, read through views.
#ifndef KESTRANO_HEADLESS_POLYGON_LIST_H
#define KESTRANO_HEADLESS_POLYGON_LIST_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "headless/filled_later.h"
#include "headless/huge_pages.h"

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

/// One polygon as a value: what scripts and tests build objects from.
struct PolygonModel {
    std::string type = "FACE";
    /// Point indices into the object's points.
    CornerList points;
    /// The surface tag; "" when the polygon has none.
    std::string surface;
};

/// Four characters as one big-endian number, and back.
inline std::uint32_t fourccCode(std::string_view text) {
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < 4; ++i)
        code = (code << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : static_cast<unsigned char>(' '));
    return code;
}
inline std::string fourccText(std::uint32_t code) {
    std::string text(4, ' ');
    for (std::size_t i = 0; i < 4; ++i)
        text[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

/// A stored polygon's corners, comparable with a list of indices.
class CornerSpan {
public:
    using value_type = std::uint32_t;
    using const_iterator = const std::uint32_t *;
    using iterator = const_iterator;
    CornerSpan(const std::uint32_t *data, std::size_t size) : data_(data), size_(size) {}
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint32_t *begin() const { return data_; }
    const std::uint32_t *end() const { return data_ + size_; }
    std::uint32_t operator[](std::size_t i) const { return data_[i]; }
    bool operator==(const CornerSpan &other) const { return std::equal(begin(), end(), other.begin(), other.end()); }
    bool operator==(const CornerList &other) const { return std::equal(begin(), end(), other.begin(), other.end()); }
    bool operator==(const std::vector<std::uint32_t> &other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    const std::uint32_t *data_;
    std::size_t size_;
};

/// A stored polygon as read through PolygonList.
struct PolygonView {
    std::string type;
    CornerSpan points;
    const std::string &surface;
};

/// The object's polygons held flat: all corners in one array, where each
/// polygon's corners start (unless all have as many), the polygon types as runs, and each polygon's
/// surface as an index into a short table of names (none at all while every
/// polygon has the same one). A million triangles are a few arrays, not a
/// million records of strings.
class PolygonList {
public:
    PolygonList() = default;
    PolygonList(std::initializer_list<PolygonModel> polygons) { assign(polygons); }
    PolygonList &operator=(std::initializer_list<PolygonModel> polygons) {
        assign(polygons);
        return *this;
    }

    std::size_t size() const { return count_; }
    bool empty() const { return size() == 0; }
    /// Room for `polygons` polygons of `corners` corners in all without growing.
    void reserve(std::size_t polygons, std::size_t corners) {
        if (!starts_.empty())
            growRoom(starts_, polygons + 1);
        growRoom(corners_, corners);
    }
    void clear() {
        starts_.clear();
        corners_.clear();
        count_ = 0;
        cornersEach_ = 0;
        typeRuns_.clear();
        names_.assign(1, std::string());
        surfaceOf_.clear();
        uniform_ = 0;
        last_ = 0;
    }

    /// Appends a polygon without a surface; its index.
    std::size_t add(std::uint32_t type, const std::uint32_t *corners, std::size_t count) {
        // The usual case, polygon after polygon of one type and size without
        // surfaces yet, into room already taken: small enough to be inlined
        // into the loader's per-polygon call.
        if (count_ > 0 && count == cornersEach_ && starts_.empty() && surfaceOf_.empty() && uniform_ == 0 &&
            typeRuns_.back().second == type && (count_ + 1) * count <= corners_.size()) {
            std::uint32_t *to = corners_.data() + count_ * count;
            // Triangles and quads copy a fixed size, which the compiler
            // inlines; a library call per polygon would cost more than the copy.
            if (count == 3)
                std::memcpy(to, corners, 3 * sizeof(std::uint32_t));
            else if (count == 4)
                std::memcpy(to, corners, 4 * sizeof(std::uint32_t));
            else
                std::copy(corners, corners + count, to);
            return count_++;
        }
        return addOther(type, corners, count);
    }
    /// Whether some polygon is of the type.
    bool hasTypeCode(std::uint32_t type) const {
        return std::any_of(typeRuns_.begin(), typeRuns_.end(), [&](const auto &run) { return run.second == type; });
    }
    /// Appends `count` polygons of `size` corners each, `places` holding
    /// their corners polygon after polygon; false, and nothing appended, when
    /// a corner is not below `pointCount`.
    bool addRun(std::uint32_t type, std::size_t size, std::size_t count, const std::int32_t *places,
                std::size_t pointCount) {
        const std::size_t n = size * count;
        if (count == 0)
            return true;
        settle();
        // Room first, so that running out of memory leaves the list as it was.
        growRoom(corners_, corners_.size() + n);
        if (!starts_.empty() || (count_ > 0 && size != cornersEach_))
            growRoom(starts_, count_ + count + 1);
        if (!surfaceOf_.empty() || uniform_ != 0)
            growRoom(surfaceOf_, count_ + count);
        growRoom(typeRuns_, typeRuns_.size() + 1);
        // Copied and checked in one pass, which runs at memory speed; read as
        // unsigned, a negative place is past every point.
        const std::size_t at = corners_.size();
        corners_.resize(at + n);
        std::uint32_t *to = corners_.data() + at;
        std::uint32_t highest = 0;
        for (std::size_t i = 0; i < n; ++i) {
            to[i] = static_cast<std::uint32_t>(places[i]);
            highest = std::max(highest, to[i]);
        }
        if (n > 0 && highest >= pointCount) {
            corners_.resize(at);
            return false;
        }
        if (typeRuns_.empty() || typeRuns_.back().second != type)
            typeRuns_.emplace_back(this->size(), type);
        if (count_ == 0)
            cornersEach_ = size;
        else if (starts_.empty() && size != cornersEach_)
            for (std::size_t i = 0; i <= count_; ++i)
                starts_.push_back(static_cast<std::uint32_t>(i * cornersEach_));
        if (!starts_.empty())
            for (std::size_t i = 1; i <= count; ++i)
                starts_.push_back(starts_.back() + static_cast<std::uint32_t>(size));
        if (surfaceOf_.empty() && uniform_ != 0) {
            surfaceOf_.assign(count_, uniform_);
            uniform_ = 0;
        }
        count_ += count;
        if (!surfaceOf_.empty())
            surfaceOf_.resize(count_, 0);
        return true;
    }
    void push_back(const PolygonModel &polygon) {
        const std::size_t at = add(fourccCode(polygon.type), polygon.points.begin(), polygon.points.size());
        setSurface(at, polygon.surface);
    }

    std::uint32_t typeCode(std::size_t polygon) const {
        auto run = std::upper_bound(typeRuns_.begin(), typeRuns_.end(), polygon,
                                    [](std::size_t at, const auto &r) { return at < r.first; });
        return run == typeRuns_.begin() ? 0 : std::prev(run)->second;
    }
    std::string type(std::size_t polygon) const { return fourccText(typeCode(polygon)); }
    CornerSpan corners(std::size_t polygon) const {
        if (starts_.empty())
            return CornerSpan(corners_.data() + polygon * cornersEach_, cornersEach_);
        return CornerSpan(corners_.data() + starts_[polygon], starts_[polygon + 1] - starts_[polygon]);
    }

    /// The surface names polygons may carry; index 0 is "" (no surface).
    const std::vector<std::string> &surfaceNames() const { return names_; }
    /// The index of `name` in surfaceNames(), added when new.
    std::uint32_t surfaceNameIndex(std::string_view name) {
        if (last_ < names_.size() && names_[last_] == name)
            return last_;
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name)
                return last_ = static_cast<std::uint32_t>(i);
        names_.emplace_back(name);
        return last_ = static_cast<std::uint32_t>(names_.size() - 1);
    }
    std::uint32_t surfaceIndex(std::size_t polygon) const {
        return surfaceOf_.empty() ? uniform_ : surfaceOf_[polygon];
    }
    const std::string &surface(std::size_t polygon) const { return names_[surfaceIndex(polygon)]; }
    void setSurface(std::size_t polygon, std::string_view name) { setSurfaceIndex(polygon, surfaceNameIndex(name)); }
    void setSurfaceIndex(std::size_t polygon, std::uint32_t name) {
        if (surfaceOf_.empty()) {
            if (name == uniform_)
                return;
            if (size() == 1) {
                uniform_ = name;
                return;
            }
            materialise(uniform_);
        }
        surfaceOf_[polygon] = name;
    }
    /// Polygons `first` ... `first` + `count` - 1 take the surface `name`.
    void setSurfaceRange(std::size_t first, std::size_t count, std::string_view name) {
        const std::uint32_t index = surfaceNameIndex(name);
        if (first == 0 && count == size()) {
            surfaceOf_.clear();
            uniform_ = index;
            return;
        }
        for (std::size_t i = first; i < first + count; ++i)
            setSurfaceIndex(i, index);
    }
    /// Polygons without a surface are given `name`.
    void defaultSurface(std::string_view name) {
        const std::uint32_t to = surfaceNameIndex(name);
        if (surfaceOf_.empty()) {
            if (uniform_ == 0)
                uniform_ = to;
            return;
        }
        std::replace(surfaceOf_.begin(), surfaceOf_.end(), std::uint32_t{0}, to);
    }
    /// The names some polygon carries, in the order of their first polygon.
    std::vector<std::string> usedSurfaces() const {
        std::vector<std::string> used;
        if (empty())
            return used;
        if (surfaceOf_.empty()) {
            if (uniform_ != 0)
                used.push_back(names_[uniform_]);
            return used;
        }
        std::vector<unsigned char> seen(names_.size(), 0);
        seen[0] = 1;
        for (std::uint32_t name : surfaceOf_)
            if (!seen[name]) {
                seen[name] = 1;
                used.push_back(names_[name]);
            }
        return used;
    }

    PolygonView operator[](std::size_t polygon) const {
        return PolygonView{type(polygon), corners(polygon), surface(polygon)};
    }
    /// Walks the polygons as PolygonView values.
    class const_iterator {
    public:
        PolygonView operator*() const { return (*owner_)[at_]; }
        const_iterator &operator++() {
            ++at_;
            return *this;
        }
        bool operator!=(const const_iterator &other) const { return at_ != other.at_; }
        bool operator==(const const_iterator &other) const { return at_ == other.at_; }

    private:
        friend class PolygonList;
        const_iterator(const PolygonList *owner, std::size_t at) : owner_(owner), at_(at) {}
        const PolygonList *owner_;
        std::size_t at_;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    std::size_t addOther(std::uint32_t type, const std::uint32_t *corners, std::size_t count) {
        // The corners grow into their whole room at once, the room past the
        // last polygon not filled yet.
        if (count_ > 0 && count == cornersEach_ && starts_.empty() && surfaceOf_.empty() && uniform_ == 0 &&
            typeRuns_.back().second == type) {
            const std::size_t at = count_ * count;
            if (corners_.size() < at + count)
                corners_.resize(std::max(at + count, corners_.capacity()));
            std::copy(corners, corners + count, corners_.data() + at);
            return count_++;
        }
        settle();
        if (typeRuns_.empty() || typeRuns_.back().second != type)
            typeRuns_.emplace_back(size(), type);
        if (count_ == 0)
            cornersEach_ = count;
        else if (starts_.empty() && count != cornersEach_) {
            starts_.reserve(corners_.capacity() / std::max<std::size_t>(cornersEach_, 1) + 1);
            for (std::size_t i = 0; i <= count_; ++i)
                starts_.push_back(static_cast<std::uint32_t>(i * cornersEach_));
        }
        for (std::size_t k = 0; k < count; ++k)
            corners_.push_back(corners[k]);
        ++count_;
        if (!starts_.empty())
            starts_.push_back(static_cast<std::uint32_t>(corners_.size()));
        if (!surfaceOf_.empty())
            surfaceOf_.push_back(0);
        else if (uniform_ != 0)
            materialise(0);
        return size() - 1;
    }
    /// Drops the room past the last polygon that add() took ahead.
    void settle() {
        if (starts_.empty())
            corners_.resize(count_ * cornersEach_);
    }
    void assign(std::initializer_list<PolygonModel> polygons) {
        clear();
        for (const PolygonModel &polygon : polygons)
            push_back(polygon);
    }
    void materialise(std::uint32_t lastName) {
        surfaceOf_.assign(size(), uniform_);
        surfaceOf_.back() = lastName;
        uniform_ = 0;
    }

    std::size_t count_ = 0;
    /// Where each polygon's corners start, and one past the last; empty
    /// while every polygon has `cornersEach_` corners.
    std::vector<std::uint32_t> starts_;
    std::size_t cornersEach_ = 0;
    FilledLaterVector<std::uint32_t> corners_;
    std::vector<std::pair<std::size_t, std::uint32_t>> typeRuns_;
    std::vector<std::string> names_{std::string()};
    std::vector<std::uint32_t> surfaceOf_;
    std::uint32_t uniform_ = 0;
    std::uint32_t last_ = 0;
};

}  // namespace kestrano::headless

#endif
