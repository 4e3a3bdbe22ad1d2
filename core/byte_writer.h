#pragma once
// A file's bytes built in memory, value by value or a record at a time
// (block_writer.h writes them to a file as they go).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/byte_order.h"

namespace kestrano::core {

/// The typed values every writer takes, each handed to the writer's own
/// put(), which encodes it in the writer's byte order wherever it keeps bytes.
template <class Writer>
class TypedValues {
public:
    void u8(std::uint8_t v) { self().put(v); }
    void u16(std::uint16_t v) { self().put(v); }
    void i16(std::int16_t v) { self().put(v); }
    void u32(std::uint32_t v) { self().put(v); }
    void i32(std::int32_t v) { self().put(v); }
    void i64(std::int64_t v) { self().put(v); }
    void u64(std::uint64_t v) { self().put(v); }
    void f32(float v) { self().put(v); }
    void f64(double v) { self().put(v); }

private:
    Writer &self() { return static_cast<Writer &>(*this); }
};

/// Stores values in the byte order `Order` one after another at a place a
/// writer made room at (room(n)); the loops of a format's records use it so
/// that the position stays in a register.
template <ByteOrder Order>
class BasicByteStore : public TypedValues<BasicByteStore<Order>> {
public:
    explicit BasicByteStore(unsigned char *at) : at_(at) {}

    /// Stores the four bytes of `v` but moves on by `kept` of them only (up
    /// to 4), so that a value of either of two widths is written without a
    /// branch; the room must hold the four.
    void u32Keeping(std::uint32_t v, std::size_t kept) {
        storeOrdered<Order>(at_, v);
        at_ += kept;
    }
    /// Where the next value would go: what the writer's used() takes.
    unsigned char *end() const { return at_; }

private:
    friend class TypedValues<BasicByteStore>;
    template <FixedScalar T>
    void put(T v) {
        storeOrdered<Order>(at_, v);
        at_ += sizeof(T);
    }

    unsigned char *at_;
};

/// Appends values in the byte order `Order` to a byte vector it borrows.
template <ByteOrder Order>
class BasicByteWriter : public TypedValues<BasicByteWriter<Order>> {
public:
    using Store = BasicByteStore<Order>;
    explicit BasicByteWriter(std::vector<unsigned char> &out) : out_(out) {}

    void bytes(const void *data, std::size_t n) {
        const auto *p = static_cast<const unsigned char *>(data);
        out_.insert(out_.end(), p, p + n);
    }
    void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }

    /// Room for `n` bytes, for a Store; used() then appends what the store
    /// filled. A record's room is a small scratch of the writer's own, so
    /// that a record costs one append.
    unsigned char *room(std::size_t n) {
        if (n > sizeof scratch_) {
            wide_.resize(n);
            return roomBegin_ = wide_.data();
        }
        return roomBegin_ = scratch_;
    }
    void used(unsigned char *end) { out_.insert(out_.end(), roomBegin_, end); }

private:
    friend class TypedValues<BasicByteWriter>;
    template <FixedScalar T>
    void put(T v) {
        unsigned char raw[sizeof(T)];
        storeOrdered<Order>(raw, v);
        out_.insert(out_.end(), raw, raw + sizeof(T));
    }

    std::vector<unsigned char> &out_;
    unsigned char scratch_[64];
    std::vector<unsigned char> wide_;
    unsigned char *roomBegin_ = scratch_;
};

using ByteWriter = BasicByteWriter<ByteOrder::Little>;
using BigEndianWriter = BasicByteWriter<ByteOrder::Big>;

}  // namespace kestrano::core
