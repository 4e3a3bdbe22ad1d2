#pragma once
// Writers that encode a file's values into one reused block and hand each
// full block to the file as they go: no whole-file buffer to fault in and
// give back, one store per value.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/byte_order.h"
#include "core/byte_writer.h"
#include "core/whole_file_commit.h"

namespace kestrano::core {

/// A block of kSize bytes lent to one writer at a time. The module keeps one
/// between writers, so frame after frame costs no fresh memory; 1 MiB, as
/// every write call also pays for the file's time stamp.
class WriteBlock {
public:
    static constexpr std::size_t kSize = std::size_t{1} << 20;
    WriteBlock();
    ~WriteBlock();
    WriteBlock(const WriteBlock &) = delete;
    WriteBlock &operator=(const WriteBlock &) = delete;
    unsigned char *data() const { return data_; }

private:
    unsigned char *data_;
};

/// Appends values in the byte order `Order` to a pending file, a block at a
/// time. After the first block the file refuses, the rest is dropped and
/// finish() answers false.
template <ByteOrder Order>
class BasicBlockWriter : public TypedValues<BasicBlockWriter<Order>> {
public:
    using Store = BasicByteStore<Order>;
    explicit BasicBlockWriter(PendingFile &file)
        : file_(file), cursor_(block_.data()), end_(block_.data() + WriteBlock::kSize) {}
    BasicBlockWriter(const BasicBlockWriter &) = delete;
    BasicBlockWriter &operator=(const BasicBlockWriter &) = delete;

    void bytes(const void *data, std::size_t n) {
        const auto *p = static_cast<const unsigned char *>(data);
        while (n > 0) {
            if (cursor_ == end_)
                drain();
            const std::size_t part = std::min(n, static_cast<std::size_t>(end_ - cursor_));
            std::memcpy(cursor_, p, part);
            cursor_ += part;
            p += part;
            n -= part;
        }
    }
    void zeros(std::size_t n) {
        while (n > 0) {
            if (cursor_ == end_)
                drain();
            const std::size_t part = std::min(n, static_cast<std::size_t>(end_ - cursor_));
            std::memset(cursor_, 0, part);
            cursor_ += part;
            n -= part;
        }
    }

    /// Room for `n` bytes (at most WriteBlock::kSize), for a Store; used()
    /// then takes the store's end.
    unsigned char *room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - cursor_) < n)
            drain();
        return cursor_;
    }
    void used(unsigned char *end) { cursor_ = end; }

    /// Hands what the block still holds to the file; false when any block
    /// did not reach it.
    bool finish() {
        drain();
        return !failed_;
    }
    bool failed() const { return failed_; }

private:
    friend class TypedValues<BasicBlockWriter>;
    template <FixedScalar T>
    void put(T v) {
        if (static_cast<std::size_t>(end_ - cursor_) < sizeof(T))
            drain();
        storeOrdered<Order>(cursor_, v);
        cursor_ += sizeof(T);
    }

    void drain() {
        unsigned char *begin = block_.data();
        if (!failed_ && cursor_ != begin)
            failed_ = !file_.write({begin, static_cast<std::size_t>(cursor_ - begin)});
        cursor_ = begin;
    }

    PendingFile &file_;
    WriteBlock block_;
    unsigned char *cursor_;
    unsigned char *end_;
    bool failed_ = false;
};

using BlockWriter = BasicBlockWriter<ByteOrder::Little>;
using BigEndianBlockWriter = BasicBlockWriter<ByteOrder::Big>;

}  // namespace kestrano::core
