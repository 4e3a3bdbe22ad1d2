// Save and load states over lines of text, as scene files hold them.
#ifndef KESTRANO_HEADLESS_STATES_H
#define KESTRANO_HEADLESS_STATES_H

#include <cstddef>
#include <string>
#include <vector>

#include "hostapi/states.h"

namespace kestrano::headless {

/// Collects the lines a handler writes, in order.
struct LineSaveStateCalls;

class LineSaveState {
public:
    LineSaveState();
    LineSaveState(const LineSaveState &) = delete;
    LineSaveState &operator=(const LineSaveState &) = delete;

    const std::vector<std::string> &lines() const { return lines_; }
    /// The record to hand to the module; valid while this state lives.
    KhSaveState *state() { return &state_; }

private:
    friend struct LineSaveStateCalls;
    std::vector<std::string> lines_;
    KhSaveState state_{};
};

/// Gives a handler the lines of a block one read at a time. Every read takes
/// one line; after the last line every read gives -1.
struct LineLoadStateCalls;

class LineLoadState {
public:
    explicit LineLoadState(std::vector<std::string> lines);
    LineLoadState(const LineLoadState &) = delete;
    LineLoadState &operator=(const LineLoadState &) = delete;

    /// The record to hand to the module; valid while this state lives.
    KhLoadState *state() { return &state_; }
    /// Lines not read yet.
    std::size_t remaining() const { return lines_.size() - next_; }

    /// Copies at most min(size, KH_LOAD_STRING_MAX) - 1 characters of the next
    /// line and a terminator; longer lines are cut. Returns the characters
    /// stored, -1 at the end.
    int readString(char *buffer, int size);
    /// Reads up to `count` numbers from the start of the next line, stopping
    /// at the first text that is not one; returns how many, -1 at the end.
    /// Numbers are read in the "C" form whatever the process locale.
    int readInts(int *values, int count);
    int readFloats(float *values, int count);
    int readDoubles(double *values, int count);

private:
    friend struct LineLoadStateCalls;
    template <typename T>
    int readNumbers(T *values, int count);

    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    KhLoadState state_{};
};

}  // namespace kestrano::headless

#endif
