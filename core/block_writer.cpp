#include "core/block_writer.h"

#include <memory>

namespace kestrano::core {

namespace {

// Null while a writer of this thread holds it; a writer inside a writer gets
// a block of its own.
thread_local std::unique_ptr<unsigned char[]> spareBlock;

}  // namespace

WriteBlock::WriteBlock() { data_ = spareBlock ? spareBlock.release() : new unsigned char[kSize]; }

WriteBlock::~WriteBlock() {
    if (spareBlock)
        delete[] data_;
    else
        spareBlock.reset(data_);
}

}  // namespace kestrano::core
