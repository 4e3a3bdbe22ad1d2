// .md frames from arbitrary bytes at several levels of detail. A frame that
// reads holds what its counts say, every held face names vertices, and the
// first vertex's values are the bytes right after the channel descriptors.

#include <cstdint>
#include <cstring>
#include <span>

#include "core/level_of_detail.h"
#include "fuzz_support.h"
#include "mesh_format/md.h"
#include "mesh_format/md_channel_table.h"

namespace {

using namespace kestrano::mesh;
using kestrano::core::ReadStatus;

constexpr std::int32_t kLevels[] = {100, 33, 0};

// Reads in the machine's own byte order. A value that does not fit whole in the input comes back
// as 0, not as a partial value.
std::uint32_t u32At(const std::uint8_t *data, std::size_t size, std::size_t at) {
    std::uint32_t v = 0;
    if (at + 4 <= size)
        std::memcpy(&v, data + at, 4);
    return v;
}

// Bytes taken by the header and the channel descriptors of `frame`.
std::size_t descriptorsEnd(const MdFrame &frame) {
    // The fixed fields take 22 bytes around the header text. With a text of 5 bytes the
    // descriptors start at 27.
    std::size_t at = 4 + 2 + 4 + frame.headerText.size() + 12;
    // A descriptor has 16 fixed bytes besides its name and text, so an 8-byte name with an empty
    // text adds 24 and moves the end from 27 to 51.
    for (const MdChannel &c : frame.channels)
        at += 4 + 4 + c.name.size() + 4 + c.text.size() + 4;
    return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::span<const unsigned char> bytes(data, size);
    for (const std::int32_t level : kLevels) {
        const auto frame = parseMd(bytes, level);
        if (!frame) {
            const ReadStatus s = frame.fault().status;
            KESTRANO_FUZZ_CHECK(s == ReadStatus::WrongIdentifier || s == ReadStatus::CutShort ||
                                s == ReadStatus::ImpossibleCount);
            KESTRANO_FUZZ_CHECK(frame.fault().offset <= size);
            // This holds both ways: a wrong identifier gives this status and no other, and a right
            // one must fail for another reason.
            KESTRANO_FUZZ_CHECK((s == ReadStatus::WrongIdentifier) == (u32At(data, size, 0) != kMdMagic));
            continue;
        }
        KESTRANO_FUZZ_CHECK(frame->identifier == kMdMagic);
        KESTRANO_FUZZ_CHECK(frame->headerText.size() <= size);
        // With both counts at zero the frame must hold no channels either, so the comparison with
        // channelCount below does not apply.
        if (frame->vertexCount == 0 && frame->faceCount == 0) {
            KESTRANO_FUZZ_CHECK(frame->channels.empty() && frame->verticesHeld() == 0 && frame->faces.empty());
            continue;
        }
        KESTRANO_FUZZ_CHECK(frame->channels.size() == static_cast<std::size_t>(frame->channelCount));
        KESTRANO_FUZZ_CHECK(frame->verticesHeld() == static_cast<std::size_t>(frame->vertexCount));
        std::uint64_t recordBytes = 0;
        for (const MdChannel &c : frame->channels) {
            if (const auto known = mdChannelIdOf(c.name))
                KESTRANO_FUZZ_CHECK(c.id == *known);
            // Values are 4 bytes wide: channels of 3 and 1 values make 16 bytes per vertex.
            recordBytes += 4 * mdValuesPerVertex(c);
        }
        const std::size_t records = descriptorsEnd(*frame);
        // Uses the stored faceCount, not the faces held, because the file must have room for all
        // its faces at any level. It also keeps the comparison of the first vertex's bytes below
        // inside the input.
        KESTRANO_FUZZ_CHECK(
            records + recordBytes * frame->verticesHeld() + 12 * static_cast<std::uint64_t>(frame->faceCount) <= size);
        std::size_t positionChannels = 0;
        for (const MdChannel &c : frame->channels)
            positionChannels += c.id == MdPosition ? 1 : 0;
        // A later channel of the same id would write the position again.
        if (frame->verticesHeld() != 0 && !frame->channels.empty() && frame->channels[0].id == MdPosition &&
            positionChannels == 1) {
            const std::uint32_t n = mdValuesPerVertex(frame->channels[0]);
            for (std::uint32_t k = 0; k < n; ++k)
                KESTRANO_FUZZ_CHECK(std::memcmp(frame->field(MdPosition, 0) + k, data + records + 4 * k, 4) == 0);
        }
        // Faces are thinned first and checked afterwards, so those held and those dropped add up
        // to what the selection kept.
        const auto selection = kestrano::core::selectLevelOfDetail(frame->faceCount, static_cast<float>(level));
        KESTRANO_FUZZ_CHECK(frame->faces.size() + static_cast<std::size_t>(frame->droppedFaces) ==
                            static_cast<std::size_t>(selection.kept));
        // Vertices are not thinned, so a kept face may name any stored vertex at any level.
        for (const MeshFace &f : frame->faces)
            for (const std::int32_t c : f.corner)
                KESTRANO_FUZZ_CHECK(c >= 0 && static_cast<std::size_t>(c) < frame->verticesHeld());
    }
    return 0;
}
