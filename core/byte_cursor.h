#pragma once
// Reading values out of a file's bytes. Files may be shorter than they claim:
// the cursor reads the missing bytes as zeros and never looks outside its
// buffer, whatever the caller asks for.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/little_endian.h"

namespace kestrano::core {

/// A bounds-checked little-endian read cursor over borrowed bytes. Reads past
/// the end give zeros for the missing bytes, and set `shortRead()`. The
/// position never passes the end of the buffer.
class ByteCursor {
public:
    ByteCursor() = default;
    ByteCursor(const unsigned char *data, std::size_t size) : data_(data), size_(data ? size : 0) {}
    explicit ByteCursor(std::span<const std::byte> bytes)
        : ByteCursor(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()) {}
    explicit ByteCursor(std::span<const unsigned char> bytes) : ByteCursor(bytes.data(), bytes.size()) {}

    std::uint8_t u8() { return read<std::uint8_t>(); }
    std::uint16_t u16() { return read<std::uint16_t>(); }
    std::int16_t i16() { return read<std::int16_t>(); }
    std::uint32_t u32() { return read<std::uint32_t>(); }
    std::int32_t i32() { return read<std::int32_t>(); }
    std::uint64_t u64() { return read<std::uint64_t>(); }
    std::int64_t i64() { return read<std::int64_t>(); }
    float f32() { return read<float>(); }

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

    std::size_t remaining() const { return size_ - position_; }
    std::size_t position() const { return position_; }
    std::size_t size() const { return size_; }
    /// True once any read or skip asked for bytes past the end.
    bool shortRead() const { return shortRead_; }

private:
    template <LittleEndianScalar T>
    T read() {
        if (remaining() >= sizeof(T)) {
            const T value = loadLittle<T>(data_ + position_);
            position_ += sizeof(T);
            return value;
        }
        unsigned char padded[sizeof(T)] = {};
        bytes(padded, sizeof(T));
        return loadLittle<T>(padded);
    }

    const unsigned char *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    bool shortRead_ = false;
};

}  // namespace kestrano::core
