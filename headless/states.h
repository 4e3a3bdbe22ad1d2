// Save and load states over lines of text, as scene files hold them.
#ifndef KESTRANO_HEADLESS_STATES_H
#define KESTRANO_HEADLESS_STATES_H

#include <cstddef>
#include <string>
#include <vector>

#include "hostapi/states.h"

namespace kestrano::headless {

/// Collects the lines a handler writes, in order: a text (ASCII) state whose
/// every write is one line. Numbers go on a line of their own, separated by
/// blanks (signed in decimal, unsigned in hexadecimal, reals in their shortest
/// exact "C" form); strings in double quotes; a block is "{ token" ... "}".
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
    int depth_ = 0;
    KhSaveState state_{};
};

/// Gives a handler the lines of a block, a text (ASCII) state: every read of
/// a string, numbers or a token takes one line; after the last line every
/// such read gives -1.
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
    /// line and a terminator; what does not fit is dropped with the line.
    /// Returns the characters stored, -1 at the end.
    int read(char *buffer, int size);
    /// The same for a string, without the double quotes around it.
    int readString(char *buffer, int size);
    /// Reads up to `count` numbers from the start of the next line, stopping
    /// at the first text that is not one; returns how many, -1 at the end.
    /// Numbers are read in the "C" form whatever the process locale; unsigned
    /// ones in hexadecimal.
    template <typename T>
    int readNumbers(T *values, int count);
    /// The code of the next line's token among `idents`, 0 for none.
    KhBlockCode readIdent(const KhBlockIdent *idents);
    /// Skips to the next "{ token" of `idents` inside the current block and
    /// enters it; 0, stopping before the block's "}", when there is none.
    KhBlockCode findBlock(const KhBlockIdent *idents);
    /// Skips what is left of the block entered last, its "}" included.
    void endBlock();
    int depth() const { return depth_; }

private:
    friend struct LineLoadStateCalls;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    int depth_ = 0;
    KhLoadState state_{};
};

}  // namespace kestrano::headless

#endif
