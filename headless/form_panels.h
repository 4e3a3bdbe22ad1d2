// "LWXPanel 2" form panels held as data: the module describes controls,
// values and hints in the host's arrays, the host keeps the values, and a
// test or script acts as the artist.
#ifndef KESTRANO_HEADLESS_FORM_PANELS_H
#define KESTRANO_HEADLESS_FORM_PANELS_H

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/panels.h"

namespace kestrano::headless {

class MessageLog;
class FormPanels;

/// What a control's value is, decided by its control type.
enum class ValueKind { None, String, Int, Float, Vector };

/// The value kind of a control type name, or nothing for a type this host does not know.
std::optional<ValueKind> valueKindOf(std::string_view controlType);

struct FormControl {
    unsigned int id = 0;
    std::string label;
    std::string type;
    ValueKind kind = ValueKind::None;
    /// The data description named a value for this control.
    bool described = false;

    std::string text;
    int intValue = 0;
    double floatValue = 0.0;
    std::array<double, 3> vector{};

    bool hasIntRange = false;
    int intMin = 0, intMax = 0, intStep = 1;
    bool hasFloatRange = false;
    double floatMin = 0.0, floatMax = 0.0, floatStep = 0.0;
    std::vector<std::string> choices;
    bool hasRequester = false;
    std::string requesterTitle, requesterFilter;
    int requesterKind = KH_REQUESTER_LOAD;
    std::string tab, group;
    bool hasEnableRule = false;
    std::string disabledMessage;
    /// The value that enables this control, and the module's map from its
    /// values to enabled (none: any set value enables).
    unsigned int enableSource = 0;
    const int *enableMap = nullptr;
    /// A popup whose choices the module gives when asked.
    KhXPanelPopCountFunc *choiceCount = nullptr;
    KhXPanelPopNameFunc *choiceName = nullptr;
    void *userData = nullptr;
    /// The names of a vector control's components; empty when the module gave none.
    std::vector<std::string> componentLabels;

    /// "sInfo" shows text the artist cannot edit.
    bool readOnly() const { return type == "sInfo"; }
    /// The value as the panel shows it ("" for a button).
    std::string displayed() const;
};

/// The outcome of an artist's action on a control.
enum class PanelAction {
    Applied,        ///< value stored (or button pressed) and the notification called
    Disabled,       ///< the control is disabled: its rule's message was recorded
    ReadOnly,       ///< the control is read-only: refused and recorded
    NoSuchControl,  ///< no control of that label or id
    BadValue,       ///< the text is not a value of the control's type
    NotAButton,     ///< press on a control that is not a "vButton"
    NoValue,        ///< set on a control that holds no value (a button)
    Closed,         ///< the panel was closed or destroyed
};

const char *panelActionName(PanelAction action);

/// One form panel. Pointers to it stay valid until the panel is closed or the
/// module destroys it.
class FormPanelModel {
public:
    const std::string &title() const { return title_; }
    /// The controls, with the choices of popups asked from the module anew.
    const std::vector<FormControl> &controls() const {
        pullChoices();
        return controls_;
    }
    const std::vector<std::pair<std::string, std::vector<unsigned int>>> &tabs() const { return tabs_; }
    const std::vector<std::pair<std::string, std::vector<unsigned int>>> &groups() const { return groups_; }
    bool isOpen() const { return open_; }
    /// The panel's user data (the module's setData with id 0).
    void *userData() const { return userData_; }

    /// The control of that label (first match), or of that id written "#ID"; nullptr if none.
    const FormControl *control(std::string_view labelOrId) const;
    const FormControl *control(unsigned int id) const;

    /// The artist's edits. A set stores the value (an "iSliderText" is clamped
    /// to its range) and then calls the notification with the VALUE event; a
    /// track does the same with TRACK; a press calls it with HIT. The text form
    /// parses as the control's type would ("1 2 3" for vectors; an index or a
    /// choice's text for choice controls; on/off, yes/no, true/false for booleans).
    PanelAction set(std::string_view label, std::string_view text);
    PanelAction set(std::string_view label, const char *text) { return set(label, std::string_view(text)); }
    PanelAction set(std::string_view label, const std::string &text) { return set(label, std::string_view(text)); }
    PanelAction set(std::string_view label, int value);
    PanelAction set(std::string_view label, double value);
    PanelAction set(std::string_view label, const std::array<double, 3> &value);
    PanelAction track(std::string_view label, std::string_view text);
    PanelAction press(std::string_view label);

    /// Values as the host holds them; a missing control gives 0 or "".
    std::string stringValue(std::string_view label) const;
    int intValue(std::string_view label) const;
    double floatValue(std::string_view label) const;
    std::array<double, 3> vectorValue(std::string_view label) const;
    std::string displayed(std::string_view label) const;

    /// Follows the control's enable hint: enabled while its source value is set
    /// (through the hint's map, when it has one); a control without a rule is always enabled.
    bool enabled(std::string_view label) const;
    bool enabled(const FormControl &control) const;

    /// The title, then one line per control: `label [type] = value`, with
    /// "(disabled)" and "(read-only)" where they apply, then the tabs and groups.
    std::string print() const;

    /// Closes the panel as the artist would; see FormPanels::close.
    void close();

private:
    friend class FormPanels;
    friend struct FormPanelsCalls;
    /// A group of the hints: a label and member ids (controls or groups), or
    /// a tab set whose members are its pages.
    struct Group {
        std::string label;
        std::vector<unsigned int> members;
        bool tabSet = false;
    };

    explicit FormPanelModel(FormPanels &owner) : owner_(owner) {}
    FormControl *find(std::string_view labelOrId);
    FormControl *find(unsigned int id);
    PanelAction act(std::string_view label, int event, const std::function<PanelAction(FormControl &)> &store);
    void pullChoices() const;
    void applyHints(KhPanelHint *hints);
    void applyHint(unsigned int tag, const std::vector<void *> &args, const std::vector<unsigned int> &ids);
    void setGroup(unsigned int id, std::vector<unsigned int> members, bool tabSet);
    void layOut();
    void flatten(unsigned int id, std::vector<unsigned int> &out, int depth) const;

    FormPanels &owner_;
    std::string title_;
    std::vector<FormControl> controls_;
    std::map<unsigned int, Group> groupsById_;
    std::vector<unsigned int> groupOrder_;
    std::vector<std::pair<std::string, std::vector<unsigned int>>> tabs_;
    std::vector<std::pair<std::string, std::vector<unsigned int>>> groups_;
    void *userData_ = nullptr;
    KhXPanelChangeNotifyFunc *notify_ = nullptr;
    KhXPanelDestroyNotifyFunc *destroyNotify_ = nullptr;
    bool open_ = false;
    bool destroyed_ = false;
    bool closing_ = false;
    bool notifying_ = false;
};

/// Every form panel of the host and the "LWXPanel 2" record, whose functions
/// reach the one FormPanels of the process (the latest made). Panels the
/// module destroys from inside one of its callbacks are freed once that
/// callback returns.
struct FormPanelsCalls;

class FormPanels {
public:
    /// `messages` (borrowed) receives the panel notes; it must outlive this.
    explicit FormPanels(MessageLog &messages);
    FormPanels(const FormPanels &) = delete;
    FormPanels &operator=(const FormPanels &) = delete;
    ~FormPanels();

    KhFormPanelService *service() { return &service_; }

    /// Panels the module has created and not destroyed, in creation order.
    std::vector<FormPanelModel *> panels() const;
    /// Open panels in the order they were opened.
    std::vector<FormPanelModel *> openPanels() const;
    /// The most recently opened panel still open (with that title, when given), or nullptr.
    FormPanelModel *openPanel(std::string_view title = {}) const;

    /// Every open panel (FormPanelModel::print), in the order they were opened.
    std::string printOpen() const;

    /// The panel behind a module's handle, or nullptr once it is destroyed.
    FormPanelModel *model(KhPanel *handle) const { return lookup(handle); }

    /// Closes a panel as the artist would: destroys it, then calls its destroy
    /// notification once with the panel's user data.
    void close(FormPanelModel *panel);
    /// Closes every open panel (in the order they were opened), then destroys
    /// any panel still alive without a callback; used before the module unloads.
    void closeAll();

private:
    friend struct FormPanelsCalls;
    friend class FormPanelModel;
    FormPanelModel *lookup(KhPanel *panel) const;
    void note(const std::string &first, const std::string &second);
    void collect();
    static FormPanels *current_;

    MessageLog &messages_;
    std::vector<std::unique_ptr<FormPanelModel>> panels_;
    std::vector<FormPanelModel *> openOrder_;
    int busy_ = 0;
    KhFormPanelService service_{};
};

}  // namespace kestrano::headless

#endif
