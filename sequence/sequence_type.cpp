#include "sequence/sequence_type.h"

#include <string>
#include <string_view>

#include "core/path_problem.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_format.h"

namespace kestrano::sequence {

namespace {

// What a pick of one family says when it cannot take a file.
struct FamilyTexts {
    FrameFamily family;
    std::string_view word;       // "particle"
    const char *invalid;         // a file of the extension that no probe takes
    const char *onlyExtensions;  // an extension no row of the family has
};

constexpr FamilyTexts kFamilies[] = {
    {FrameFamily::Particle, "particle", "Invalid particle file.",
     "Only .bin, .pxy or .vpc extension is accepted as particle file."},
    {FrameFamily::Mesh, "mesh", "Invalid mesh file.", "Only .bin, .md or .lwo extension is accepted as mesh file."},
};

const FamilyTexts &textsOf(FrameFamily family) { return family == FrameFamily::Particle ? kFamilies[0] : kFamilies[1]; }

// What a pick of a file answers.
struct Pick {
    bool accepted = false;
    int type = -1;  // -1: accepted with the type unchanged
};

// The pick of `path` by `family`; messages go to `sink` when it is given.
Pick pickType(const std::string &path, FrameFamily family, core::MessageSink *sink) {
    const FamilyTexts &texts = textsOf(family);
    std::string_view extension;
    bool probed = false;
    FrameFileHead head;
    const auto passes = [&](const FrameFormat &f) {
        if (!f.probe)
            return true;
        if (!probed) {
            head = frameFileHead(path);
            probed = true;
        }
        return f.probe(head.view());
    };
    for (const FrameFormat *format : frameFormats()) {
        if (format->family != family)
            continue;
        const std::string_view e = format->extensionOf(path);
        if (e.empty())
            continue;
        extension = e;
        if (passes(*format))
            return Pick{true, format->type};
    }
    if (extension.empty()) {
        if (sink)
            sink->error(texts.onlyExtensions);
        return Pick{};
    }
    // The extension is the family's, the content is not: another family's file?
    for (const FrameFormat *format : frameFormats()) {
        if (format->family == family || !format->probe || !format->hasExtension(extension) || !passes(*format))
            continue;
        if (sink) {
            const std::string ext(extension);
            const std::string other(textsOf(format->family).word);
            const std::string word(texts.word);
            sink->error("The selected ." + ext + " file belongs to a " + other + " sequence.",
                        "Please select a " + word + " ." + ext + " sequence!");
        }
        return Pick{};
    }
    if (sink) {
        std::string reason = core::fileReadProblem(path);
        if (reason.empty())
            reason = "its first bytes are not those of a " + std::string(texts.word) + " frame";
        sink->error(texts.invalid, path + ": " + reason);
    }
    return Pick{true, -1};
}

bool detect(const std::string &path, SequenceDescriptor &d, FrameFamily family, core::MessageSink &sink) {
    const Pick pick = pickType(path, family, &sink);
    if (pick.accepted && pick.type >= 0)
        d.Type = pick.type;
    return pick.accepted;
}

}  // namespace

bool isParticleBinFile(const std::string &path) {
    const FrameFormat *format = frameFormatOfType(ParticleBin);
    return format && fileProbesAs(*format, path);
}

bool isMeshBinFile(const std::string &path) {
    const FrameFormat *format = frameFormatOfType(MeshBin);
    return format && fileProbesAs(*format, path);
}

bool detectParticleSequenceType(const std::string &path, SequenceDescriptor &d, core::MessageSink &sink) {
    return detect(path, d, FrameFamily::Particle, sink);
}

bool detectMeshSequenceType(const std::string &path, SequenceDescriptor &d, core::MessageSink &sink) {
    return detect(path, d, FrameFamily::Mesh, sink);
}

int meshTypeOfPath(const std::string &path) {
    // A mesh file of neither magic is no mesh here, whatever its extension.
    return pickType(path, FrameFamily::Mesh, nullptr).type;
}

}  // namespace kestrano::sequence
