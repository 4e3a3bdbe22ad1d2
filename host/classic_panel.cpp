/*
 * Builds a classic panel through the host's service table and passes its events to a listener.
 * Calls go out with the service's host pointer; events come back through static thunks whose user
 * data is the listener itself, not the ClassicPanel, and each thunk enters the listener inside a
 * guard. The panel handle is non-null for the object's whole life, so only control handles are
 * checked before use.
 */
#include "host/classic_panel.h"

#include "host/callback_guard.h"
#include "host/host_services.h"

namespace kestrano::host {

namespace {
// The cast is exact because create registers a ClassicPanelListener pointer; a derived class's
// pointer passed as void could give a wrong address here.
ClassicPanelListener &listenerOf(void *self) { return *static_cast<ClassicPanelListener *>(self); }
// All four thunks record their faults under this one site.
constexpr CallbackSite kSite{"classic panel", "event"};
}  // namespace

std::unique_ptr<ClassicPanel> ClassicPanel::create(const char *title, ClassicPanelListener &listener) {
    const KhClassicPanelService *service = hostServices().classicPanels;
    if (service == nullptr || service->create == nullptr)
        return nullptr;
    KhClassicPanel *panel = service->create(service->host, title);
    if (panel == nullptr)
        return nullptr;
    std::unique_ptr<ClassicPanel> result(new ClassicPanel(*service, panel, listener));
    // Done before create returns, so before the caller can add a control whose callbacks need the
    // listener.
    service->setUserData(service->host, panel, &listener);
    return result;
}

ClassicPanel::~ClassicPanel() { service_.destroy(service_.host, panel_); }

void ClassicPanel::setSize(int width, int height) { service_.setSize(service_.host, panel_, width, height); }

KhClassicControl *ClassicPanel::tabChoice(const char *label, std::span<const char *const> names) {
    return service_.addTabChoice(service_.host, panel_, label, names.data(), static_cast<int>(names.size()),
                                 eventThunk);
}

KhClassicControl *ClassicPanel::popup(const char *label, std::span<const char *const> choices) {
    return service_.addPopup(service_.host, panel_, label, choices.data(), static_cast<int>(choices.size()),
                             eventThunk);
}

// No rows are passed in: the host asks for the row count and the cell texts through the first two
// thunks. The number of widths is passed as the column count.
KhClassicControl *ClassicPanel::list(const char *label, int width, int visibleRows, std::span<const int> columnWidths) {
    return service_.addList(service_.host, panel_, label, width, visibleRows, columnWidths.data(),
                            static_cast<int>(columnWidths.size()), countThunk, textThunk, selectThunk);
}

KhClassicControl *ClassicPanel::button(const char *label) {
    return service_.addButton(service_.host, panel_, label, eventThunk);
}

KhClassicControl *ClassicPanel::formPanel(const char *label, KhPanel *form) {
    return service_.addFormPanel(service_.host, panel_, label, form);
}

// A null control makes this and the other per-control calls do nothing, and getInt return 0, so a
// null handle never reaches the service.
void ClassicPanel::move(KhClassicControl *control, int x, int y) {
    if (control)
        service_.move(service_.host, control, x, y);
}
int ClassicPanel::getInt(KhClassicControl *control) const {
    return control ? service_.getInt(service_.host, control) : 0;
}
void ClassicPanel::setInt(KhClassicControl *control, int value) {
    if (control)
        service_.setInt(service_.host, control, value);
}
void ClassicPanel::draw(KhClassicControl *control) {
    if (control)
        service_.draw(service_.host, control);
}
void ClassicPanel::erase(KhClassicControl *control) {
    if (control)
        service_.erase(service_.host, control);
}
void ClassicPanel::redraw(KhClassicControl *control) {
    if (control)
        service_.redrawControl(service_.host, control);
}
void ClassicPanel::redrawAll() { service_.redraw(service_.host, panel_); }
bool ClassicPanel::open(int flags) { return service_.open(service_.host, panel_, flags) != 0; }

void ClassicPanel::eventThunk(void *self, KhClassicControl *control) {
    if (self)
        guardedVoid(kSite, [&] { listenerOf(self).clicked(control); });
}
int ClassicPanel::countThunk(void *self, KhClassicControl *control) {
    // A null listener pointer or a fault answers 0 rows.
    return self ? guarded(kSite, 0, [&] { return listenerOf(self).rowCount(control); }) : 0;
}
const char *ClassicPanel::textThunk(void *self, KhClassicControl *control, int row, int column) {
    // The cast makes guarded deduce const char * as its result type; a bare nullptr would deduce
    // nullptr_t, which cannot hold the text.
    return self ? guarded(kSite, static_cast<const char *>(nullptr),
                          [&] { return listenerOf(self).cellText(control, row, column); })
                : nullptr;
}
void ClassicPanel::selectThunk(void *self, KhClassicControl *control, int row, int column) {
    if (self)
        guardedVoid(kSite, [&] { listenerOf(self).rowSelected(control, row, column); });
}

}  // namespace kestrano::host
