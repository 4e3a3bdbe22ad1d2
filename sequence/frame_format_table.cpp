/*
 * Holds the table of frame formats and finds a row by type code, by path or by the first bytes of
 * a file. A path lookup reads the head once and hands the same bytes to the probes it tries,
 * extension matches first.
 */
#include <algorithm>

#include "core/input_file.h"
#include "core/path_text.h"
#include "sequence/frame_format.h"
#include "sequence/frame_formats.h"

namespace kestrano::sequence {

namespace {

// In type-code order, so that a row's place is its code.
constexpr const FrameFormat *kFormats[] = {
    &kParticleBinFormat, &kParticleProxyFormat, &kMeshBinFormat, &kMeshLwoFormat, &kMeshMdFormat, &kParticleCacheFormat,
};

bool extensionMatches(const FrameFormat &format, const std::string &path) { return !format.extensionOf(path).empty(); }

}  // namespace

std::string_view FrameFormat::extensionOf(std::string_view path) const {
    for (std::string_view e : extensions) {
        // An unused slot would give the suffix "." and match a path that ends in a dot.
        if (e.empty())
            continue;
        // The dot is part of the match, so "smokebin" does not count as a "bin" file.
        std::string suffix = ".";
        suffix += e;
        // The view returned points into the row, not into the path, so it outlives the path.
        if (core::endsWithIgnoreCase(path, suffix))
            return e;
    }
    return {};
}

bool FrameFormat::hasExtension(std::string_view lowerExtension) const {
    return !lowerExtension.empty() &&
           std::find(extensions.begin(), extensions.end(), lowerExtension) != extensions.end();
}

std::span<const FrameFormat *const> frameFormats() { return kFormats; }

const FrameFormat *frameFormatOfType(std::int32_t type) {
    for (const FrameFormat *format : kFormats)
        if (format->type == type)
            return format;
    return nullptr;
}

// A file that does not open leaves the size at 0, so probes then get an empty view.
FrameFileHead frameFileHead(const std::string &path) {
    FrameFileHead head;
    core::ReadResult<core::InputFile> file = core::InputFile::open(path);
    if (file)
        head.size = file->read(0, head.bytes.data(), head.bytes.size());
    return head;
}

bool fileProbesAs(const FrameFormat &format, const std::string &path) {
    return format.probe != nullptr && format.probe(frameFileHead(path).view());
}

const FrameFormat &frameFormatOfPath(const std::string &path) {
    const FrameFileHead head = frameFileHead(path);
    const auto passes = [&](const FrameFormat *f) { return f->probe == nullptr || f->probe(head.view()); };
    const FrameFormat *firstByExtension = nullptr;
    for (const FrameFormat *format : kFormats) {
        if (!extensionMatches(*format, path))
            continue;
        // A row without a probe passes here on its extension alone, so table order decides between
        // rows that share an extension.
        if (passes(format))
            return *format;
        if (!firstByExtension)
            firstByExtension = format;
    }
    if (firstByExtension)
        return *firstByExtension;
    // Rows without a probe are skipped here, since with no matching extension nothing would speak
    // for them.
    for (const FrameFormat *format : kFormats)
        if (format->probe && format->probe(head.view()))
            return *format;
    return *kFormats[0];
}

}  // namespace kestrano::sequence
