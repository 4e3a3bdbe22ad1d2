#pragma once
// Typed reads (ints, floats and doubles) over lines, as a host gives them for
// the older positional blocks.

#include <cstdlib>

#include "tests/support/typed_line_states.h"

namespace kestrano::testing {

struct FullyTypedLoadState : TypedLineLoadState {
    explicit FullyTypedLoadState(std::vector<std::string> input) : TypedLineLoadState(std::move(input)) {
        state.readDoubles = readDoubles;
    }
    static int readDoubles(void *self, double *values, int count) {
        return readNumbers(self, values, count, [](const char *t, char **e) { return std::strtod(t, e); });
    }
};

}  // namespace kestrano::testing
