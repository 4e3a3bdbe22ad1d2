#include "sequence/sequence_type.h"

#include <cstdio>

#include "core/byte_cursor.h"
#include "core/file_stream.h"
#include "core/path_text.h"
#include "sequence/frame_file_type.h"
#include "sequence/particle_bin.h"

namespace kestrano::sequence {

namespace {

std::uint32_t leadingMagic(const std::string &path) {
    core::FileStream file = core::openFileStream(path, "rb");
    if (!file)
        return 0;
    unsigned char head[4] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    return core::ByteCursor(head, got).u32();
}

}  // namespace

bool isParticleBinFile(const std::string &path) { return leadingMagic(path) == kParticleBinMagic; }

bool isMeshBinFile(const std::string &path) { return leadingMagic(path) == kMeshBinMagic; }

bool detectParticleSequenceType(const std::string &path, SequenceDescriptor &d, core::MessageSink &sink) {
    if (core::endsWithIgnoreCase(path, ".bin")) {
        const std::uint32_t magic = leadingMagic(path);
        if (magic == kParticleBinMagic) {
            d.Type = ParticleBin;
        } else if (magic == kMeshBinMagic) {
            sink.error("The selected .bin file belongs to a mesh sequence.", "Please select a particle .bin sequence!");
            return false;
        } else {
            sink.error("Invalid particle file.");
        }
        return true;
    }
    if (core::endsWithIgnoreCase(path, ".pxy")) {
        d.Type = ParticleProxy;
        return true;
    }
    if (core::endsWithIgnoreCase(path, ".vpc")) {
        d.Type = ParticleCache;
        return true;
    }
    sink.error("Only .bin, .pxy or .vpc extension is accepted as particle file.");
    return false;
}

bool detectMeshSequenceType(const std::string &path, SequenceDescriptor &d, core::MessageSink &sink) {
    if (core::endsWithIgnoreCase(path, ".bin")) {
        const std::uint32_t magic = leadingMagic(path);
        if (magic == kMeshBinMagic) {
            d.Type = MeshBin;
        } else if (magic == kParticleBinMagic) {
            sink.error("The selected .bin file belongs to a particle sequence.", "Please select a mesh .bin sequence!");
            return false;
        } else {
            sink.error("Invalid mesh file.");
        }
        return true;
    }
    if (core::endsWithIgnoreCase(path, ".lwo")) {
        d.Type = MeshLwo;
        return true;
    }
    if (core::endsWithIgnoreCase(path, ".md")) {
        d.Type = MeshMd;
        return true;
    }
    sink.error("Only .bin, .md or .lwo extension is accepted as mesh file.");
    return false;
}

int meshTypeOfPath(const std::string &path) {
    if (core::endsWithIgnoreCase(path, ".bin"))
        return isMeshBinFile(path) ? MeshBin : -1;
    if (core::endsWithIgnoreCase(path, ".lwo"))
        return MeshLwo;
    if (core::endsWithIgnoreCase(path, ".md"))
        return MeshMd;
    return -1;
}

}  // namespace kestrano::sequence
