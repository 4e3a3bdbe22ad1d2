#include "sequence/frame_range.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "core/file_bytes.h"
#include "sequence/sequence_path.h"

namespace kestrano::sequence {

namespace {

constexpr std::int64_t kFrameLimit = 10'000'000;  // upward scan stays below

bool frameExists(const SequenceDescriptor &d, std::int64_t frame) {
    return core::fileOpensForReading(frameFileName(d, static_cast<std::int32_t>(frame)));
}

// The frame number written in the picked name: Padding characters after Dir
// and Name. Anything but '1'..'9' (also past the text) counts as 0. Saturates
// so that the number and its successor stay within int32.
std::int64_t pickedFrame(const SequenceDescriptor &d) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max() - 1;
    const std::string_view file = d.File.view();
    const std::size_t start = d.Dir.view().size() + d.Name.view().size();
    std::int64_t number = 0;
    std::int64_t i = 0;
    for (; i < d.Padding && start + static_cast<std::size_t>(i) < file.size(); ++i) {
        const char c = file[start + static_cast<std::size_t>(i)];
        number = number * 10 + ((c >= '1' && c <= '9') ? c - '0' : 0);
        if (number > kLargest)
            return kLargest;
    }
    // Digits past the end of the text read as zeros.
    for (; i < d.Padding && number != 0; ++i) {
        number *= 10;
        if (number > kLargest)
            return kLargest;
    }
    return number;
}

}  // namespace

void scanFrameRange(SequenceDescriptor &d) {
    if (!d.File.isSet())
        return;
    if (d.Padding <= 0) {
        d.StartFrame = 0;
        d.EndFrame = frameExists(d, 1) ? static_cast<std::int32_t>(kFrameLimit - 1) : 0;
        return;
    }
    const std::int64_t picked = pickedFrame(d);
    std::int64_t k = picked - 1;
    while (k >= 0 && frameExists(d, k))
        --k;
    d.StartFrame = static_cast<std::int32_t>(k + 1);
    k = picked + 1;
    while (k < kFrameLimit && frameExists(d, k))
        ++k;
    d.EndFrame = static_cast<std::int32_t>(k - 1);
}

}  // namespace kestrano::sequence
