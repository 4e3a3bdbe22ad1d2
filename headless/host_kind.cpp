/*
 * Maps the host kinds to their words and back; parsing compares against hostKindName's own words,
 * so each spelling stands in one place and matches exactly, case included.
 */
#include "headless/host_kind.h"

namespace kestrano::headless {

std::string_view hostKindName(HostKind kind) {
    switch (kind) {
    case HostKind::Layout: return "layout";
    case HostKind::Modeler: return "modeler";
    case HostKind::ScreamerNet: return "screamernet";
    }
    return "unknown";
}

std::optional<HostKind> parseHostKind(std::string_view name) {
    for (HostKind kind : {HostKind::Layout, HostKind::Modeler, HostKind::ScreamerNet})
        if (hostKindName(kind) == name)
            return kind;
    return std::nullopt;
}

}  // namespace kestrano::headless
