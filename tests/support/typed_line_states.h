#pragma once
// A load state over lines with the host's typed readers: each typed read
// takes the next line and parses up to the numbers asked for.

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/line_states.h"

namespace kestrano::testing {

struct TypedLineLoadState : LineLoadState {
    explicit TypedLineLoadState(std::vector<std::string> input) : LineLoadState(std::move(input)) {
        state.readI4 = readInts;
        state.readFloats = readFloats;
    }

    template <typename T, typename Parse>
    static int readNumbers(void *self, T *values, int count, Parse parse) {
        auto *s = static_cast<TypedLineLoadState *>(self);
        ++s->reads;
        if (s->next >= s->lines.size())
            return -1;
        const char *at = s->lines[s->next++].c_str();
        int n = 0;
        while (n < count) {
            char *end = nullptr;
            const T value = parse(at, &end);
            if (end == at)
                break;
            values[n++] = value;
            at = end;
        }
        return n;
    }
    static int readInts(void *self, int *values, int count) {
        return readNumbers(self, values, count,
                           [](const char *t, char **e) { return static_cast<int>(std::strtol(t, e, 10)); });
    }
    static int readFloats(void *self, float *values, int count) {
        return readNumbers(self, values, count, [](const char *t, char **e) { return std::strtof(t, e); });
    }
};

}  // namespace kestrano::testing
