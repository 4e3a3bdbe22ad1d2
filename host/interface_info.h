#pragma once
// Layout's interface state through the host's "LW Interface Info 7": the
// preview range, item flags and item colours. Only Layout lends it; every
// call answers safely without it.

#include "hostapi/scene.h"

namespace kestrano::host {

/// Whether the host lent the interface service (Layout does).
bool hasInterfaceInfo();

/// Sets `start` and `end` to the preview range as the host shows it now;
/// false (both untouched) without the service.
bool previewRange(int &start, int &end);

/// Whether the item is selected; false without the service.
bool itemSelected(KhItemId item);

/// Writes the item's display colour (red, green, blue, alpha, each 0 to 1) in
/// a KH_ITEM_COLOR_ drawing state into `rgba`; false (nothing written)
/// without the service.
bool itemColor(KhItemId item, unsigned int state, float rgba[4]);

}  // namespace kestrano::host
