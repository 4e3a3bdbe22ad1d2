/*
 * Backs a table of C progress callbacks with bookkeeping in the host, so that steps become text
 * lines and a planned cancel is answered at the right moment. The constructor stores the object's
 * own address in the service record, and the static callbacks turn it back into the object.
 * Opening creates a numbered entry, stepping finds it by that number, and closing erases it.
 */
#include "headless/progress_monitors.h"

#include <cstdint>
#include <ostream>

namespace kestrano::headless {

struct ProgressCalls {
    static ProgressMonitors &of(void *host) { return *static_cast<ProgressMonitors *>(host); }

    static void *open(void *host, const char *title, int steps) {
        ProgressMonitors &monitors = of(host);
        const int id = monitors.nextId_++;
        monitors.open_[id] = {title ? title : "", steps, 0, monitors.pendingCancel_};
        monitors.pendingCancel_ = 0;
        // The handle is the id itself, not an address; nextId_ starts at 1, so the first handle is
        // not null.
        return reinterpret_cast<void *>(static_cast<std::intptr_t>(id));
    }

    static int step(void *host, void *handle, int increment, const char *text) {
        ProgressMonitors &monitors = of(host);
        auto found = monitors.open_.find(static_cast<int>(reinterpret_cast<std::intptr_t>(handle)));
        if (found == monitors.open_.end())
            return 0;
        ProgressMonitors::Monitor &monitor = found->second;
        monitor.done += increment;
        // The sum of the increments decides: with cancelAt 5 and increments of 2, the sums 2 and 4
        // go on and 6 cancels.
        const bool cancel = monitor.cancelAt > 0 && monitor.done >= monitor.cancelAt;
        std::string line =
            "progress " + monitor.title + ": " + std::to_string(monitor.done) + "/" + std::to_string(monitor.steps);
        if (text && *text)
            line += std::string(" ") + text;
        if (cancel)
            line += " (cancelled)";
        monitors.add(std::move(line));
        return cancel ? 1 : 0;
    }

    static void close(void *host, void *handle) {
        of(host).open_.erase(static_cast<int>(reinterpret_cast<std::intptr_t>(handle)));
    }
};

ProgressMonitors::ProgressMonitors() {
    service_.host = this;
    service_.open = ProgressCalls::open;
    service_.step = ProgressCalls::step;
    service_.close = ProgressCalls::close;
}

void ProgressMonitors::add(std::string line) {
    if (echo_)
        *echo_ << line << '\n';
    lines_.push_back(std::move(line));
}

}  // namespace kestrano::headless
