#pragma once
// What an export run tells the artist: before its first frame, whether its
// folder can take files at all; at its end, one message with how many of its
// frames were written and, when one failed, which and why.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/message_sink.h"

namespace kestrano::core {

/// False after telling `sink` why: the run must not start.
bool exportFolderTakesFiles(std::string_view folder, MessageSink &sink);

/// Counts a run keeps as it goes.
class ExportOutcome {
public:
    explicit ExportOutcome(std::int64_t frames) : frames_(frames) {}

    void written(std::int64_t frames = 1) { written_ += frames; }
    /// A frame file that could not be written; `error` is the errno value
    /// the failing call left (0: none).
    void failed(const std::string &path, int error);
    /// The same, with the reason in words (a pending file that could not be made).
    void failed(const std::string &path, std::string_view reason);
    void cancelled() { cancelled_ = true; }
    void outOfMemory() { outOfMemory_ = true; }

    std::int64_t writtenCount() const { return written_; }
    bool wasCancelled() const { return cancelled_; }
    bool ranOutOfMemory() const { return outOfMemory_; }

    /// The one closing message: "<run> export: W of N frames were written."
    /// (or "cancelled: ..."), as info when every frame asked for went well,
    /// else as a warning naming the first failed frame and its reason, or an
    /// error when memory ran out. `where` is the second line of a clean run.
    void tell(std::string_view run, std::string_view where, MessageSink &sink) const;

private:
    std::int64_t frames_;
    std::int64_t written_ = 0;
    std::int64_t failures_ = 0;
    std::string firstFailure_;
    bool cancelled_ = false;
    bool outOfMemory_ = false;
};

}  // namespace kestrano::core
