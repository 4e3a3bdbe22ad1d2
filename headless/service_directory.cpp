/*
 * Answers service names with borrowed records: removed names come first, then the host kind for
 * KH_SERVICE_SYSTEM_ID, then the entries in the order they were added.
 */
#include "headless/service_directory.h"

#include <cstdint>

#include "hostapi/services.h"

namespace kestrano::headless {

void ServiceDirectory::add(std::string_view name, OfferedBy offeredBy, void *record) {
    entries_.push_back({std::string(name), offeredBy, record});
}

bool ServiceDirectory::offeredHere(OfferedBy offeredBy) const {
    switch (offeredBy) {
    case OfferedBy::Every: return true;
    case OfferedBy::Interactive: return kind_ != HostKind::ScreamerNet;
    case OfferedBy::Layout: return kind_ == HostKind::Layout;
    case OfferedBy::SceneHosts: return kind_ != HostKind::Modeler;
    }
    return false;
}

void *ServiceDirectory::find(std::string_view name) const {
    if (removed_.contains(name))
        return nullptr;
    if (name == KH_SERVICE_SYSTEM_ID)
        return reinterpret_cast<void *>(static_cast<std::uintptr_t>(kind_));
    // The first entry with the name decides, even when this kind of host is not offered it, so a
    // later duplicate is never reached.
    for (const Entry &entry : entries_)
        if (entry.name == name)
            return offeredHere(entry.offeredBy) ? entry.record : nullptr;
    return nullptr;
}

bool ServiceDirectory::offers(std::string_view name) const {
    // A kind of value zero, cast to a pointer, would look like a missing service, so this name is
    // tested by removal alone.
    return name == KH_SERVICE_SYSTEM_ID ? !removed_.contains(name) : find(name) != nullptr;
}

}  // namespace kestrano::headless
