#include "sequence/frame_extent.h"

#include <cstdint>
#include <variant>

#include "core/byte_order.h"
#include "core/input_file.h"
#include "mesh_format/md.h"
#include "mesh_format/mesh_bin_layout.h"
#include "sequence/frame_file_type.h"
#include "sequence/particle_bin_layout.h"

namespace kestrano::sequence {

namespace {

using core::ReadFault;
using core::ReadStatus;

// The fault of a frame whose content should end at `end` in a file of
// `size` bytes, each record of `recordSize` bytes from `recordsAt` on.
ReadFault endsAt(std::uint64_t size, std::uint64_t recordsAt, std::uint64_t recordSize, std::uint64_t end,
                 std::string_view records, std::string_view after) {
    if (size < end) {
        const std::uint64_t whole = size > recordsAt ? (size - recordsAt) / recordSize : 0;
        return ReadFault{ReadStatus::CutShort, recordsAt + whole * recordSize, records};
    }
    if (size > end)
        return ReadFault{ReadStatus::ExtraBytes, end, after};
    return {};
}

// A particle .bin file: one frame record or several one after another, each
// the header, its records and the writer's trailer (a record may end the
// file without one).
ReadFault particleBinExtent(core::InputFile &file) {
    namespace layout = particle_bin_layout;
    const std::uint64_t size = file.size();
    std::uint64_t at = 0;
    for (;;) {
        unsigned char header[layout::kHeaderSize] = {};
        file.read(at, header, sizeof header);
        const auto version = core::loadLittle<std::int16_t>(header + layout::kVersionOffset);
        const auto count = core::loadLittle<std::int32_t>(header + layout::kCountOffset);
        if (count < 0)
            return ReadFault{ReadStatus::ImpossibleCount, at + layout::kCountOffset, "particle count"};
        const std::uint64_t recordsAt = at + layout::kHeaderSize;
        const std::uint64_t recordSize = particleBinRecordSize(version);
        const std::uint64_t end = recordsAt + static_cast<std::uint64_t>(count) * recordSize;
        if (size <= end)
            return endsAt(size, recordsAt, recordSize, end, "particle records", {});
        const std::uint64_t trailer = version > 10 ? 6 : 5;
        if (size - end < trailer)
            return ReadFault{ReadStatus::ExtraBytes, end, "after the particle records"};
        unsigned char extra[4] = {};
        file.read(end, extra, sizeof extra);
        // Extra channels are a section this reader does not know the end of.
        if (core::loadLittle<std::int32_t>(extra) != 0)
            return {};
        const std::uint64_t next = end + trailer;
        if (next == size)
            return {};
        unsigned char magic[4] = {};
        file.read(next, magic, sizeof magic);
        if (size - next < layout::kHeaderSize || core::loadLittle<std::uint32_t>(magic) != kParticleBinMagic)
            return ReadFault{ReadStatus::ExtraBytes, next, "after the trailer"};
        at = next;
    }
}

ReadFault proxyExtent(const ParticleProxyFrame &f, std::uint64_t size) {
    // Below the oldest version (or not a number) the records have no size.
    if (!(f.version >= kParticleProxyMinVersion))
        return {};
    if (f.count < 0)
        return ReadFault{ReadStatus::ImpossibleCount, 4, "particle count"};
    const std::uint64_t recordSize = particleProxyRecordSize(f.version);
    return endsAt(size, kParticleProxyHeaderSize, recordSize,
                  kParticleProxyHeaderSize + static_cast<std::uint64_t>(f.count) * recordSize, "particle records",
                  "after the particle records");
}

ReadFault meshBinExtent(const mesh::MeshFrame &f, std::uint64_t size) {
    namespace layout = mesh::mesh_bin_layout;
    // The reader has already found every section inside the file.
    const auto v = static_cast<std::uint64_t>(f.vertexCount);
    std::uint64_t end = layout::kPositionsOffset + v * layout::kPositionSize + 4 +
                        static_cast<std::uint64_t>(f.faceCount) * layout::kFaceSize + layout::kMarkerSize;
    if (f.hasTexture()) {
        const std::uint64_t stored = f.fluidCount > 0 ? static_cast<std::uint64_t>(f.fluidCount) - 1 : 0;
        end += 4 + v * (stored * layout::kWeightSize + layout::kTextureSize);
    }
    end += layout::kMarkerSize;
    if (f.hasVelocity())
        end += v * layout::kVelocitySize;
    if (size == end)
        return {};
    if (size < end + layout::kMarkerSize)
        return ReadFault{ReadStatus::CutShort, end, "end marker"};
    if (size > end + layout::kMarkerSize)
        return ReadFault{ReadStatus::ExtraBytes, end + layout::kMarkerSize, "after the end marker"};
    return {};
}

// An object file is one FORM chunk: its size covers every chunk after it.
ReadFault objectFileExtent(core::InputFile &file) {
    unsigned char head[8] = {};
    file.read(0, head, sizeof head);
    const auto formSize = core::loadBig<std::uint32_t>(head + 4);
    const std::uint64_t end = 8 + std::uint64_t{formSize};
    const std::uint64_t size = file.size();
    if (size < end)
        return ReadFault{ReadStatus::CutShort, size, "chunks"};
    // The pad byte of an odd-sized form.
    if (size > end + (formSize % 2))
        return ReadFault{ReadStatus::ExtraBytes, end, "after the FORM chunk"};
    return {};
}

ReadFault mdExtent(const mesh::MdFrame &f, std::uint64_t size) {
    // With no vertex and no face the reader stops at the counts: the rest is not its to judge.
    if (f.vertexCount == 0 && f.faceCount == 0)
        return {};
    std::uint64_t end = 4 + 2 + 4 + f.headerText.size() + 12;
    std::uint64_t recordValues = 0;
    for (const mesh::MdChannel &c : f.channels) {
        end += 4 + 4 + c.name.size() + 4 + c.text.size() + 4;
        recordValues += mesh::mdValuesPerVertex(c);
    }
    end += static_cast<std::uint64_t>(f.vertexCount) * 4 * recordValues + static_cast<std::uint64_t>(f.faceCount) * 12;
    // The reader has already found every record inside the file.
    if (size > end)
        return ReadFault{ReadStatus::ExtraBytes, end, "after the faces"};
    return {};
}

}  // namespace

core::ReadFault frameExtentFault(const FrameFormat &format, const FrameValue &frame, const std::string &path) {
    core::ReadResult<core::InputFile> file = core::InputFile::open(path);
    if (!file)
        return file.fault();
    const std::uint64_t size = file->size();
    if (std::holds_alternative<ParticleBinFrame>(frame))
        return particleBinExtent(*file);
    if (const auto *proxy = std::get_if<ParticleProxyFrame>(&frame))
        return proxyExtent(*proxy, size);
    if (const auto *cache = std::get_if<ParticleCacheFrame>(&frame))
        return size > cache->dataEnd ? ReadFault{ReadStatus::ExtraBytes, cache->dataEnd, "after the channel data"}
                                     : ReadFault{};
    if (const auto *md = std::get_if<mesh::MdFrame>(&frame))
        return mdExtent(*md, size);
    if (const auto *mesh = std::get_if<mesh::MeshFrame>(&frame))
        return format.type == static_cast<std::int32_t>(FrameFileType::MeshLwo) ? objectFileExtent(*file)
                                                                                : meshBinExtent(*mesh, size);
    return {};
}

}  // namespace kestrano::sequence
