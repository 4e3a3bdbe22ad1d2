#pragma once
// Inflating one zlib data block of a compressed particle cache frame straight
// from its file into the buffer that keeps it.

#include <cstdint>
#include <cstdio>

namespace kestrano::sequence {

/// Input is handed to zlib in chunks of at most this many bytes.
inline constexpr std::size_t kCacheInflateChunk = 1u << 20;

/// Inflates the zlib stream of `compressedSize` bytes that starts at the
/// current position of `file` into `out`, which the caller owns and which has
/// room for `outSize` bytes. True only when the stream reaches its end with its
/// last compressed byte and has produced exactly `outSize` bytes; a stream that
/// ends early, needs more than `compressedSize` bytes, would produce more or
/// fewer bytes, or is damaged gives false, as does a short read of the file.
/// On false `out` holds whatever was produced so far. Nothing is leaked.
bool inflateCacheBlock(std::FILE *file, std::uint64_t compressedSize, unsigned char *out, std::uint64_t outSize);

}  // namespace kestrano::sequence
