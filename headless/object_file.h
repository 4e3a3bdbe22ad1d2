// The host's own reader and writer of LWO2 object files. The host loads
// ".lwo" files itself with these, and writes objects with "SaveObject".
#ifndef KESTRANO_HEADLESS_OBJECT_FILE_H
#define KESTRANO_HEADLESS_OBJECT_FILE_H

#include <span>
#include <string>
#include <vector>

#include "headless/object_geometry.h"

namespace kestrano::headless {

/// Reads the object file at `path`. Throws HostError, naming the file and
/// what is wrong, for a file that does not open, is no "FORM" of type
/// "LWO2", or holds a chunk, polygon or index that runs past its bytes or
/// names a point, polygon or tag that does not exist.
ObjectGeometry readObjectFile(const std::string &path);

/// The same over bytes in memory; `path` only names the geometry's file.
///
/// Chunks read (all numbers big-endian, chunks padded to even sizes):
///   "TAGS"  S0 names                       tag index -> surface name
///   "LAYR"  U2 number, U2 flags, 3 F4 pivot, S0 name[, U2 parent]
///   "PNTS"  3 F4 per point                 indices of what follows count from here
///   "VMAP"  ID4 type, U2 dimension, S0 name, (VX point, dimension F4)...
///   "POLS"  ID4 type, (U2 flags|count, count VX)...
///   "PTAG"  ID4 type, (VX polygon, U2 tag)...   "SURF" tags only
///   "SURF"  S0 name, S0 source, the rest as data
///   "CLIP"  U4 index, (ID4, U2 size, data)...   "STIL": S0 image file
/// Everything else is passed over.
ObjectGeometry parseObjectFile(std::span<const unsigned char> bytes, const std::string &path);

/// The geometry as LWO2: "TAGS", "LAYR", "PNTS", one "VMAP" per map, "POLS"
/// per run of one polygon type, "PTAG" "SURF", then "SURF" and "CLIP"
/// chunks. Throws HostError when the object is too large for 32-bit sizes.
std::vector<unsigned char> objectFileBytes(const ObjectGeometry &geometry);

/// Writes objectFileBytes to `path`; throws HostError when it cannot.
void writeObjectFile(const ObjectGeometry &geometry, const std::string &path);

/// A surface file: "FORM" size "SURF", then a "PDAT" chunk holding 12 zero
/// bytes, one "CLIP" sub-chunk per image (U4 index, "STIL" with a U2 size
/// and the S0 file name) and the "SURF" sub-chunk (S0 name, S0 source, the
/// surface's data). Sub-chunks have U4 sizes.
std::vector<unsigned char> surfaceFileBytes(const SurfaceDefinition &surface, const std::vector<std::string> &images);

/// Writes surfaceFileBytes to `path`; throws HostError when it cannot.
void writeSurfaceFile(const SurfaceDefinition &surface, const std::vector<std::string> &images,
                      const std::string &path);

}  // namespace kestrano::headless

#endif
