#pragma once
// A long run's progress, shown through the host's monitor when it has one.

#include <string>

#include "hostapi/progress.h"

namespace kestrano::host {

/// Opens a monitor of the host's "LWLMonFuncs" with `steps` steps, and closes
/// and destroys it when destroyed. On a host without a monitor (or one that
/// cannot make one) the run goes on unseen and is never cancelled.
class ProgressMonitor {
public:
    ProgressMonitor(const std::string &title, int steps);
    ProgressMonitor(const ProgressMonitor &) = delete;
    ProgressMonitor &operator=(const ProgressMonitor &) = delete;
    ~ProgressMonitor();

    /// One step done; `text` says where the run is. False once the artist
    /// asked to cancel (and on every later call), so the run can stop.
    bool step(const std::string &text = {});
    bool cancelled() const { return cancelled_; }

private:
    const KhProgressService *service_ = nullptr;
    std::string title_;
    KhMonitor *monitor_ = nullptr;
    bool cancelled_ = false;
};

}  // namespace kestrano::host
