// The kind of host the headless host plays, as "System ID" reports it.
#ifndef KESTRANO_HEADLESS_HOST_KIND_H
#define KESTRANO_HEADLESS_HOST_KIND_H

#include <cstdint>
#include <optional>
#include <string_view>

#include "hostapi/services.h"

namespace kestrano::headless {

enum class HostKind : std::uint32_t {
    Layout = KH_HOST_LAYOUT,
    Modeler = KH_HOST_MODELER,
    ScreamerNet = KH_HOST_SCREAMERNET,
};

/// "layout", "modeler" or "screamernet".
std::string_view hostKindName(HostKind kind);

/// The kind named by `name` (as hostKindName gives it), or nothing.
std::optional<HostKind> parseHostKind(std::string_view name);

}  // namespace kestrano::headless

#endif
