#pragma once
// Writers build a file's bytes in memory and write them in one go.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/byte_order.h"

namespace kestrano::core {

/// Appends values in the byte order `Order` to a byte vector it borrows.
template <ByteOrder Order>
class BasicByteWriter {
public:
    explicit BasicByteWriter(std::vector<unsigned char> &out) : out_(out) {}

    void u8(std::uint8_t v) { put(v); }
    void u16(std::uint16_t v) { put(v); }
    void i16(std::int16_t v) { put(v); }
    void u32(std::uint32_t v) { put(v); }
    void i32(std::int32_t v) { put(v); }
    void i64(std::int64_t v) { put(v); }
    void u64(std::uint64_t v) { put(v); }
    void f32(float v) { put(v); }
    void f64(double v) { put(v); }
    void bytes(const void *data, std::size_t n) {
        const auto *p = static_cast<const unsigned char *>(data);
        out_.insert(out_.end(), p, p + n);
    }
    void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }

private:
    template <FixedScalar T>
    void put(T v) {
        unsigned char raw[sizeof(T)];
        storeOrdered<Order>(raw, v);
        out_.insert(out_.end(), raw, raw + sizeof(T));
    }

    std::vector<unsigned char> &out_;
};

using ByteWriter = BasicByteWriter<ByteOrder::Little>;
using BigEndianWriter = BasicByteWriter<ByteOrder::Big>;

}  // namespace kestrano::core
