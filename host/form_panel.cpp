/*
 * Builds a host form panel from a table of control definitions and carries settings, values and
 * events between the host and a listener. The host holds the FormPanel's own address as user data,
 * and the static thunks turn it back into the object. The host may end the panel first:
 * closedThunk then clears panel_, after which setters do nothing, getters give zero or empty
 * values and open returns false.
 */
#include "host/form_panel.h"

#include <vector>

#include "host/callback_guard.h"
#include "host/host_services.h"

namespace kestrano::host {

std::unique_ptr<FormPanel> FormPanel::create(const char *title, std::span<const KhControlDef> controls) {
    const KhFormPanelService *service = hostServices().formPanels;
    if (service == nullptr)
        return nullptr;
    KhPanel *panel = service->create(service->host, title, controls.data(), static_cast<int>(controls.size()));
    if (panel == nullptr)
        return nullptr;
    std::unique_ptr<FormPanel> result(new FormPanel(*service, panel));
    // The host keeps this raw address, so the object must not move while the host's panel exists.
    // Callbacks are set before the caller can reach listen, which is why the thunks allow for a
    // null listener.
    service->setCallbacks(service->host, panel, result.get(), notifyThunk, enableThunk, closedThunk);
    return result;
}

// A null panel_ means the host has closed the panel, and nothing is left to destroy.
FormPanel::~FormPanel() {
    if (panel_ != nullptr)
        service_.destroy(service_.host, panel_);
}

// Only the address is kept, so the listener must outlive the callbacks.
void FormPanel::listen(FormPanelListener &listener) { listener_ = &listener; }

void FormPanel::intRange(unsigned int id, int min, int max, int step) {
    if (panel_)
        service_.setIntRange(service_.host, panel_, id, min, max, step);
}
void FormPanel::floatRange(unsigned int id, double min, double max, double step) {
    if (panel_)
        service_.setFloatRange(service_.host, panel_, id, min, max, step);
}
void FormPanel::choices(unsigned int id, std::span<const char *const> texts) {
    if (panel_)
        service_.setChoices(service_.host, panel_, id, texts.data(), static_cast<int>(texts.size()));
}
void FormPanel::fileRequester(unsigned int id, const char *title, const char *filter, int kind) {
    if (panel_)
        service_.setFileRequester(service_.host, panel_, id, title, filter, kind);
}
void FormPanel::tab(const char *name, std::span<const unsigned int> ids) {
    if (panel_)
        service_.addTab(service_.host, panel_, name, ids.data(), static_cast<int>(ids.size()));
}
void FormPanel::group(const char *name, std::span<const unsigned int> ids) {
    if (panel_)
        service_.addGroup(service_.host, panel_, name, ids.data(), static_cast<int>(ids.size()));
}
void FormPanel::componentLabels(unsigned int id, const char *first, const char *second, const char *third) {
    const char *const labels[3] = {first, second, third};
    // This service entry may be null; the labels are then left out.
    if (panel_ && service_.setComponentLabels)
        service_.setComponentLabels(service_.host, panel_, id, labels);
}

void FormPanel::enableRule(unsigned int id, const char *disabledMessage) {
    if (panel_)
        service_.setEnableRule(service_.host, panel_, id, disabledMessage);
}

int FormPanel::getInt(unsigned int id) const { return panel_ ? service_.getInt(service_.host, panel_, id) : 0; }
void FormPanel::setInt(unsigned int id, int value) {
    if (panel_)
        service_.setInt(service_.host, panel_, id, value);
}
double FormPanel::getFloat(unsigned int id) const {
    return panel_ ? service_.getFloat(service_.host, panel_, id) : 0.0;
}
void FormPanel::setFloat(unsigned int id, double value) {
    if (panel_)
        service_.setFloat(service_.host, panel_, id, value);
}
void FormPanel::getVector(unsigned int id, double value[3]) const {
    // Zeroed first so that the caller reads defined values even after the panel has closed.
    value[0] = value[1] = value[2] = 0.0;
    if (panel_)
        service_.getVector(service_.host, panel_, id, value);
}
void FormPanel::setVector(unsigned int id, const double value[3]) {
    if (panel_)
        service_.setVector(service_.host, panel_, id, value);
}

std::string FormPanel::getString(unsigned int id) const {
    if (!panel_)
        return {};
    std::vector<char> buffer(512);
    int length = service_.getString(service_.host, panel_, id, buffer.data(), static_cast<int>(buffer.size()));
    // A length of 512 or more leaves no room for the terminator: a text of 600 characters leads to
    // a second call with 601 bytes.
    if (length >= static_cast<int>(buffer.size())) {
        // Longer than a string setting holds; fetch it whole so the caller decides.
        buffer.resize(static_cast<std::size_t>(length) + 1);
        length = service_.getString(service_.host, panel_, id, buffer.data(), static_cast<int>(buffer.size()));
    }
    // Guarantees a terminator inside the buffer, since the string is built up to the first NUL.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

void FormPanel::setString(unsigned int id, std::string_view text) {
    // A string_view need not end in a NUL; the temporary string adds one and lives until the call
    // returns.
    if (panel_)
        service_.setString(service_.host, panel_, id, std::string(text).c_str());
}

bool FormPanel::open() { return panel_ && service_.open(service_.host, panel_) != 0; }
void FormPanel::refresh() {
    if (panel_)
        service_.refresh(service_.host, panel_);
}

int FormPanel::notifyThunk(void *self, unsigned int controlId, int event) {
    return guarded({"form panel", "changed"}, KH_PANEL_REDRAW_NONE, [&] {
        auto *panel = static_cast<FormPanel *>(self);
        return panel->listener_ ? panel->listener_->changed(controlId, event) : KH_PANEL_REDRAW_NONE;
    });
}

int FormPanel::enableThunk(void *self, unsigned int controlId) {
    // Without a listener, or when it throws, the answer is 1, so the control counts as enabled.
    return guarded({"form panel", "enabled"}, 1, [&] {
        auto *panel = static_cast<FormPanel *>(self);
        return panel->listener_ ? (panel->listener_->enabled(controlId) ? 1 : 0) : 1;
    });
}

void FormPanel::closedThunk(void *self) {
    guardedVoid({"form panel", "closed"}, [&] {
        auto *panel = static_cast<FormPanel *>(self);
        // The host destroys its panel after this call; never destroy it again.
        panel->panel_ = nullptr;
        // With panel_ already null, a listener that deletes the FormPanel from closed does not
        // destroy the host's panel a second time. Nothing may touch the object after that call.
        if (panel->listener_)
            panel->listener_->closed();
    });
}

}  // namespace kestrano::host
