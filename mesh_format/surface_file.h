#pragma once
// Surface files (.srf) that the mesh importer keeps: LWO2 surfaces and image
// clips, handed to whoever builds the object (the host's object import, or
// a recorder).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/read_result.h"

namespace kestrano::mesh {

/// What a surface file defines, in file order. The mesh loader forwards
/// these to the host's object-import record.
class SurfaceFileSink {
public:
    /// A still image of a clip, by file name.
    virtual void image(std::string_view fileName) = 0;
    /// Every polygon created for the frame is to carry `surfaceName`; called
    /// right before the surface itself.
    virtual void tagPolygons(std::string_view surfaceName) = 0;
    /// One surface: its names, the size of its whole "SURF" sub-chunk (names
    /// included), and the bytes after the two names.
    virtual void surface(std::string_view name, std::string_view source, std::uint32_t subChunkSize,
                         std::span<const unsigned char> data) = 0;

protected:
    ~SurfaceFileSink() = default;
};

/// Reads the surface file at `path` into `sink`. The 12-byte header is not
/// examined. Chunks: "PDAT" holds 12 bytes passed over, then sub-chunks (tag,
/// U4 size): "SURF" (S0 name, S0 source, the surface's own data) and "CLIP"
/// (U4 index, then sub-chunks with U2 sizes, of which "STIL" names an image).
/// Everything else, and odd-sized chunks' pad bytes, are passed over. Gives
/// DidNotOpen when the file cannot be opened (nothing reaches the sink), and
/// CutShort when a chunk runs past its container (what came before it has
/// reached the sink).
core::ReadFault readSurfaceFile(const std::string &path, SurfaceFileSink &sink);

/// The same over bytes in memory.
core::ReadFault parseSurfaceFile(std::span<const unsigned char> bytes, SurfaceFileSink &sink);

}  // namespace kestrano::mesh
