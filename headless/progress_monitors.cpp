/*
 * Offers callers a table of C progress functions and turns their calls into text lines. The
 * constructor fills the table and makes its group the current one; each call then looks its
 * monitor up by the number carried in the handle. A monitor goes through create, setup, init,
 * steps, done and destroy, and a step made before init or after done reports nothing and answers
 * 0. A cancel asked for beforehand waits in the group until init hands it to one monitor.
 */
#include "headless/progress_monitors.h"

#include <cstdint>
#include <ostream>

namespace kestrano::headless {

namespace {

// The monitors "LWLMonFuncs" works on: the group alive now.
ProgressMonitors *currentMonitors = nullptr;

// The handle is the id itself dressed as a pointer and is not dereferenced, so a stale one costs a
// failed map lookup and no more. Ids start at 1, which keeps a real handle from being null.
KhMonitor *handleOf(int id) { return reinterpret_cast<KhMonitor *>(static_cast<std::intptr_t>(id)); }
int idOf(KhMonitor *handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }

}  // namespace

// The C calls of "LWLMonFuncs", each a named function. A monitor this host
// did not make, or one already destroyed, is ignored.
struct ProgressCalls {
    static ProgressMonitors::Monitor *find(KhMonitor *handle) {
        if (!currentMonitors)
            return nullptr;
        auto found = currentMonitors->monitors_.find(idOf(handle));
        return found == currentMonitors->monitors_.end() ? nullptr : &found->second;
    }

    static KhMonitor *create() {
        if (!currentMonitors)
            return nullptr;
        // Ids are not reused after destroy, so an old handle cannot come to name a newer monitor.
        const int id = currentMonitors->nextId_++;
        currentMonitors->monitors_[id] = {};
        return handleOf(id);
    }

    static void setup(KhMonitor *handle, char *title, unsigned int, const char *) {
        if (ProgressMonitors::Monitor *monitor = find(handle))
            monitor->title = title ? title : "";
    }

    static void setWindowPosition(KhMonitor *, int, int, int, int) {}

    static void init(KhMonitor *handle, unsigned int total, const char *text) {
        ProgressMonitors::Monitor *monitor = find(handle);
        if (!monitor)
            return;
        monitor->steps = total;
        monitor->done = 0;
        monitor->open = true;
        // The request is moved, not shared: clearing it below lets the monitors opened later run
        // to their end.
        monitor->cancelAt = currentMonitors->pendingCancel_;
        currentMonitors->pendingCancel_ = 0;
        if (text && *text)
            currentMonitors->add(lineOf(*monitor, text, false));
    }

    static int step(KhMonitor *handle, unsigned int increment, const char *text) {
        ProgressMonitors::Monitor *monitor = find(handle);
        if (!monitor || !monitor->open)
            return 0;
        monitor->done += increment;
        // Compares the sum of the increments, not the number of calls: with cancelAt 3 and
        // increments of 2, the second call reaches 4 and is the first to cancel. The test for > 0
        // comes first because a negative value would turn into a huge unsigned one.
        const bool cancel = monitor->cancelAt > 0 && monitor->done >= static_cast<unsigned int>(monitor->cancelAt);
        currentMonitors->add(lineOf(*monitor, text, cancel));
        return cancel ? 1 : 0;
    }

    static void done(KhMonitor *handle) {
        if (ProgressMonitors::Monitor *monitor = find(handle))
            monitor->open = false;
    }

    static void destroy(KhMonitor *handle) {
        if (currentMonitors)
            currentMonitors->monitors_.erase(idOf(handle));
    }

    static std::string lineOf(const ProgressMonitors::Monitor &monitor, const char *text, bool cancel) {
        std::string line =
            "progress " + monitor.title + ": " + std::to_string(monitor.done) + "/" + std::to_string(monitor.steps);
        if (text && *text)
            line += std::string(" ") + text;
        if (cancel)
            line += " (cancelled)";
        return line;
    }
};

ProgressMonitors::ProgressMonitors() {
    service_.create = ProgressCalls::create;
    service_.setup = ProgressCalls::setup;
    service_.setWindowPosition = ProgressCalls::setWindowPosition;
    service_.init = ProgressCalls::init;
    service_.step = ProgressCalls::step;
    service_.done = ProgressCalls::done;
    service_.destroy = ProgressCalls::destroy;
    currentMonitors = this;
}

ProgressMonitors::~ProgressMonitors() {
    // A group made later has taken the pointer over, and destroying the older one must leave it
    // there.
    if (currentMonitors == this)
        currentMonitors = nullptr;
}

std::size_t ProgressMonitors::openCount() const {
    std::size_t open = 0;
    for (const auto &[id, monitor] : monitors_)
        open += monitor.open ? 1u : 0u;
    return open;
}

void ProgressMonitors::add(std::string line) {
    // Written out before the move below, which leaves the string's content unspecified.
    if (echo_)
        *echo_ << line << '\n';
    lines_.push_back(std::move(line));
}

}  // namespace kestrano::headless
