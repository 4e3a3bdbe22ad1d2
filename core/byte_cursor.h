#pragma once
// Reading values out of a file's bytes. Files may be shorter than they claim:
// the cursor reads the missing bytes as zeros and never looks outside its
// buffer, whatever the caller asks for.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/byte_order.h"

namespace kestrano::core {

/// A bounds-checked read cursor over borrowed bytes, in the byte order
/// `Order`. Reads past the end give zeros for the missing bytes and set
/// `shortRead()`. The position never passes the end of the buffer.
template <ByteOrder Order>
class BasicByteCursor {
public:
    BasicByteCursor() = default;
    BasicByteCursor(const unsigned char *data, std::size_t size) : data_(data), size_(data ? size : 0) {}
    explicit BasicByteCursor(std::span<const std::byte> bytes)
        : BasicByteCursor(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()) {}
    explicit BasicByteCursor(std::span<const unsigned char> bytes) : BasicByteCursor(bytes.data(), bytes.size()) {}

    std::uint8_t u8() { return read<std::uint8_t>(); }
    std::uint16_t u16() { return read<std::uint16_t>(); }
    std::int16_t i16() { return read<std::int16_t>(); }
    std::uint32_t u32() { return read<std::uint32_t>(); }
    std::int32_t i32() { return read<std::int32_t>(); }
    std::uint64_t u64() { return read<std::uint64_t>(); }
    std::int64_t i64() { return read<std::int64_t>(); }
    float f32() { return read<float>(); }
    double f64() { return read<double>(); }

    /// The value at byte `offset` of the buffer, without moving; bytes past
    /// the end read as zeros (not counted as a short read). For records of
    /// fixed layout, read field by field at their offsets.
    template <FixedScalar T>
    T peek(std::size_t offset) const {
        if (offset <= size_ && sizeof(T) <= size_ - offset)
            return loadOrdered<Order, T>(data_ + offset);
        unsigned char padded[sizeof(T)] = {};
        if (offset < size_)
            std::memcpy(padded, data_ + offset, size_ - offset);
        return loadOrdered<Order, T>(padded);
    }

    /// Copies `n` bytes to `dest`; bytes past the end are written as zeros.
    void bytes(void *dest, std::size_t n) {
        const std::size_t have = std::min(n, remaining());
        if (have)
            std::memcpy(dest, data_ + position_, have);
        if (have < n) {
            std::memset(static_cast<unsigned char *>(dest) + have, 0, n - have);
            shortRead_ = true;
        }
        position_ += have;
    }

    /// Moves forward `n` bytes, stopping at the end.
    void skip(std::size_t n) {
        if (n > remaining()) {
            shortRead_ = true;
            position_ = size_;
        } else {
            position_ += n;
        }
    }

    /// Moves to byte `offset`, stopping at the end.
    void seek(std::size_t offset) {
        if (offset > size_) {
            shortRead_ = true;
            position_ = size_;
        } else {
            position_ = offset;
        }
    }

    /// A cursor over the next `n` bytes (fewer when the buffer ends first),
    /// which this cursor then passes over.
    BasicByteCursor window(std::size_t n) {
        const std::size_t have = std::min(n, remaining());
        BasicByteCursor inner(data_ + position_, have);
        skip(n);
        return inner;
    }

    /// The bytes not yet read.
    std::span<const unsigned char> rest() const { return {data_ + position_, remaining()}; }
    std::size_t remaining() const { return size_ - position_; }
    std::size_t position() const { return position_; }
    std::size_t size() const { return size_; }
    /// True once any read or skip asked for bytes past the end.
    bool shortRead() const { return shortRead_; }

private:
    template <FixedScalar T>
    T read() {
        if (remaining() >= sizeof(T)) {
            const T value = loadOrdered<Order, T>(data_ + position_);
            position_ += sizeof(T);
            return value;
        }
        unsigned char padded[sizeof(T)] = {};
        bytes(padded, sizeof(T));
        return loadOrdered<Order, T>(padded);
    }

    const unsigned char *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    bool shortRead_ = false;
};

/// The simulator's formats.
using ByteCursor = BasicByteCursor<ByteOrder::Little>;
/// IFF object and surface files.
using BigEndianCursor = BasicByteCursor<ByteOrder::Big>;

}  // namespace kestrano::core
