#include "core/export_outcome.h"

#include "core/path_problem.h"

namespace kestrano::core {

bool exportFolderTakesFiles(std::string_view folder, MessageSink &sink) {
    const std::string named(folder);
    const std::string problem = folderWriteProblem(named);
    if (problem.empty())
        return true;
    sink.error("Nothing was exported: the folder cannot take files.", named + ": " + problem);
    return false;
}

void ExportOutcome::failed(const std::string &path, int error) { failed(path, systemReason(error)); }

void ExportOutcome::failed(const std::string &path, std::string_view reason) {
    if (failures_++ == 0)
        firstFailure_ = "Could not write " + path + ": " + std::string(reason);
}

void ExportOutcome::tell(std::string_view run, std::string_view where, MessageSink &sink) const {
    std::string count(run);
    count += cancelled_ ? " cancelled: " : ": ";
    count += std::to_string(written_) + " of " + std::to_string(frames_) + " frames were written.";
    if (outOfMemory_) {
        sink.error("Couldn't allocate memory!", count);
        return;
    }
    if (failures_ == 0) {
        sink.info(count, where);
        return;
    }
    std::string detail = firstFailure_;
    if (failures_ > 1)
        detail += " (and " + std::to_string(failures_ - 1) + " more)";
    sink.warning(count, detail);
}

}  // namespace kestrano::core
