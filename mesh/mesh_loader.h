#pragma once
// Builds a mesh frame file (.bin, .md, .lwo) as host geometry through the
// host's object-import record.

#include "hostapi/object_import.h"

namespace kestrano::mesh {

/// Loads `record.fileName` (the frame the importer handed over for it, else
/// the file): "not recognised" for a name of no mesh type or a file of another
/// format (a wrong identifier); a bad file, with the reason in the failure
/// buffer, for a file that cannot be opened; failed, with the reason, for a
/// damaged frame, memory that runs out or a record that lacks a needed operation;
/// otherwise one layer, the points, the texture, speed and weight maps, the
/// triangles and the surface (from the pending surface hand-over, which is
/// then used up, or "Default"), and loaded. `done` is called once in every
/// case where the record has it; the failure buffer is never written past
/// its length.
void loadMeshObject(KhObjectImport &record);

}  // namespace kestrano::mesh
