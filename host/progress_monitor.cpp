/*
 * Drives the host's monitor in a fixed order: create, optional setup, init, steps, optional done,
 * destroy.
 */
#include "host/progress_monitor.h"

#include "host/host_services.h"

namespace kestrano::host {

ProgressMonitor::ProgressMonitor(const std::string &title, int steps)
    : service_(hostServices().progress), title_(title) {
    // All four are tested before create, so a non-null `monitor_` later proves that step and
    // destroy can be called.
    if (!service_ || !service_->create || !service_->init || !service_->step || !service_->destroy)
        return;
    monitor_ = service_->create();
    if (!monitor_)
        return;
    // The host's setup takes a title it may keep; it is ours until destroy.
    if (service_->setup)
        service_->setup(monitor_, title_.data(), 0, nullptr);
    service_->init(monitor_, steps < 0 ? 0u : static_cast<unsigned int>(steps), nullptr);
}

ProgressMonitor::~ProgressMonitor() {
    if (!monitor_)
        return;
    if (service_->done)
        service_->done(monitor_);
    service_->destroy(monitor_);
}

bool ProgressMonitor::step(const std::string &text) {
    if (cancelled_)
        return false;
    // A nonzero answer means cancel; it is latched, and the host is not asked again.
    if (monitor_ && service_->step(monitor_, 1, text.c_str()) != 0)
        cancelled_ = true;
    return !cancelled_;
}

}  // namespace kestrano::host
