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

/// The host's "LWLMonFuncs" monitors. Every step of an open monitor is one
/// line, "progress TITLE: STEP/STEPS TEXT", kept in lines() and written to the
/// echo stream when one is set. A cancel asked for with cancelAt() goes to the
/// next monitor opened (init): its STEP-th step (1-based) and every later one
/// answer "cancel".
///
/// The monitor functions take no context: they work on the group made last
/// that is still alive (the Host's own, in a Host).
class ProgressMonitors {
public:
    ProgressMonitors();
    ~ProgressMonitors();
    ProgressMonitors(const ProgressMonitors &) = delete;
    ProgressMonitors &operator=(const ProgressMonitors &) = delete;

    KhProgressService *service() { return &service_; }
    void setEcho(std::ostream *echo) { echo_ = echo; }
    void cancelAt(int step) { pendingCancel_ = step; }

    const std::vector<std::string> &lines() const { return lines_; }
    /// Monitors opened and not done or destroyed yet.
    std::size_t openCount() const;
    /// Monitors made and not destroyed yet, open or not.
    std::size_t liveCount() const { return monitors_.size(); }

private:
    friend struct ProgressCalls;
    struct Monitor {
        std::string title;
        unsigned int steps = 0;
        unsigned int done = 0;
        int cancelAt = 0;  ///< 0: never
        bool open = false;
    };
    void add(std::string line);

    KhProgressService service_{};
    std::map<int, Monitor> monitors_;
    int nextId_ = 1;
    int pendingCancel_ = 0;
    std::vector<std::string> lines_;
    std::ostream *echo_ = nullptr;
};

}  // namespace kestrano::headless

#endif
