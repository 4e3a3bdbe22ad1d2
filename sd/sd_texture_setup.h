#pragma once
// The colour texture an imported object gets: an image layer on the
// "BaseColor" texture of its first surface, projected through a UV map.

#include <string>
#include <string_view>

#include "hostapi/scene.h"

namespace kestrano::sd {

/// The UV map an imported object's texture reads: the one the import writes
/// into objects it creates, and the one it looks for on objects it finds.
std::string sdTextureUvMapName(std::string_view objectName);

/// Sets up `item`'s texture: `imageFile` (none when empty) on a new image
/// layer with UV projection, through the UV map `uvMapName` when the item's
/// mesh has it. Warns when the surface has no colour texture or the image
/// does not load; the object stays as it is then.
void setUpSdTexture(KhItemId item, std::string_view imageFile, std::string_view uvMapName);

}  // namespace kestrano::sd
