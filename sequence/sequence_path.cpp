/*
 * Cuts the path of one frame file into folder, base name and frame digits, and prints the path of
 * another frame from those pieces. Both cutting functions find the last '.' and the last separator
 * with one backward scan and take the name from between them. splitSequencePath trusts the
 * descriptor's Padding for the number of digits to drop, while sequenceBaseName counts them in the
 * path itself. frameFileName goes the other way and reads Dir, Name, Padding and Type, so the
 * descriptor has to be split before it is printed.
 */
#include "sequence/sequence_path.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "sequence/frame_file_type.h"

namespace kestrano::sequence {

namespace {

constexpr std::ptrdiff_t kNotFound = -1;

struct DotAndSeparator {
    std::ptrdiff_t dot = kNotFound;
    std::ptrdiff_t separator = kNotFound;
};

// Both '/' and '\' count as separators. The dot may belong to a folder: "a.b/fluid" gives dot 1
// and separator 3, so callers compare the two positions before cutting.
DotAndSeparator findDotAndSeparator(std::string_view path) {
    DotAndSeparator found;
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(path.size()) - 1; i >= 0; --i) {
        const char c = path[static_cast<std::size_t>(i)];
        if (c == '.' && found.dot == kNotFound)
            found.dot = i;
        else if ((c == '/' || c == '\\') && found.separator == kNotFound)
            found.separator = i;
        if (found.dot != kNotFound && found.separator != kNotFound)
            break;
    }
    return found;
}

// `count` characters of `text` from `start`, never past its end; "" for a
// count below 1.
std::string_view part(std::string_view text, std::ptrdiff_t start, std::int64_t count) {
    if (count <= 0 || start < 0 || static_cast<std::size_t>(start) >= text.size())
        return {};
    const std::size_t available = text.size() - static_cast<std::size_t>(start);
    return text.substr(static_cast<std::size_t>(start),
                       static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(available))));
}

void setExactly(core::StringSetting &setting, std::string_view text) {
    setting.clear();
    setting.assign(text);
}

}  // namespace

int countFrameDigits(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return 0;
    int count = 0;
    bool zeroSeen = false;
    for (std::size_t i = dot; i-- > 0;) {
        const char c = path[i];
        // After the first '0' a nonzero digit ends the run too: "fluid0120.bin" gives 1,
        // "fluid0012.bin" gives 4.
        if (zeroSeen ? c != '0' : (c < '0' || c > '9'))
            break;
        if (c == '0')
            zeroSeen = true;
        ++count;
    }
    return count;
}

void splitSequencePath(SequenceDescriptor &d) {
    d.Dir.createEmpty();
    d.Name.createEmpty();
    const std::string_view file = d.File.view();
    DotAndSeparator found = findDotAndSeparator(file);
    // Without a '.' the end of the path stands in for it, so the digits are cut from the very end.
    const std::ptrdiff_t dot = found.dot == kNotFound ? static_cast<std::ptrdiff_t>(file.size()) : found.dot;
    const std::int64_t padding = d.Padding > 0 ? d.Padding : 0;  // negative: no frame digits, as in names
    if (found.separator != kNotFound && found.separator >= dot) {
        setExactly(d.Dir, file);
        setExactly(d.Name, {});
    } else if (found.separator == kNotFound) {
        setExactly(d.Dir, {});
        setExactly(d.Name, part(file, 0, dot - padding));
    } else {
        setExactly(d.Dir, file.substr(0, static_cast<std::size_t>(found.separator) + 1));
        // "C:/sim/fluid0001.bin" with Padding 4 has its separator at 6 and its dot at 16, so 16 -
        // 6 - 1 - 4 = 5 characters remain: "fluid". A negative count comes back from part() as "".
        setExactly(d.Name, part(file, found.separator + 1, dot - found.separator - 1 - padding));
    }
}

std::optional<core::StringSetting> sequenceBaseName(std::string_view path) {
    const int digits = countFrameDigits(path);
    const DotAndSeparator found = findDotAndSeparator(path);
    if (found.dot == kNotFound || found.separator == kNotFound || found.separator >= found.dot)
        return std::nullopt;
    core::StringSetting base;
    base.createEmpty();
    // The digit run stops at a separator at the latest, so the count cannot go below 0;
    // "sim/0001.bin" gives 8 - 3 - 1 - 4 = 0 and an empty base.
    base.assign(part(path, found.separator + 1, found.dot - found.separator - 1 - digits));
    return base;
}

std::string frameFileName(const SequenceDescriptor &d, std::int32_t fileFrame) {
    char name[core::StringSetting::kCapacity];
    const char *extension = frameFileExtension(d.Type);
    int printed;
    if (d.Padding > 0) {
        // "%0*d" with width Padding prints exactly what "%0<Padding>d" does.
        // Past kWidestVisible the width only adds zeros beyond the cut, so a
        // smaller width gives the same bytes without a huge formatting job.
        constexpr std::int32_t kWidestVisible = static_cast<std::int32_t>(sizeof name) + 16;
        const int width = static_cast<int>(std::min(d.Padding, kWidestVisible));
        printed = std::snprintf(name, sizeof name, "%s%s%0*d.%s", d.Dir.c_str(), d.Name.c_str(), width,
                                static_cast<int>(fileFrame), extension);
    } else {
        printed = std::snprintf(name, sizeof name, "%s%s.%s", d.Dir.c_str(), d.Name.c_str(), extension);
    }
    if (printed < 0)
        return {};
    // snprintf returns the length the uncut path would have had, so it is limited to what the
    // buffer really holds before the terminating zero.
    return std::string(name, std::min<std::size_t>(static_cast<std::size_t>(printed), sizeof name - 1));
}

}  // namespace kestrano::sequence
