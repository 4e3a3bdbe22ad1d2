// The sequence-name helpers on arbitrary paths. Input: one byte of frame-file
// type, a 32-bit digit count and a 32-bit file frame (little-endian), then the
// path. Every text they give fits a 512-byte setting, and the parts of a
// split path put back together are the path's beginning.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/string_setting.h"
#include "fuzz_support.h"
#include "sequence/frame_file_type.h"
#include "sequence/sequence_path.h"

namespace {

using namespace kestrano;
using namespace kestrano::sequence;

constexpr std::size_t kMax = core::StringSetting::kMaxLength;
constexpr std::size_t kPrefix = 9;

template <typename T>
T take(const std::uint8_t *data, std::size_t size, std::size_t offset) {
    unsigned char raw[sizeof(T)] = {};
    for (std::size_t i = 0; i < sizeof(T) && offset + i < size; ++i)
        raw[i] = data[offset + i];
    T value;
    std::memcpy(&value, raw, sizeof value);
    return value;
}

void checkDigits(std::string_view path) {
    const int digits = countFrameDigits(path);
    KESTRANO_FUZZ_CHECK(digits >= 0);
    if (digits == 0)
        return;
    const std::size_t dot = path.rfind('.');
    KESTRANO_FUZZ_CHECK(dot != std::string_view::npos && static_cast<std::size_t>(digits) <= dot);
    const std::string_view run = path.substr(dot - static_cast<std::size_t>(digits), static_cast<std::size_t>(digits));
    KESTRANO_FUZZ_CHECK(run.find_first_not_of("0123456789") == std::string_view::npos);
    // Once a zero is met walking left, only zeros follow.
    const std::size_t zero = run.rfind('0');
    if (zero != std::string_view::npos)
        KESTRANO_FUZZ_CHECK(run.substr(0, zero).find_first_not_of('0') == std::string_view::npos);
}

void checkSplit(const SequenceDescriptor &d) {
    KESTRANO_FUZZ_CHECK(d.Dir.isSet() && d.Name.isSet());
    const std::string_view file = d.File.view(), dir = d.Dir.view(), name = d.Name.view();
    KESTRANO_FUZZ_CHECK(dir.size() <= kMax && name.size() <= kMax);
    KESTRANO_FUZZ_CHECK(file.substr(0, dir.size()) == dir);
    KESTRANO_FUZZ_CHECK(file.substr(dir.size(), name.size()) == name);
    KESTRANO_FUZZ_CHECK(name.find_first_of("/\\") == std::string_view::npos);
}

void checkFrameName(const SequenceDescriptor &d, std::int32_t frame) {
    const std::string built = frameFileName(d, frame);
    KESTRANO_FUZZ_CHECK(built.size() <= kMax);
    const std::string stem = std::string(d.Dir.view()) + std::string(d.Name.view());
    KESTRANO_FUZZ_CHECK(built.substr(0, std::min(built.size(), stem.size())) ==
                        stem.substr(0, std::min(built.size(), stem.size())));
    if (d.Padding >= 0 && d.Padding <= 64) {
        // What printf itself prints, cut at the setting's capacity.
        char expected[4096];
        if (d.Padding > 0)
            std::snprintf(expected, sizeof expected, "%s%s%0*d.%s", d.Dir.c_str(), d.Name.c_str(),
                          static_cast<int>(d.Padding), static_cast<int>(frame), frameFileExtension(d.Type));
        else
            std::snprintf(expected, sizeof expected, "%s%s.%s", d.Dir.c_str(), d.Name.c_str(),
                          frameFileExtension(d.Type));
        KESTRANO_FUZZ_CHECK(built == std::string_view(expected).substr(0, kMax));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const auto type = static_cast<std::int32_t>(take<std::uint8_t>(data, size, 0) % 8) - 1;
    const auto padding = take<std::int32_t>(data, size, 1);
    const auto frame = take<std::int32_t>(data, size, 5);
    const std::string_view path = size > kPrefix
                                      ? std::string_view(reinterpret_cast<const char *>(data) + kPrefix, size - kPrefix)
                                      : std::string_view();

    checkDigits(path);
    if (const auto base = sequenceBaseName(path)) {
        KESTRANO_FUZZ_CHECK(base->isSet() && base->view().size() <= kMax);
        KESTRANO_FUZZ_CHECK(base->view().find_first_of("/\\") == std::string_view::npos);
    }

    // As a pick: File holds the path (cut at 511), Padding its digit count.
    SequenceDescriptor d;
    d.Type = type;
    d.File.assign(path);
    const std::string_view file = d.File.view();
    KESTRANO_FUZZ_CHECK(file.size() <= kMax);
    d.Padding = countFrameDigits(file);
    splitSequencePath(d);
    checkSplit(d);
    if (d.Dir.view().size() < file.size())  // the digits lie between the folder and the '.'
        KESTRANO_FUZZ_CHECK(d.Dir.view().size() + d.Name.view().size() + static_cast<std::size_t>(d.Padding) <=
                            file.size());
    if (const auto base = sequenceBaseName(file)) {
        // Both take the same characters when the path has a folder.
        KESTRANO_FUZZ_CHECK(base->view() == d.Name.view());
    }
    checkFrameName(d, frame);
    checkFrameName(d, 0);

    // Padding as a scene may hold it: any value.
    d.Padding = padding;
    splitSequencePath(d);
    checkSplit(d);
    checkFrameName(d, frame);
    return 0;
}
