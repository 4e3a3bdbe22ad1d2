#pragma once
// The scene's items through the host's "LW Item Info 6". Every call answers
// safely on a host without the service (no item, "", -1, nothing written),
// and for an item the host does not know as the host answers.

#include "hostapi/scene.h"

namespace kestrano::host {

/// Whether the host lent the item service.
bool hasItemInfo();

/// The first item of a type (bones: those of the object `parent`), or KH_NO_ITEM.
KhItemId firstItem(int itemType, KhItemId parent = KH_NO_ITEM);
/// The next item of the same type, or KH_NO_ITEM after the last.
KhItemId nextItem(KhItemId item);
/// The item's name, owned by the host; never null ("" without one).
const char *itemName(KhItemId item);
/// The item's KH_ITEM_ type, or -1.
int itemType(KhItemId item);
KhItemId itemParent(KhItemId item);
/// The name of the item's `index`-th server (from 1) of a class, or null.
const char *itemServerName(KhItemId item, const char *className, int index);
/// Writes a KH_ITEM_PARAM_ vector of the item at a time in seconds into
/// `value`; false (nothing written) without the service.
bool itemParam(KhItemId item, int param, double time, double value[3]);
/// The item's own channel group, or null.
KhChannelGroup *itemChannelGroup(KhItemId item);

}  // namespace kestrano::host
