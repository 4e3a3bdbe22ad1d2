// The record the host finds under `_mod_descrip`.

#include "host/export.h"
#include "host/host_services.h"
#include "hostapi/module.h"
#include "module/server_table.h"

namespace {

void *startup() {
    // Any non-null token tells the host the module started; it keeps no state.
    static int token = 4;
    return &token;
}

void shutdown(void *) { kestrano::host::resetHostServices(); }

}  // namespace

KESTRANO_EXPORT KhModuleDescriptor _mod_descrip;

KhModuleDescriptor _mod_descrip = {
    KH_SYNC_CODE, KH_DESCRIPTOR_VERSION, KH_MACHINE_ID, startup, shutdown, kestrano::module::serverTable(),
};
