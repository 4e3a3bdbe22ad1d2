/*
 * Wraps one run of the host's progress monitor, from opening to closing, and remembers a cancel so
 * that the host is not asked again.
 */
#include "host/progress_monitor.h"

#include "host/host_services.h"

namespace kestrano::host {

ProgressMonitor::ProgressMonitor(const std::string &title, int steps) : service_(hostServices().progress) {
    // A negative step count is passed on as 0.
    if (service_ && service_->open)
        monitor_ = service_->open(service_->host, title.c_str(), steps < 0 ? 0 : steps);
}

ProgressMonitor::~ProgressMonitor() {
    if (monitor_ && service_->close)
        service_->close(service_->host, monitor_);
}

bool ProgressMonitor::step(const std::string &text) {
    if (cancelled_)
        return false;
    // Each call advances the monitor by one step, and a nonzero answer from the host means cancel.
    if (monitor_ && service_->step && service_->step(service_->host, monitor_, 1, text.c_str()) != 0)
        cancelled_ = true;
    return !cancelled_;
}

}  // namespace kestrano::host
