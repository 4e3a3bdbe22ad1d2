#include "core/block_writer.h"

#include <memory>
#include <mutex>

namespace kestrano::core {

namespace {

// One spare block for the module rather than one per thread: thread-local
// storage of a library the host loads and unloads is left dangling on some
// loaders. While the spare is out (a writer inside a writer, or another
// thread's), a writer gets a block of its own.
std::mutex spareGuard;
std::unique_ptr<unsigned char[]> spareBlock;

}  // namespace

WriteBlock::WriteBlock() {
    {
        const std::lock_guard<std::mutex> lock(spareGuard);
        if (spareBlock) {
            data_ = spareBlock.release();
            return;
        }
    }
    data_ = new unsigned char[kSize];
}

WriteBlock::~WriteBlock() {
    const std::lock_guard<std::mutex> lock(spareGuard);
    if (spareBlock)
        delete[] data_;
    else
        spareBlock.reset(data_);
}

}  // namespace kestrano::core
