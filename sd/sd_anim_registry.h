#pragma once
// The module-wide list of SD-animated objects, one entry per item, which the
// SD import tab lists; and the two values the SD import hands to the next
// VX_SDAnim it applies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/item_list.h"
#include "hostapi/item_id.h"
#include "sd_format/sd_text.h"

namespace kestrano::sd {

using SdItemId = KhItemId;

struct SdAnimEntry {
    SdItemId item = KH_NO_ITEM;
    std::int32_t enabled = 1;
    SdText<256> path;
    SdText<128> itemName;  ///< the item's name when the entry was made
    SdText<260> fileName;  ///< the part of `path` after its last '/' (or else '\')
};

/// The registry, created empty at first use and kept until unloading. It owns its entries.
core::ItemList<SdAnimEntry> &sdAnimRegistry();
/// The file-name part of `path`: after its last '/', or when it has none
/// after its last '\'; the whole path when it has neither.
std::string_view sdFileNameOf(std::string_view path);
/// Updates `item`'s entry with `path`, or appends a new entry named `itemName`.
void registerSdAnimFile(SdItemId item, std::string_view itemName, std::string_view path);
/// Removes and frees `item`'s entry; nothing when there is none.
void unregisterSdAnimItem(SdItemId item);
/// `item`'s entry; null when there is none.
SdAnimEntry *findSdAnimEntry(SdItemId item);

/// The path the next VX_SDAnim created takes over (replacing any earlier
/// one); an empty path clears it.
void setPendingSdPath(std::string_view path);
/// The pending path, cleared by this call; none when there is none.
std::optional<std::string> takePendingSdPath();

/// Objects that receive motion keys while the SD import steps through the
/// frames: the list exists from the first item added until it is cleared.
void addPendingKeyItem(SdItemId item);
bool pendingKeyItemsExist();
bool pendingKeyItemsHold(SdItemId item);
void clearPendingKeyItems();

}  // namespace kestrano::sd
