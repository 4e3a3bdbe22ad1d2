// The services the global function answers by name.
#ifndef KESTRANO_HEADLESS_SERVICE_DIRECTORY_H
#define KESTRANO_HEADLESS_SERVICE_DIRECTORY_H

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "headless/host_kind.h"

namespace kestrano::headless {

/// Which kinds of host offer a service.
enum class OfferedBy {
    Every,
    /// Layout and Modeler: the hosts that show panels.
    Interactive,
    Layout,
    /// Layout and ScreamerNet: the hosts with a scene.
    SceneHosts,
};

/// Service records by name, as one kind of host offers them. "System ID"
/// answers the kind itself. A service can be made to answer missing, for
/// fault injection.
class ServiceDirectory {
public:
    explicit ServiceDirectory(HostKind kind) : kind_(kind) {}

    /// Adds a service; `record` is borrowed and outlives the directory.
    void add(std::string_view name, OfferedBy offeredBy, void *record);

    /// The record for `name`, or nullptr when this kind of host has no such
    /// service or it was removed. "System ID" gives the kind, cast to a pointer.
    void *find(std::string_view name) const;
    bool offers(std::string_view name) const;

    /// Makes a service answer missing from now on, or again as before.
    void remove(const std::string &name) { removed_.insert(name); }
    void restore(const std::string &name) { removed_.erase(name); }

private:
    struct Entry {
        std::string name;
        OfferedBy offeredBy;
        void *record;
    };
    bool offeredHere(OfferedBy offeredBy) const;

    HostKind kind_;
    std::vector<Entry> entries_;
    std::set<std::string, std::less<>> removed_;
};

}  // namespace kestrano::headless

#endif
