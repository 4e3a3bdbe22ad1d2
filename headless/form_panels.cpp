/*
 * Models form panels as plain data that can be edited and printed as text. A module creates and
 * fills panels through the C calls in service_, whose opaque handles are panel addresses checked
 * by lookup() before use. The artist's side edits them through set(), track() and press(), which
 * all pass through act(): it checks state, stores the value, then calls the module's notify
 * callback. Callbacks may close or destroy panels, so busy_ counts the ones running, destroyed
 * panels are merely marked, and collect() frees them once the count is back to zero.
 */
#include "headless/form_panels.h"
#include "headless/text_scan.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "headless/message_log.h"

namespace kestrano::headless {

namespace {

// Ties a control type name to the one value field that controls of that type use.
struct TypeKind {
    const char *type;
    ValueKind kind;
};

// The control types this host draws; a panel asking for another is refused.
constexpr TypeKind kControlTypes[] = {
    {"sFileName", ValueKind::String},   {"sInfo", ValueKind::String},   {"string", ValueKind::String},
    {"sPresetText", ValueKind::String}, {"integer", ValueKind::Int},    {"iSliderText", ValueKind::Int},
    {"iSlider", ValueKind::Int},        {"iPopChoice", ValueKind::Int}, {"iPopTransform", ValueKind::Int},
    {"iChoice", ValueKind::Int},        {"iBoolean", ValueKind::Int},   {"float", ValueKind::Float},
    {"distance", ValueKind::Float},     {"percent", ValueKind::Float},  {"angle", ValueKind::Float},
    {"time", ValueKind::Float},         {"fSlider", ValueKind::Float},  {"float3", ValueKind::Vector},
    {"distance3", ValueKind::Vector},   {"color", ValueKind::Vector},   {"vButton", ValueKind::None},
};

// A value typed into a control: blanks around it and a leading '+' allowed.
template <typename T>
bool parseTyped(std::string_view text, T &value) {
    // Blanks go first so that a '+' after them is found: " +5 " becomes "5". A single '+' is
    // dropped, and what follows it is handed on unchanged.
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return parseWhole(text, value);
}

// For these types the integer is an index into the choices, so storeText() refuses a number
// outside the list. Other integer types may have choices too, but take any number that parses.
bool isChoiceType(const std::string &type) {
    return type == "iPopChoice" || type == "iPopTransform" || type == "iChoice";
}

// Seven significant digits keep panel listings short and steady: 0.1 prints as "0.1" and
// 1234567.89 as "1234568". Use it for display, since the stored double can't be recovered from it.
std::string formatNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

// The host pointer is the one the constructor put into service_.host, so the cast gives back the
// same FormPanels.
FormPanels &panelsOf(void *host) { return *static_cast<FormPanels *>(host); }

}  // namespace

// Matches the whole name, case included. An empty result is what makes panelCreate() refuse the
// panel.
std::optional<ValueKind> valueKindOf(std::string_view controlType) {
    for (const TypeKind &entry : kControlTypes)
        if (controlType == entry.type)
            return entry.kind;
    return std::nullopt;
}

const char *panelActionName(PanelAction action) {
    switch (action) {
    case PanelAction::Applied: return "applied";
    case PanelAction::Disabled: return "disabled";
    case PanelAction::ReadOnly: return "read-only";
    case PanelAction::NoSuchControl: return "no such control";
    case PanelAction::BadValue: return "bad value";
    case PanelAction::NotAButton: return "not a button";
    case PanelAction::NoValue: return "holds no value";
    case PanelAction::Closed: return "panel closed";
    }
    // Reached when the enum holds a number outside its named values; the switch has no default.
    return "?";
}

std::string FormControl::displayed() const {
    switch (kind) {
    case ValueKind::None: return "";
    case ValueKind::String: return text;
    case ValueKind::Int: {
        // An index that fits the choices also shows its label: 1 with the choices "Off" and "On"
        // gives "1 (On)", while 5 gives just "5". The sign is tested before the cast, as a
        // negative index would turn into a huge size_t.
        std::string shown = std::to_string(intValue);
        if (intValue >= 0 && static_cast<size_t>(intValue) < choices.size())
            shown += " (" + choices[static_cast<size_t>(intValue)] + ")";
        return shown;
    }
    case ValueKind::Float: return formatNumber(floatValue);
    case ValueKind::Vector:
        return formatNumber(vector[0]) + " " + formatNumber(vector[1]) + " " + formatNumber(vector[2]);
    }
    return "";
}

// ---- the artist's side --------------------------------------------------

FormControl *FormPanelModel::find(unsigned int id) {
    for (FormControl &control : controls_)
        if (control.id == id)
            return &control;
    return nullptr;
}

// A label wins over an id, so a control labelled "#12" is found before the control whose id is 12.
// Where labels repeat, the first control added is the one found, and the others can be reached as
// "#ID".
FormControl *FormPanelModel::find(std::string_view labelOrId) {
    for (FormControl &control : controls_)
        if (control.label == labelOrId)
            return &control;
    unsigned int id = 0;
    if (labelOrId.size() > 1 && labelOrId.front() == '#' && parseTyped(labelOrId.substr(1), id))
        return find(id);
    return nullptr;
}

const FormControl *FormPanelModel::control(std::string_view labelOrId) const {
    // The const_cast lets both const lookups share the search in find(), which changes nothing;
    // the result is const again for the caller.
    return const_cast<FormPanelModel *>(this)->find(labelOrId);
}

const FormControl *FormPanelModel::control(unsigned int id) const {
    return const_cast<FormPanelModel *>(this)->find(id);
}

bool FormPanelModel::enabled(const FormControl &control) const {
    // The module is asked only about controls given a rule through panelSetEnableRule(). Without a
    // rule or a callback the control counts as enabled.
    if (!control.hasEnableRule || !enable_)
        return true;
    // Raised around the callback because the module may destroy this panel from inside it; while
    // busy_ is above zero collect() leaves the memory alone, so this object outlives the call.
    ++owner_.busy_;
    int answer = enable_(userData_, control.id);
    --owner_.busy_;
    return answer != 0;
}

bool FormPanelModel::enabled(std::string_view label) const {
    const FormControl *found = control(label);
    // An unknown label counts as not enabled.
    return found && enabled(*found);
}

// The common path of every artist edit. The checks run in a fixed order, and the first that fails
// decides the answer: panel gone, no control, disabled, read-only, then whatever `store` reports.
// Nothing is stored or notified before they have passed.
PanelAction FormPanelModel::act(std::string_view label, int event,
                                const std::function<PanelAction(FormControl &)> &store) {
    if (destroyed_ || closing_)
        return PanelAction::Closed;
    FormControl *found = find(label);
    if (!found)
        return PanelAction::NoSuchControl;
    if (!enabled(*found)) {
        // The text the module gave with the enable rule goes to the message log, as the artist
        // would be shown it.
        owner_.note(found->disabledMessage, found->label);
        return PanelAction::Disabled;
    }
    if (found->readOnly()) {
        owner_.note("Read-only control refused an edit", found->label);
        return PanelAction::ReadOnly;
    }
    PanelAction stored = store(*found);
    // A refused value ends here, so the module is not notified about an edit that did not happen.
    if (stored != PanelAction::Applied)
        return stored;
    // A notification that makes the host act again must not call itself.
    if (notify_ && !notifying_) {
        // Taken before the callback, after which `found` is no longer used.
        unsigned int id = found->id;
        // The flag belongs to one panel. An edit made on this panel from inside its own callback
        // is still stored and answers Applied, but sends no second event; an edit on another panel
        // does notify.
        notifying_ = true;
        ++owner_.busy_;
        notify_(userData_, id, event);
        --owner_.busy_;
        notifying_ = false;
        // May free this very panel if the callback closed or destroyed it, so no member may be
        // touched after this call. That is why notifying_ is reset first.
        owner_.collect();
    }
    return PanelAction::Applied;
}

namespace {

// Turns typed text into the control's own kind of value. The control is assigned only after the
// text has been accepted, so a bad value leaves the old one in place.
PanelAction storeText(FormControl &control, std::string_view text) {
    switch (control.kind) {
    case ValueKind::None: return PanelAction::NoValue;
    case ValueKind::String: control.text = std::string(text); return PanelAction::Applied;
    case ValueKind::Int: {
        int value = 0;
        std::string_view word = trim(text);
        // Takes a few lower-case words or a number, and stores 0 or 1: "yes" gives 1, and so does
        // "7".
        if (control.type == "iBoolean") {
            if (word == "on" || word == "yes" || word == "true")
                value = 1;
            else if (word == "off" || word == "no" || word == "false")
                value = 0;
            else if (!parseTyped(word, value))
                return PanelAction::BadValue;
            control.intValue = value != 0;
            return PanelAction::Applied;
        }
        // Labels are tried before numbers, so with the choices "2" and "4" the text "2" selects
        // index 0. The stored value is the position in the list.
        auto choice = std::find(control.choices.begin(), control.choices.end(), word);
        if (choice != control.choices.end())
            value = static_cast<int>(choice - control.choices.begin());
        else if (!parseTyped(word, value))
            return PanelAction::BadValue;
        // With three choices 0 to 2 pass and 3 is refused. A control whose choices have not been
        // set accepts any index.
        if (isChoiceType(control.type) && !control.choices.empty() &&
            (value < 0 || static_cast<size_t>(value) >= control.choices.size()))
            return PanelAction::BadValue;
        // Out-of-range input is pulled in rather than refused: 25 in a range of 1 to 10 becomes
        // 10. std::clamp needs low <= high, so the upper bound is raised to the minimum when the
        // module gave a smaller maximum; every input then becomes the minimum.
        if (control.type == "iSliderText" && control.hasIntRange)
            value = std::clamp(value, control.intMin, std::max(control.intMin, control.intMax));
        control.intValue = value;
        return PanelAction::Applied;
    }
    case ValueKind::Float: {
        double value = 0.0;
        if (!parseTyped(text, value))
            return PanelAction::BadValue;
        // The limits bind the slider type alone; a "float" or "distance" control keeps the number
        // as typed even when a range was set.
        if (control.type == "fSlider" && control.hasFloatRange)
            value = std::clamp(value, control.floatMin, std::max(control.floatMin, control.floatMax));
        control.floatValue = value;
        return PanelAction::Applied;
    }
    case ValueKind::Vector: {
        // Filled as a local first, so a bad second or third component does not leave the control
        // with a half-changed vector.
        std::array<double, 3> value{};
        std::string spaced(text);
        // Commas count as blanks, so "1,2,3", "1, 2, 3" and "1 2 3" all give the same vector.
        std::replace(spaced.begin(), spaced.end(), ',', ' ');
        std::string_view rest = spaced;
        for (double &component : value) {
            rest = trim(rest);
            size_t end = 0;
            while (end < rest.size() && !isBlank(rest[end]))
                ++end;
            if (!parseTyped(rest.substr(0, end), component))
                return PanelAction::BadValue;
            rest.remove_prefix(end);
        }
        // Anything left after the third component, such as a fourth number, refuses the whole
        // text.
        if (!trim(rest).empty())
            return PanelAction::BadValue;
        control.vector = value;
        return PanelAction::Applied;
    }
    }
    return PanelAction::BadValue;
}

}  // namespace

PanelAction FormPanelModel::set(std::string_view label, std::string_view text) {
    return act(label, KH_PANEL_EVENT_VALUE, [text](FormControl &control) { return storeText(control, text); });
}

// The number goes through storeText() as text, so booleans, choice indexes and slider limits
// follow the same rules as typed input. Float controls take it too; text and vector controls
// answer BadValue.
PanelAction FormPanelModel::set(std::string_view label, int value) {
    return act(label, KH_PANEL_EVENT_VALUE, [value](FormControl &control) {
        if (control.kind == ValueKind::Float)
            return storeText(control, std::to_string(value));
        if (control.kind != ValueKind::Int)
            return control.kind == ValueKind::None ? PanelAction::NoValue : PanelAction::BadValue;
        return storeText(control, std::to_string(value));
    });
}

// Unlike the integer form this does not convert: an integer control answers BadValue instead of
// dropping the fraction.
PanelAction FormPanelModel::set(std::string_view label, double value) {
    return act(label, KH_PANEL_EVENT_VALUE, [value](FormControl &control) {
        if (control.kind != ValueKind::Float)
            return control.kind == ValueKind::None ? PanelAction::NoValue : PanelAction::BadValue;
        // Stored without a detour through text, so no digits are lost; the limits are those
        // storeText() applies to an "fSlider".
        control.floatValue = control.type == "fSlider" && control.hasFloatRange
                                 ? std::clamp(value, control.floatMin, std::max(control.floatMin, control.floatMax))
                                 : value;
        return PanelAction::Applied;
    });
}

PanelAction FormPanelModel::set(std::string_view label, const std::array<double, 3> &value) {
    return act(label, KH_PANEL_EVENT_VALUE, [&value](FormControl &control) {
        if (control.kind != ValueKind::Vector)
            return control.kind == ValueKind::None ? PanelAction::NoValue : PanelAction::BadValue;
        control.vector = value;
        return PanelAction::Applied;
    });
}

// Stores just as set() does, but reports the tracking event, so the module can tell a value still
// in motion from a final one.
PanelAction FormPanelModel::track(std::string_view label, std::string_view text) {
    return act(label, KH_PANEL_EVENT_TRACK, [text](FormControl &control) { return storeText(control, text); });
}

PanelAction FormPanelModel::press(std::string_view label) {
    // A button holds no value, so the store step merely checks the type; its effect is the hit
    // event that act() sends after Applied.
    return act(label, KH_PANEL_EVENT_HIT, [](FormControl &control) {
        return control.type == "vButton" ? PanelAction::Applied : PanelAction::NotAButton;
    });
}

// Reads the text field whatever the control's kind, without conversion; an unknown label gives an
// empty string. The integer, float and vector readers below work alike, with zeros for an unknown
// label.
std::string FormPanelModel::stringValue(std::string_view label) const {
    const FormControl *found = control(label);
    return found ? found->text : std::string();
}

int FormPanelModel::intValue(std::string_view label) const {
    const FormControl *found = control(label);
    return found ? found->intValue : 0;
}

double FormPanelModel::floatValue(std::string_view label) const {
    const FormControl *found = control(label);
    return found ? found->floatValue : 0.0;
}

std::array<double, 3> FormPanelModel::vectorValue(std::string_view label) const {
    const FormControl *found = control(label);
    return found ? found->vector : std::array<double, 3>{};
}

std::string FormPanelModel::displayed(std::string_view label) const {
    const FormControl *found = control(label);
    return found ? found->displayed() : std::string();
}

// Gives one line per control, such as `  Size [float] = 2.5 (disabled)`, then the tabs and groups
// with their members. Printing asks the module's enable callback about each control that has a
// rule, so it can run module code.
std::string FormPanelModel::print() const {
    std::string out = "panel \"" + title_ + "\"" + (open_ ? "" : " (not open)") + "\n";
    for (const FormControl &control : controls_) {
        out += "  " + control.label + " [" + control.type + "]";
        if (control.kind != ValueKind::None)
            out += " = " + control.displayed();
        if (!enabled(control))
            out += " (disabled)";
        if (control.readOnly())
            out += " (read-only)";
        out += "\n";
    }
    auto listing = [this](const char *what, const auto &sets) {
        std::string text;
        for (const auto &[name, ids] : sets) {
            text += std::string("  ") + what + " " + name + ":";
            const char *separator = " ";
            for (unsigned int id : ids) {
                const FormControl *member = control(id);
                // Members are kept as ids and shown by label; an id that finds no control is
                // written as "#ID".
                text += separator + (member ? member->label : "#" + std::to_string(id));
                separator = ", ";
            }
            text += "\n";
        }
        return text;
    };
    out += listing("tab", tabs_);
    out += listing("group", groups_);
    return out;
}

// The panel may already be freed when this returns, so the caller must drop its pointer.
void FormPanelModel::close() { owner_.close(this); }

// ---- the host's side ----------------------------------------------------

// Module calls that name a control: the panel and control are looked up, and a
// bad reference is noted instead of touching anything.
#define KH_CONTROL_OR(fallback)                                                    \
    FormPanels &self = panelsOf(host);                                             \
    FormPanelModel *panel = self.lookup(handle);                                   \
    FormControl *control = panel ? panel->find(id) : nullptr;                      \
    if (!control) {                                                                \
        if (panel)                                                                 \
            self.note("Unknown control id " + std::to_string(id), panel->title()); \
        return fallback;                                                           \
    }

// The C calls of FormPanels's service records, each a named function.
struct FormPanelsCalls {
    static KhPanel *panelCreate(void *host, const char *title, const KhControlDef *controls, int count) {
        FormPanels &self = panelsOf(host);
        // A count of zero is fine, even with a null list, and makes an empty panel.
        if (count < 0 || (count > 0 && !controls)) {
            self.note("Panel refused: no control list", title ? title : "");
            return nullptr;
        }
        // Held by the unique_ptr until all controls are accepted, so each refusal below frees the
        // half-built panel and no handle to it gets out.
        std::unique_ptr<FormPanelModel> panel(new FormPanelModel(self, title ? title : ""));
        for (int i = 0; i < count; ++i) {
            const KhControlDef &def = controls[i];
            std::string type = def.controlType ? def.controlType : "";
            std::optional<ValueKind> kind = valueKindOf(type);
            if (!kind) {
                self.note("Panel refused: unknown control type \"" + type + "\"", def.label ? def.label : "");
                return nullptr;
            }
            // Ids must be unique because the module's calls name controls by id and find() stops
            // at the first match. Checking before the push compares against the earlier controls
            // alone.
            if (panel->find(def.id)) {
                self.note("Panel refused: duplicate control id " + std::to_string(def.id), def.label ? def.label : "");
                return nullptr;
            }
            FormControl control;
            control.id = def.id;
            control.label = def.label ? def.label : "";
            control.type = type;
            control.flags = def.flags;
            control.kind = *kind;
            panel->controls_.push_back(std::move(control));
        }
        self.panels_.push_back(std::move(panel));
        // The handle is the model's own address. It stays the same when panels_ grows, as the list
        // holds pointers to the models.
        return reinterpret_cast<KhPanel *>(self.panels_.back().get());
    }

    // Takes the panel away without calling its closed callback, unlike close(). Called from inside
    // a callback, it marks the panel, and the memory goes at a later collect().
    static void panelDestroy(void *host, KhPanel *handle) {
        FormPanels &self = panelsOf(host);
        FormPanelModel *panel = self.lookup(handle);
        if (!panel)
            return;
        panel->destroyed_ = true;
        panel->open_ = false;
        std::erase(self.openOrder_, panel);
        self.collect();
    }

    // Replaces all three callbacks and their userData together; a null one is skipped when its
    // turn comes.
    static void panelSetCallbacks(void *host, KhPanel *handle, void *userData, KhPanelNotifyFunc notify,
                                  KhPanelEnableFunc enable, KhPanelClosedFunc closed) {
        if (FormPanelModel *panel = panelsOf(host).lookup(handle)) {
            panel->userData_ = userData;
            panel->notify_ = notify;
            panel->enable_ = enable;
            panel->closed_ = closed;
        }
    }

    static int panelOpen(void *host, KhPanel *handle) {
        FormPanels &self = panelsOf(host);
        FormPanelModel *panel = self.lookup(handle);
        // A panel that is closing can't be reopened from its own closed callback, which would put
        // it back into openOrder_ just before it is destroyed.
        if (!panel || panel->closing_)
            return 0;
        // Opening an open panel succeeds but keeps its place in openOrder_, so the order is that
        // of first opening.
        if (!panel->open_) {
            panel->open_ = true;
            self.openOrder_.push_back(panel);
        }
        return 1;
    }

    // Values are read from the controls whenever they are printed, so there is no picture to bring
    // up to date.
    static void panelRefresh(void *host, KhPanel *handle) { panelsOf(host).lookup(handle); }

    static void panelSetIntRange(void *host, KhPanel *handle, unsigned int id, int min, int max, int step) {
        // Declares `self`, `panel` and `control` for the lines below, or returns here. The empty
        // argument makes it a plain return in void calls; calls with a result pass the value to
        // return.
        KH_CONTROL_OR()
        control->hasIntRange = true;
        control->intMin = min;
        control->intMax = max;
        control->intStep = step;
    }

    static void panelSetFloatRange(void *host, KhPanel *handle, unsigned int id, double min, double max, double step) {
        KH_CONTROL_OR()
        control->hasFloatRange = true;
        control->floatMin = min;
        control->floatMax = max;
        control->floatStep = step;
    }

    static void panelSetChoices(void *host, KhPanel *handle, unsigned int id, const char *const *choices, int count) {
        KH_CONTROL_OR()
        control->choices.clear();
        // A null list just clears the choices. A null entry becomes an empty label instead of
        // being skipped, as skipping it would shift the index of each later choice.
        for (int i = 0; choices && i < count; ++i)
            control->choices.emplace_back(choices[i] ? choices[i] : "");
    }

    static void panelSetFileRequester(void *host, KhPanel *handle, unsigned int id, const char *title,
                                      const char *filter, int kind) {
        KH_CONTROL_OR()
        control->hasRequester = true;
        control->requesterTitle = title ? title : "";
        control->requesterFilter = filter ? filter : "";
        control->requesterKind = kind;
    }

    static void panelAddTab(void *host, KhPanel *handle, const char *tabName, const unsigned int *ids, int count) {
        if (FormPanelModel *panel = panelsOf(host).lookup(handle))
            FormPanels::addMembers(panelsOf(host), panel, true, tabName, ids, count);
    }

    static void panelAddGroup(void *host, KhPanel *handle, const char *groupName, const unsigned int *ids, int count) {
        if (FormPanelModel *panel = panelsOf(host).lookup(handle))
            FormPanels::addMembers(panelsOf(host), panel, false, groupName, ids, count);
    }

    // From here on the enable callback decides about this control; the message is what act() logs
    // when an edit is turned away.
    static void panelSetEnableRule(void *host, KhPanel *handle, unsigned int id, const char *disabledMessage) {
        KH_CONTROL_OR()
        control->hasEnableRule = true;
        control->disabledMessage = disabledMessage ? disabledMessage : "";
    }

    static void panelSetComponentLabels(void *host, KhPanel *handle, unsigned int id, const char *const labels[3]) {
        KH_CONTROL_OR()
        control->componentLabels.clear();
        for (int k = 0; labels && k < 3; ++k)
            control->componentLabels.emplace_back(labels[k] ? labels[k] : "");
    }

    static int panelGetInt(void *host, KhPanel *handle, unsigned int id) {
        // A float control answers with its fraction cut off, so 2.9 gives 2.
        KH_CONTROL_OR(0)
        return control->kind == ValueKind::Float ? static_cast<int>(control->floatValue) : control->intValue;
    }

    // The module's setters write straight into the control: no slider limits, no choice check, no
    // enable or read-only test, and no notification. A module can therefore set values from its
    // own notify callback without triggering another event.
    static void panelSetInt(void *host, KhPanel *handle, unsigned int id, int value) {
        KH_CONTROL_OR()
        if (control->kind == ValueKind::Float)
            control->floatValue = value;
        else if (control->kind == ValueKind::Int)
            control->intValue = value;
        else
            self.note("setInt on a control without an integer value", control->label);
    }

    static double panelGetFloat(void *host, KhPanel *handle, unsigned int id) {
        KH_CONTROL_OR(0.0)
        return control->kind == ValueKind::Int ? control->intValue : control->floatValue;
    }

    static void panelSetFloat(void *host, KhPanel *handle, unsigned int id, double value) {
        KH_CONTROL_OR()
        if (control->kind == ValueKind::Float)
            control->floatValue = value;
        else if (control->kind == ValueKind::Int)
            control->intValue = static_cast<int>(value);
        else
            self.note("setFloat on a control without a number value", control->label);
    }

    static void panelGetVector(void *host, KhPanel *handle, unsigned int id, double value[3]) {
        KH_CONTROL_OR()
        if (value)
            std::memcpy(value, control->vector.data(), sizeof(double) * 3);
    }

    static void panelSetVector(void *host, KhPanel *handle, unsigned int id, const double value[3]) {
        KH_CONTROL_OR()
        if (control->kind != ValueKind::Vector)
            self.note("setVector on a control without a vector value", control->label);
        else if (value)
            std::memcpy(control->vector.data(), value, sizeof(double) * 3);
    }

    static int panelGetString(void *host, KhPanel *handle, unsigned int id, char *buffer, int size) {
        // On failure the buffer still receives an empty string, so the caller never reads stale
        // text. The expression runs only on the macro's return path, and its outer parentheses
        // keep the commas from splitting the macro argument.
        KH_CONTROL_OR((buffer && size > 0 ? (buffer[0] = '\0', 0) : 0))
        const std::string &text = control->text;
        if (buffer && size > 0) {
            // One byte is kept for the terminator: "hello" into a buffer of 4 stores "hel".
            size_t length = std::min(text.size(), static_cast<size_t>(size) - 1);
            std::memcpy(buffer, text.data(), length);
            buffer[length] = '\0';
        }
        // The full length is returned even when the copy was cut, so a result of `size` or more
        // tells the caller to come back with a larger buffer. A null buffer asks for the length
        // alone.
        return static_cast<int>(text.size());
    }

    static void panelSetString(void *host, KhPanel *handle, unsigned int id, const char *text) {
        KH_CONTROL_OR()
        if (control->kind != ValueKind::String)
            self.note("setString on a control without a text value", control->label);
        else
            control->text = text ? text : "";
    }
};

#undef KH_CONTROL_OR

FormPanels::FormPanels(MessageLog &messages) : messages_(messages) {
    // The record carries this object's address to every call, so the object must not move or go
    // away while a module can still use the record.
    service_.host = this;
    service_.create = FormPanelsCalls::panelCreate;
    service_.destroy = FormPanelsCalls::panelDestroy;
    service_.setCallbacks = FormPanelsCalls::panelSetCallbacks;
    service_.open = FormPanelsCalls::panelOpen;
    service_.refresh = FormPanelsCalls::panelRefresh;

    service_.setIntRange = FormPanelsCalls::panelSetIntRange;
    service_.setFloatRange = FormPanelsCalls::panelSetFloatRange;
    service_.setChoices = FormPanelsCalls::panelSetChoices;
    service_.setFileRequester = FormPanelsCalls::panelSetFileRequester;
    service_.addTab = FormPanelsCalls::panelAddTab;
    service_.addGroup = FormPanelsCalls::panelAddGroup;
    service_.setEnableRule = FormPanelsCalls::panelSetEnableRule;
    service_.setComponentLabels = FormPanelsCalls::panelSetComponentLabels;

    service_.getInt = FormPanelsCalls::panelGetInt;
    service_.setInt = FormPanelsCalls::panelSetInt;
    service_.getFloat = FormPanelsCalls::panelGetFloat;
    service_.setFloat = FormPanelsCalls::panelSetFloat;
    service_.getVector = FormPanelsCalls::panelGetVector;
    service_.setVector = FormPanelsCalls::panelSetVector;
    service_.getString = FormPanelsCalls::panelGetString;
    service_.setString = FormPanelsCalls::panelSetString;
}

// Unknown ids are logged and left out, and the remaining ones still form the set. A control named
// in two tabs remembers the later one in its own field, while both tab lists keep it.
void FormPanels::addMembers(FormPanels &self, FormPanelModel *panel, bool tab, const char *name,
                            const unsigned int *ids, int count) {
    std::vector<unsigned int> members;
    for (int i = 0; ids && i < count; ++i) {
        FormControl *control = panel->find(ids[i]);
        if (!control) {
            self.note("Unknown control id " + std::to_string(ids[i]), panel->title());
            continue;
        }
        (tab ? control->tab : control->group) = name ? name : "";
        members.push_back(ids[i]);
    }
    (tab ? panel->tabs_ : panel->groups_).emplace_back(name ? name : "", std::move(members));
}

FormPanels::~FormPanels() = default;

// Compares addresses and never follows the handle, so a stale or foreign one can be tested without
// reading its memory. A panel marked destroyed but not yet freed is treated as unknown.
FormPanelModel *FormPanels::lookup(KhPanel *handle) const {
    for (const auto &panel : panels_)
        if (reinterpret_cast<KhPanel *>(panel.get()) == handle)
            return panel->destroyed_ ? nullptr : panel.get();
    return nullptr;
}

void FormPanels::note(const std::string &first, const std::string &second) {
    messages_.add(MessageKind::Panel, first.c_str(), second.c_str());
}

// A count rather than a flag is needed because callbacks nest: when a notify callback closes a
// second panel, that panel's own callback ends with the count still at one, and nothing is freed
// until the outer callback has returned.
void FormPanels::collect() {
    if (busy_ > 0)
        return;
    std::erase_if(panels_, [](const std::unique_ptr<FormPanelModel> &panel) { return panel->destroyed_; });
}

std::vector<FormPanelModel *> FormPanels::panels() const {
    std::vector<FormPanelModel *> result;
    for (const auto &panel : panels_)
        if (!panel->destroyed_)
            result.push_back(panel.get());
    return result;
}

std::vector<FormPanelModel *> FormPanels::openPanels() const { return openOrder_; }

// Searches from the most recently opened panel back, so the newest of two with the same title
// wins, and an empty title gives the newest of all.
FormPanelModel *FormPanels::openPanel(std::string_view title) const {
    for (auto it = openOrder_.rbegin(); it != openOrder_.rend(); ++it)
        if (title.empty() || (*it)->title() == title)
            return *it;
    return nullptr;
}

void FormPanels::close(FormPanelModel *panel) {
    // closing_ stops a closed callback that closes its own panel again from recursing.
    if (!panel || panel->destroyed_ || panel->closing_)
        return;
    panel->closing_ = true;
    panel->open_ = false;
    // Removed before the callback runs, so that the callback sees the panel as no longer open;
    // closeAll() also relies on this to make progress.
    std::erase(openOrder_, panel);
    if (panel->closed_) {
        ++busy_;
        panel->closed_(panel->userData_);
        --busy_;
    }
    // Closing ends the panel's life as well: its handle stops working, and the memory goes now or
    // once the outermost callback is done.
    panel->destroyed_ = true;
    collect();
}

void FormPanels::closeAll() {
    // Takes the front afresh each time because a closed callback may open or close other panels,
    // which would upset an iterator.
    while (!openOrder_.empty())
        close(openOrder_.front());
    // What is left was never opened, or is already closing, and is dropped without a closed
    // callback.
    for (const auto &panel : panels_)
        panel->destroyed_ = true;
    collect();
}

std::string FormPanels::printOpen() const {
    std::string out;
    // Walks the copy that openPanels() returns, since printing may run enable callbacks that
    // change openOrder_.
    for (FormPanelModel *panel : openPanels())
        out += panel->print();
    return out;
}

}  // namespace kestrano::headless
