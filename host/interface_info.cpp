/*
 * Reads the host's interface service through a pointer fetched afresh by each call, and falls back
 * to false when it is null.
 */
#include "host/interface_info.h"

#include "host/host_services.h"

namespace kestrano::host {
namespace {

const KhInterfaceService *ui() { return hostServices().interface; }

}  // namespace

bool hasInterfaceInfo() { return ui() != nullptr; }

bool previewRange(int &start, int &end) {
    const KhInterfaceService *s = ui();
    if (!s)
        return false;
    start = s->previewStart;
    end = s->previewEnd;
    return true;
}

bool itemSelected(KhItemId item) {
    const KhInterfaceService *s = ui();
    // Other flags may be set at the same time, so the test masks out the one bit instead of
    // comparing the whole value.
    return s && s->itemFlags && (s->itemFlags(item) & KH_ITEM_FLAG_SELECTED) != 0;
}

bool itemColor(KhItemId item, unsigned int state, float rgba[4]) {
    const KhInterfaceService *s = ui();
    if (!s || !s->itemColorRgba)
        return false;
    s->itemColorRgba(item, state, rgba);
    return true;
}

}  // namespace kestrano::host
