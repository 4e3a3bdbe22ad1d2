/*
 * Adapts string vectors to the host's save and load callbacks; each state holds its struct's own
 * address, so a copied or moved struct would still act on the original.
 */
#pragma once
// Save and load states over a list of lines, for tests of block code.

#include <cstring>
#include <string>
#include <vector>

#include "hostapi/states.h"

namespace kestrano::testing {

struct LineSaveState {
    std::vector<std::string> lines;
    KhSaveState state{
        this, [](void *self, const char *text) { static_cast<LineSaveState *>(self)->lines.emplace_back(text); }};
};

struct LineLoadState {
    explicit LineLoadState(std::vector<std::string> input) : lines(std::move(input)) {}
    std::vector<std::string> lines;
    std::size_t next = 0;
    int reads = 0;
    KhLoadState state{this, readString, nullptr, nullptr, nullptr};

    static int readString(void *self, char *buffer, int size) {
        auto *s = static_cast<LineLoadState *>(self);
        ++s->reads;
        if (s->next >= s->lines.size())
            return -1;
        const std::string &line = s->lines[s->next++];
        // One byte is kept for the terminator, so size must be at least 1: "abcde" with size 4
        // gives "abc", and the rest is dropped, not continued.
        const std::size_t n = std::min(line.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, line.data(), n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    }
};

}  // namespace kestrano::testing
