#pragma once
// A form panel ("LWXPanel 2") seen from a handler: controls declared as data,
// values read and written through the host.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "hostapi/panels.h"

namespace kestrano::host {

/// What a panel tells its owner. Called from the host's panel callbacks inside
/// a guard: exceptions never reach the host.
class FormPanelListener {
public:
    virtual ~FormPanelListener() = default;
    /// A control changed or a button was pressed; returns a KH_PANEL_REDRAW_ answer.
    virtual int changed(unsigned int controlId, int event) = 0;
    /// Asked for controls that have an enable rule.
    virtual bool enabled(unsigned int controlId) {
        (void)controlId;
        return true;
    }
    /// The host closed the panel; the panel object is already gone from the host.
    virtual void closed() {}
};

/// One panel the module created. Destroying it destroys the host's panel,
/// unless the host closed it first.
class FormPanel {
public:
    /// None without the host's form panel service or when the host refuses.
    static std::unique_ptr<FormPanel> create(const char *title, std::span<const KhControlDef> controls);
    ~FormPanel();
    FormPanel(const FormPanel &) = delete;
    FormPanel &operator=(const FormPanel &) = delete;

    /// `listener` is borrowed and must outlive the panel.
    void listen(FormPanelListener &listener);

    void intRange(unsigned int id, int min, int max, int step);
    void floatRange(unsigned int id, double min, double max, double step);
    void choices(unsigned int id, std::span<const char *const> texts);
    void fileRequester(unsigned int id, const char *title, const char *filter, int kind = KH_REQUESTER_LOAD);
    void tab(const char *name, std::span<const unsigned int> ids);
    void group(const char *name, std::span<const unsigned int> ids);
    void enableRule(unsigned int id, const char *disabledMessage);
    /// Names a vector control's three components; nothing on a host that cannot.
    void componentLabels(unsigned int id, const char *first, const char *second, const char *third);

    int getInt(unsigned int id) const;
    void setInt(unsigned int id, int value);
    double getFloat(unsigned int id) const;
    void setFloat(unsigned int id, double value);
    void getVector(unsigned int id, double value[3]) const;
    void setVector(unsigned int id, const double value[3]);
    std::string getString(unsigned int id) const;
    void setString(unsigned int id, std::string_view text);

    bool open();
    void refresh();
    bool isOpenInHost() const { return panel_ != nullptr; }
    /// The host's panel, for handing to the host (an interface activation); null once the host closed it.
    KhPanel *handle() const { return panel_; }

private:
    FormPanel(const KhFormPanelService &service, KhPanel *panel) : service_(service), panel_(panel) {}
    static int notifyThunk(void *self, unsigned int controlId, int event);
    static int enableThunk(void *self, unsigned int controlId);
    static void closedThunk(void *self);

    const KhFormPanelService &service_;
    KhPanel *panel_;
    FormPanelListener *listener_ = nullptr;
};

}  // namespace kestrano::host
