#pragma once
// Recognising what kind of sequence a picked file belongs to. Both the
// particle and the mesh pick go through here, so a particle .bin picked as a
// mesh (or the other way round) is caught by its magic number.

#include <cstdint>
#include <string>

#include "core/message_sink.h"
#include "sequence/sequence_descriptor.h"

namespace kestrano::sequence {

/// First four bytes of a mesh .bin frame (the particle one is kParticleBinMagic).
inline constexpr std::uint32_t kMeshBinMagic = 0xDADADADA;

/// True when the file's first four bytes hold the particle frame magic
/// (little-endian; missing bytes of a short file count as zero).
bool isParticleBinFile(const std::string &path);
/// True when the file's first four bytes hold the mesh frame magic.
bool isMeshBinFile(const std::string &path);

/// Sets `d.Type` to ParticleBin, ParticleProxy or ParticleCache from the
/// extension (and, for ".bin", the magic). False when the pick is rejected
/// (a mesh ".bin", or another extension); a ".bin" of neither kind is
/// reported, with its path and why, but accepted with Type unchanged.
/// Messages go to `sink`.
bool detectParticleSequenceType(const std::string &path, SequenceDescriptor &d, core::MessageSink &sink);

/// Sets `d.Type` to MeshBin, MeshLwo or MeshMd; same rules as the particle pick.
bool detectMeshSequenceType(const std::string &path, SequenceDescriptor &d, core::MessageSink &sink);

/// MeshBin (only with the mesh magic), MeshLwo, MeshMd, or -1; shows nothing.
int meshTypeOfPath(const std::string &path);

}  // namespace kestrano::sequence
