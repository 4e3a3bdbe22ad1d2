#pragma once
// The frame run the exports share: the scene stepped through the chosen
// frames with progress and cancel, each frame handed to the export, and the
// scene back at the frame it showed; or, for a sequence of frame files, each
// frame's bytes written whole under its name.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/export_outcome.h"
#include "core/read_result.h"
#include "core/whole_file_commit.h"

namespace kestrano::host {

/// The frames `first`, `first` + step, ... while at most `last`. A step below
/// 1 counts as 1: a saved block may hold one the panels never allow, and the
/// scene saved with it must still export rather than never end.
class ExportFrames {
public:
    ExportFrames(std::int32_t first, std::int32_t last, std::int32_t step);

    std::int64_t first() const { return first_; }
    std::int64_t last() const { return last_; }
    std::int64_t step() const { return step_; }
    /// How many frames the run visits; 0 when `last` is before `first`.
    std::int64_t count() const { return count_; }

private:
    std::int64_t first_;
    std::int64_t last_;
    std::int64_t step_;
    std::int64_t count_;
};

/// What an export does at each frame of the run.
struct ExportFrameSteps {
    /// Before the scene goes to `frame` (null: nothing), for an export that
    /// looks at another frame first.
    std::function<void(std::int64_t frame)> beforeFrame;
    /// The frame, with the scene at it; records what it wrote in the
    /// outcome. False ends the run.
    std::function<bool(std::int64_t frame, core::ExportOutcome &outcome)> atFrame;
};

/// Runs `steps` over `frames` under a progress monitor titled `title` (none
/// for a run without frames). Each frame's progress step ("Frame N") comes
/// before its work, and a cancel there ends the run before that frame, so a
/// cancelled run has done only whole frames. Memory running out ends the run
/// as the outcome's out of memory. The scene returns to the frame it showed.
void runExportFrames(const ExportFrames &frames, const std::string &title, core::ExportOutcome &outcome,
                     const ExportFrameSteps &steps);

/// What writing one frame file came to.
enum class FrameFileResult {
    Written,
    Failed,       ///< the file could not be written whole; errno says why
    OutOfMemory,  ///< the frame did not fit in memory: the run ends
};

/// A format writer's answer as a frame file's result.
FrameFileResult frameFileResultOf(const core::ReadFault &fault);

/// A run that writes one frame file a frame.
struct FrameFileExport {
    std::string progressTitle;  ///< the progress monitor's title
    std::string runName;        ///< opens the closing count message ("Mesh export")
    std::string_view folder;
    std::string_view name;
    std::int32_t padding = 0;
    /// Before the scene goes to a frame (null: nothing).
    std::function<void(std::int64_t frame)> beforeFrame;
    /// Writes `frame`, with the scene at it, into its pending file and
    /// commits it: through the format table's writer where the file is one
    /// frame of a format.
    std::function<FrameFileResult(std::int64_t frame, core::PendingFile &file)> write;
};

/// Writes each frame under its frame file name (core's frameFileName)
/// through a pending file made before the frame is built, so that a name that
/// cannot take one costs no work; frames that fail are counted with their
/// reason and the run goes on. Ends with the one count message. Returns the
/// number of frames written.
std::int64_t runFrameFileExport(const ExportFrames &frames, const FrameFileExport &run);

}  // namespace kestrano::host
