#pragma once
// Save and load states over a list of lines, for tests of block code: text
// (ASCII) states with only the raw write and read, each one line.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hostapi/states.h"

namespace kestrano::testing {

struct LineSaveState {
    LineSaveState() {
        state.ioMode = KH_IO_ASCII;
        state.data = this;
        state.write = [](void *self, const char *text, int) {
            static_cast<LineSaveState *>(self)->lines.emplace_back(text);
        };
    }
    LineSaveState(const LineSaveState &) = delete;
    LineSaveState &operator=(const LineSaveState &) = delete;
    std::vector<std::string> lines;
    KhSaveState state{};
};

struct LineLoadState {
    explicit LineLoadState(std::vector<std::string> input) : lines(std::move(input)) {
        state.ioMode = KH_IO_ASCII;
        state.data = this;
        state.read = read;
    }
    LineLoadState(const LineLoadState &) = delete;
    LineLoadState &operator=(const LineLoadState &) = delete;
    std::vector<std::string> lines;
    std::size_t next = 0;
    int reads = 0;
    KhLoadState state{};

    static int read(void *self, char *buffer, int size) {
        auto *s = static_cast<LineLoadState *>(self);
        ++s->reads;
        if (s->next >= s->lines.size())
            return -1;
        const std::string &line = s->lines[s->next++];
        const std::size_t n = std::min(line.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, line.data(), n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    }
};

}  // namespace kestrano::testing
