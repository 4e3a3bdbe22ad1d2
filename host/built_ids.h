#pragma once
// The identifiers a host gave the points (or polygons) of one object build,
// by place. While they lie at equal steps from the first, as a host's own
// arrays give them, each is reckoned from its place instead of kept: a large
// mesh then needs no table the size of its points, and a triangle's corners
// are not looked up at random across one. The first identifier off the
// steps moves them all into a table.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace kestrano::host {

template <typename Id>
class BuiltIds {
public:
    /// Room for at most `capacity` identifiers, taken only when a table is needed.
    explicit BuiltIds(std::size_t capacity) : capacity_(capacity) {}

    /// Keeps the identifier of place size(); false, and nothing kept, when
    /// all places are taken or a table is needed and cannot be had.
    bool add(Id id) {
        // The usual case first: the next identifier on the steps.
        if (onSteps_ && reinterpret_cast<std::uintptr_t>(id) == next_ && size_ < capacity_) {
            next_ += step_;
            ++size_;
            return true;
        }
        return addOther(id);
    }

    /// The identifier of a place below size().
    Id operator[](std::size_t place) const {
        return table_ ? table_[place] : reinterpret_cast<Id>(first_ + place * step_);
    }
    std::size_t size() const { return size_; }
    /// `f(idOf)`, where `idOf(place)` is operator[] without asking at every
    /// place which way the identifiers are held.
    template <typename F>
    decltype(auto) withLookUp(F f) const {
        if (table_)
            return f([table = table_.get()](std::size_t place) { return table[place]; });
        return f(
            [first = first_, step = step_](std::size_t place) { return reinterpret_cast<Id>(first + place * step); });
    }
    /// Whether the identifiers are kept in a table (they left the steps).
    bool tabled() const { return table_ != nullptr; }

private:
    bool addOther(Id id) {
        if (size_ >= capacity_)
            return false;
        if (!table_) {
            const auto raw = reinterpret_cast<std::uintptr_t>(id);
            if (size_ == 0)
                first_ = raw;
            else if (size_ == 1)
                step_ = raw - first_;
            // Unsigned arithmetic: steps down, or across zero, are steps too.
            if (raw == first_ + size_ * step_) {
                ++size_;
                onSteps_ = size_ >= 2;
                next_ = first_ + size_ * step_;
                return true;
            }
            onSteps_ = false;
            if (!moveIntoTable())
                return false;
        }
        table_[size_++] = id;
        return true;
    }
    bool moveIntoTable() {
        table_.reset(new (std::nothrow) Id[capacity_]);
        if (!table_)
            return false;
        for (std::size_t i = 0; i < size_; ++i)
            table_[i] = reinterpret_cast<Id>(first_ + i * step_);
        return true;
    }

    std::size_t capacity_;
    std::size_t size_ = 0;
    std::uintptr_t first_ = 0, step_ = 0;
    /// While on the steps (from the second identifier on): the next one there.
    bool onSteps_ = false;
    std::uintptr_t next_ = 0;
    std::unique_ptr<Id[]> table_;
};

}  // namespace kestrano::host
