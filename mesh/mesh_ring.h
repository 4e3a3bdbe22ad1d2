#pragma once
// How the replacement handler finds the importer of its object: a message on
// the host's communication ring that the importer of that item answers.

#include "hostapi/scene.h"

namespace kestrano::mesh {

class MeshImportInstance;

inline constexpr const char *kMeshRingTopic = "mesh_ring";
inline constexpr int kFindImporterEvent = 200;

/// Lives in the sender's frame for the ring call; a listener only stores itself.
struct FindImporterMessage {
    KhItemId item = KH_NO_ITEM;
    MeshImportInstance *reply = nullptr;
};

/// The importer on `item`, asked over the ring; nullptr when none answers.
MeshImportInstance *findImporter(KhItemId item);

}  // namespace kestrano::mesh
