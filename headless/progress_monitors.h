// The host's progress monitors: printed as a run goes, cancelled on request.
#ifndef KESTRANO_HEADLESS_PROGRESS_MONITORS_H
#define KESTRANO_HEADLESS_PROGRESS_MONITORS_H

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "hostapi/progress.h"

namespace kestrano::headless {

struct ProgressCalls;

/// Every step of a monitor is one line, "progress TITLE: STEP/STEPS TEXT",
/// kept in lines() and written to the echo stream when one is set. A cancel
/// asked for with cancelAt() goes to the next monitor opened: its STEP-th
/// step (1-based) and every later one answer "cancel".
class ProgressMonitors {
public:
    ProgressMonitors();
    ProgressMonitors(const ProgressMonitors &) = delete;
    ProgressMonitors &operator=(const ProgressMonitors &) = delete;

    KhProgressService *service() { return &service_; }
    void setEcho(std::ostream *echo) { echo_ = echo; }
    void cancelAt(int step) { pendingCancel_ = step; }

    const std::vector<std::string> &lines() const { return lines_; }
    /// Monitors opened and not closed yet.
    std::size_t openCount() const { return open_.size(); }

private:
    friend struct ProgressCalls;
    struct Monitor {
        std::string title;
        int steps = 0;
        int done = 0;
        int cancelAt = 0;  ///< 0: never
    };
    void add(std::string line);

    KhProgressService service_{};
    std::map<int, Monitor> open_;
    int nextId_ = 1;
    int pendingCancel_ = 0;
    std::vector<std::string> lines_;
    std::ostream *echo_ = nullptr;
};

}  // namespace kestrano::headless

#endif
