#pragma once
// A form panel ("LWXPanel 2") seen from a handler: controls declared as data,
// values read and written through the host. The bridge turns the declarations
// into the host's control, data and hint arrays and keeps every text and list
// it hands over alive for as long as the host's panel lives.

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/panels.h"

namespace kestrano::host {

/// One control as a handler declares it. `controlType` is one of the host's
/// type names ("sFileName", "sInfo", "string", "iSliderText", "integer",
/// "float", "float3", "color", "iPopChoice", "iPopTransform", "iBoolean",
/// "vButton", ...).
struct FormControlDesc {
    unsigned int id;
    const char *label;
    const char *controlType;
    /// Shown, never taken from the artist: an edit is put back at once.
    bool readOnly = false;
};

/// What a panel tells its owner. Called from the host's panel callbacks inside
/// a guard: exceptions never reach the host.
class FormPanelListener {
public:
    virtual ~FormPanelListener() = default;
    /// A control changed or a button was pressed; returns a KH_PANEL_REDRAW_ answer.
    virtual int changed(unsigned int controlId, int event) = 0;
    /// The host closed and destroyed the panel.
    virtual void closed() {}
};

/// One panel the module created. Destroying it destroys the host's panel,
/// unless the host destroyed it first.
class FormPanel {
public:
    /// None without the host's form panel service (or one lacking a slot the
    /// bridge calls) or when the host refuses the panel.
    static std::unique_ptr<FormPanel> create(const char *title, std::span<const FormControlDesc> controls);
    ~FormPanel();
    FormPanel(const FormPanel &) = delete;
    FormPanel &operator=(const FormPanel &) = delete;

    /// `listener` is borrowed and must outlive the panel.
    void listen(FormPanelListener &listener);

    void intRange(unsigned int id, int min, int max, int step);
    /// The host's range hints carry whole numbers: the bounds are rounded.
    void floatRange(unsigned int id, double min, double max, double step);
    /// The choices of a popup; may be called again to change them.
    void choices(unsigned int id, std::span<const char *const> texts);
    void choices(unsigned int id, const std::vector<std::string> &texts);
    void fileRequester(unsigned int id, const char *title, const char *filter, int kind = KH_REQUESTER_LOAD);
    /// A page of the panel's tab set, after the pages given before.
    void tab(const char *name, std::span<const unsigned int> ids);
    /// A page of a tab set shown inside the page `parent` (given to tab before),
    /// below the page's own controls.
    void subTab(const char *parent, const char *name, std::span<const unsigned int> ids);
    void group(const char *name, std::span<const unsigned int> ids);
    /// The controls `ids` are enabled only while the value of `source` is set
    /// (non-zero, or non-empty text); with a `map`, only while map[value] is
    /// non-zero (the map holds one entry per value the source can take).
    /// `message` is shown when the artist reaches for one of them while disabled.
    void enableWhen(unsigned int source, std::span<const unsigned int> ids, const char *message,
                    std::span<const int> map = {});
    /// Names a vector control's three components.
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
    bool isOpenInHost() const { return panel_ != nullptr; }
    /// The host's panel, for handing to the host (an interface activation); null once the host destroyed it.
    KhPanel *handle() const { return panel_; }

private:
    enum class Value { None, Text, Integer, Number, Vector };
    struct Control {
        Value value = Value::None;
        bool readOnly = false;
    };
    struct Held {
        int integer = 0;
        std::array<double, 3> numbers{};
        std::string text;
    };
    struct Choices {
        std::vector<std::string> texts;
    };
    struct Page {
        unsigned int group = 0;
        std::string name;
        std::vector<unsigned int> members;
        unsigned int innerTabs = 0;
        std::vector<unsigned int> innerPages;
    };

    FormPanel(const KhFormPanelService &service, KhPanel *panel) : service_(service), panel_(panel) {}
    /// How the host keeps a value of that data type (none for a NULL type).
    static Value valueOfData(const char *dataType);
    const Control *control(unsigned int id) const;
    const char *keep(std::string_view text);
    unsigned int newGroupId();
    void hint(std::vector<KhPanelHint> hints);
    void sendGroup(unsigned int group, const std::vector<unsigned int> &members);
    void sendTabs(unsigned int tabs, const std::vector<unsigned int> &pages);
    void setValue(unsigned int id, Value kind, const void *value);
    static int notifyThunk(KhPanel *panel, unsigned int controlId, unsigned int valueId, int event);
    static void destroyedThunk(void *self);
    static int choiceCountThunk(void *choices);
    static const char *choiceNameThunk(void *choices, int index);

    const KhFormPanelService &service_;
    KhPanel *panel_;
    FormPanelListener *listener_ = nullptr;
    std::map<unsigned int, Control> controls_;
    std::map<unsigned int, Held> held_;
    std::map<unsigned int, Choices> choices_;
    std::deque<std::string> texts_;
    std::deque<std::vector<int>> maps_;
    std::deque<std::array<const char *, 4>> labelLists_;
    std::vector<Page> pages_;
    unsigned int tabs_ = 0;
    unsigned int nextGroup_ = 0;
};

}  // namespace kestrano::host
