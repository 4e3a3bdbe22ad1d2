#pragma once
// The host's records as its published SDK headers lay them out: a size and
// field offsets for each deliverable, written down by hand from the headers,
// never computed from hostapi/, so that a slip in our declarations cannot be
// shared unseen by the module and the headless host.

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace kestrano::test {

/// One number for each deliverable.
struct PerTarget {
    std::size_t linux64;
    std::size_t linux32;
    std::size_t win64;
    std::size_t win32;

    std::size_t here() const {
#if defined(_WIN64)
        return win64;
#elif defined(_WIN32)
        return win32;
#elif defined(__x86_64__)
        return linux64;
#elif defined(__i386__)
        return linux32;
#else
#error "no published layout for this target"
#endif
    }
};

/// The same number on every deliverable (a 32-bit field of a record whose
/// earlier fields are all 32 bits wide, say).
constexpr PerTarget everywhere(std::size_t n) { return {n, n, n, n}; }

/// The offset of the `slot`-th member of a record whose members are all
/// pointers (a service or callback table).
constexpr PerTarget pointerSlot(std::size_t slot) { return {slot * 8, slot * 4, slot * 8, slot * 4}; }

struct FieldLayout {
    const char *name;
    std::size_t actual;
    PerTarget published;
};

struct RecordLayout {
    const char *name;
    std::size_t actualSize;
    PerTarget publishedSize;
    std::vector<FieldLayout> fields;
};

/// A record whose members are all pointers: `fields` in published slot order.
inline RecordLayout pointerTable(const char *name, std::size_t actualSize, std::size_t slots,
                                 std::vector<FieldLayout> fields) {
    return {name, actualSize, pointerSlot(slots), std::move(fields)};
}

inline void expectPublishedLayout(const RecordLayout &record) {
    EXPECT_EQ(record.actualSize, record.publishedSize.here()) << record.name << ": size";
    for (const FieldLayout &field : record.fields)
        EXPECT_EQ(field.actual, field.published.here()) << record.name << "." << field.name << ": offset";
}

}  // namespace kestrano::test

/// A field and its published offsets.
#define KH_FIELD(Type, member, published) \
    ::kestrano::test::FieldLayout { #member, offsetof(Type, member), published }
/// A member of an all-pointer table and its published slot.
#define KH_SLOT(Type, member, slot) KH_FIELD(Type, member, ::kestrano::test::pointerSlot(slot))
