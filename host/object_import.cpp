/*
 * Checks the import record and reports failures; complete() has to hold before a build, since the
 * header's wrappers call the required operations untested.
 */
#include "host/object_import.h"

#include <algorithm>
#include <cstring>

namespace kestrano::host {

bool ObjectImport::complete() const {
    return r_.done && r_.layer && r_.pivot && r_.point && r_.vertexMap && r_.vertexMapValue && r_.polygon &&
           r_.polygonTag && r_.surface;
}

void ObjectImport::fail(std::string_view text) {
    if (r_.failure == nullptr || r_.failureLength <= 0)
        return;
    // One byte is kept for the terminator: with a failureLength of 8, "bad file" is stored as "bad
    // fil".
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(r_.failureLength) - 1);
    std::memcpy(r_.failure, text.data(), length);
    r_.failure[length] = '\0';
}

}  // namespace kestrano::host
