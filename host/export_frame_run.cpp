#include "host/export_frame_run.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>
#include <optional>

#include "core/frame_file_name.h"
#include "core/write_status.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/progress_monitor.h"
#include "host/time_info.h"

namespace kestrano::host {

namespace {

void goToFrame(std::int64_t frame) { issueCommand("GoToFrame %s", std::to_string(frame).c_str()); }

}  // namespace

ExportFrames::ExportFrames(std::int32_t first, std::int32_t last, std::int32_t step)
    : first_(first),
      last_(last),
      step_(std::max<std::int32_t>(step, 1)),
      count_(first_ <= last_ ? (last_ - first_) / step_ + 1 : 0) {}

void runExportFrames(const ExportFrames &frames, const std::string &title, core::ExportOutcome &outcome,
                     const ExportFrameSteps &steps) {
    const int shown = currentFrame();
    {
        // No monitor for a run without frames: there is nothing to show or cancel.
        std::optional<ProgressMonitor> monitor;
        if (frames.count() > 0)
            monitor.emplace(title, static_cast<int>(std::min<std::int64_t>(frames.count(), INT_MAX)));
        for (std::int64_t f = frames.first(); f <= frames.last(); f += frames.step()) {
            if (!monitor->step("Frame " + std::to_string(f))) {
                outcome.cancelled();
                break;
            }
            try {
                if (steps.beforeFrame)
                    steps.beforeFrame(f);
                goToFrame(f);
                if (!steps.atFrame(f, outcome))
                    break;
            } catch (const std::bad_alloc &) {
                outcome.outOfMemory();
                break;
            }
        }
    }
    goToFrame(shown);
}

FrameFileResult frameFileResultOf(const core::ReadFault &fault) {
    if (fault.ok())
        return FrameFileResult::Written;
    return fault.status == core::ReadStatus::OutOfMemory ? FrameFileResult::OutOfMemory : FrameFileResult::Failed;
}

std::int64_t runFrameFileExport(const ExportFrames &frames, const FrameFileExport &run) {
    core::ExportOutcome outcome(frames.count());
    ExportFrameSteps steps;
    steps.beforeFrame = run.beforeFrame;
    steps.atFrame = [&](std::int64_t f, core::ExportOutcome &counts) {
        const std::optional<std::string> path =
            core::frameFileName(run.folder, run.name, run.padding, static_cast<std::int32_t>(f));
        if (!path) {
            counts.failed(std::string(run.folder) + "/" + std::string(run.name), ENAMETOOLONG);
            return true;
        }
        core::WriteStatus why = core::WriteStatus::DidNotCreate;
        std::optional<core::PendingFile> file = core::PendingFile::create(*path, &why);
        if (!file) {
            counts.failed(*path, core::writeStatusText(why));
            return true;
        }
        switch (run.write(f, *file)) {
        case FrameFileResult::Written: counts.written(); return true;
        case FrameFileResult::Failed: counts.failed(*path, errno); return true;
        case FrameFileResult::OutOfMemory: counts.outOfMemory(); return false;
        }
        return false;
    };
    runExportFrames(frames, run.progressTitle, outcome, steps);
    outcome.tell(run.runName, run.folder, hostMessages());
    return outcome.writtenCount();
}

}  // namespace kestrano::host
