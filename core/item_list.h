#pragma once
// The ordered container that panels, registries and exporters keep their
// entries in. Entries carry a sequence number fixed at append so that other
// records can refer to an entry by number even after removals.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <list>

namespace kestrano::core {

/// An ordered list of borrowed `T*` entries, each with a sequence number.
/// Appending numbers the new entry as the tail's number plus one (0 when the
/// list is empty); numbers are never reassigned, so removals leave gaps and
/// removing the tail lets its number be given again.
/// The list does not own the data unless `clear(true)` is asked to free it.
template <typename T>
class ItemList {
public:
    struct Entry {
        T *data;
        int number;
    };

    /// Appends `data` and returns its sequence number; -1 (nothing appended)
    /// when the tail's number is already the largest int.
    int append(T *data) {
        int number = 0;
        if (!entries_.empty()) {
            if (entries_.back().number == INT_MAX)
                return -1;
            number = entries_.back().number + 1;
        }
        entries_.push_back(Entry{data, number});
        return number;
    }

    /// The data at `position` counted from the head; nullptr past the end.
    T *at(std::size_t position) const {
        const Entry *entry = entryAt(position);
        return entry ? entry->data : nullptr;
    }

    /// The entry (data and number) at `position`; nullptr past the end.
    const Entry *entryAt(std::size_t position) const {
        if (position >= entries_.size())
            return nullptr;
        auto it = entries_.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(position));
        return &*it;
    }

    /// True when some entry holds `data`.
    bool contains(const T *data) const {
        for (const Entry &entry : entries_)
            if (entry.data == data)
                return true;
        return false;
    }

    /// Removes the first entry holding `data` (the data is not freed);
    /// false when there is none.
    bool removeData(const T *data) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->data == data) {
                entries_.erase(it);
                return true;
            }
        return false;
    }

    /// Removes the first entry numbered `number` (the data is not freed);
    /// false when there is none.
    bool removeNumber(int number) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->number == number) {
                entries_.erase(it);
                return true;
            }
        return false;
    }

    /// Removes every entry; with `deleteData` also deletes each entry's data
    /// (which must then have come from `new T`). Numbering restarts at 0.
    void clear(bool deleteData) {
        if (deleteData)
            for (Entry &entry : entries_)
                delete entry.data;
        entries_.clear();
    }

    std::size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    auto begin() const { return entries_.cbegin(); }
    auto end() const { return entries_.cend(); }

private:
    std::list<Entry> entries_;
};

}  // namespace kestrano::core
