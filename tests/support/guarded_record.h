#pragma once
// A handler record as the host allocates it: the record in front of guard
// bytes, and the instance, item and render tables it points at, each followed
// by guard bytes, so that a test sees any write past the record or a table.

#include <cstddef>
#include <cstring>

#include "hostapi/handlers.h"

namespace kestrano::testing {

inline constexpr unsigned char kGuard = 0x5A;
inline constexpr std::size_t kGuardBytes = 64;
/// The host's own priv, which the module must leave as it found it.
inline void *const kHostPriv = reinterpret_cast<void *>(0x2468);

template <typename Record>
struct GuardedRecord {
    template <typename Table>
    struct Guarded {
        Table table{};
        unsigned char guard[kGuardBytes];
    };
    struct alignas(16) Buffer {
        unsigned char bytes[sizeof(Record) + kGuardBytes];
    };
    Buffer buffer;
    Guarded<KhInstanceFuncs> inst;
    Guarded<KhItemFuncs> item;
    Guarded<KhRenderFuncs> rend;

    GuardedRecord() {
        std::memset(&buffer, kGuard, sizeof buffer);
        for (unsigned char *guard : {inst.guard, item.guard, rend.guard})
            std::memset(guard, kGuard, kGuardBytes);
        inst.table.priv = kHostPriv;
        Record initial{};
        initial.inst = &inst.table;
        initial.item = &item.table;
        if constexpr (requires { initial.rend; })
            initial.rend = &rend.table;
        std::memcpy(buffer.bytes, &initial, sizeof initial);
    }
    Record *record() { return reinterpret_cast<Record *>(buffer.bytes); }
    bool guardsIntact() const {
        for (std::size_t i = sizeof(Record); i < sizeof buffer.bytes; ++i)
            if (buffer.bytes[i] != kGuard)
                return false;
        for (const unsigned char *guard : {inst.guard, item.guard, rend.guard})
            for (std::size_t i = 0; i < kGuardBytes; ++i)
                if (guard[i] != kGuard)
                    return false;
        return true;
    }
};

}  // namespace kestrano::testing
