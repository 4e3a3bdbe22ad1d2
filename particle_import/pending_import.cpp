#include "particle_import/pending_import.h"

namespace kestrano::particle_import {
namespace {

// Kept whole: the importer decides what a path too long for its settings means.
std::optional<std::string> &pendingPath() {
    static std::optional<std::string> path;
    return path;
}

}  // namespace

void setPendingImportPath(std::string_view path) {
    if (path.empty())
        pendingPath().reset();
    else
        pendingPath() = std::string(path);
}

std::optional<std::string> takePendingImportPath() {
    std::optional<std::string> path = std::move(pendingPath());
    pendingPath().reset();
    return path;
}

bool hasPendingImportPath() { return pendingPath().has_value(); }

}  // namespace kestrano::particle_import
