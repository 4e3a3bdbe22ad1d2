#pragma once
// Builds a mesh frame file (.bin, .md, .lwo) as host geometry through the
// host's object-import record.

#include "hostapi/object_import.h"

namespace kestrano::mesh {

/// Loads `record.fileName`: "not recognised" for a name of no mesh type or a
/// file that does not read as its type; failed, with the reason in the
/// failure buffer, for a file that cannot be opened or memory that runs out;
/// otherwise one layer, the points, the texture, speed and weight maps, the
/// triangles and the surface (from the pending surface hand-over, which is
/// then used up, or "Default"), and loaded. `done` is called once in every
/// case; the failure buffer is never written past its length.
void loadMeshObject(KhObjectImport &record);

/// Copies `text` into the record's failure buffer, cut to its length.
void putFailure(KhObjectImport &record, const char *text);

}  // namespace kestrano::mesh
