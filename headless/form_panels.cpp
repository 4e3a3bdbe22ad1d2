/*
 * Keeps form panels in memory instead of drawing them: a module builds them through a table of C
 * functions, and the host reads and edits their controls by label, as an artist would. A module
 * creates a panel, describes its values, applies hints and opens it; a host edit then passes
 * through act(), which stores the value and calls the module's change notification. FormPanels
 * owns the models and lists the open ones by plain pointer. Module callbacks may destroy panels,
 * so these are only marked at first, and collect() deletes them once busy_ is back to zero.
 */
#include "headless/form_panels.h"
#include "headless/text_scan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "headless/message_log.h"

namespace kestrano::headless {

namespace {

// One row of the control type table. The kind decides which slot of a FormControl holds the value,
// and so what a module's value pointer for that control points to.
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
    // Trimming comes first so that the sign is found at the front: " +5 " becomes "+5" and then
    // "5".
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return parseWhole(text, value);
}

// The types whose integer is an index into the choices, so that storeText() can refuse an index
// without an entry. Other integer types may have choices too, but are not held to them.
bool isChoiceType(const std::string &type) {
    return type == "iPopChoice" || type == "iPopTransform" || type == "iChoice";
}

// Seven significant digits, so 1234567.89 shows as 1234568 and 0.5 as 0.5. The exponent form keeps
// the longest result far below the 64 bytes.
std::string formatNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

}  // namespace

// Matches the whole name, case included. The empty result matters to both callers: create()
// refuses the panel on it, and describe() finds it unequal to whatever kind the control has.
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
    // Reached only by a value outside the enumeration, since the switch has no default.
    return "?";
}

// The value as text. An integer that has a matching choice shows both: 1 with the choices "Low"
// and "High" gives "1 (High)", while -1 or 2 gives the bare number.
std::string FormControl::displayed() const {
    switch (kind) {
    case ValueKind::None: return "";
    case ValueKind::String: return text;
    case ValueKind::Int: {
        std::string shown = std::to_string(intValue);
        if (intValue >= 0 && static_cast<size_t>(intValue) < choices.size())
            shown += " (" + choices[static_cast<size_t>(intValue)] + ")";
        return shown;
    }
    case ValueKind::Float: return formatNumber(floatValue);
    case ValueKind::Vector:
        // Blanks between the components are a form that storeText() splits again, so a shown
        // vector can be typed back, to the seven digits shown.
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

// Labels are tried before ids, and the first of several equal labels wins. "#12" means the control
// with id 12 unless some control is labelled "#12", which makes controls with empty or repeated
// labels reachable.
FormControl *FormPanelModel::find(std::string_view labelOrId) {
    for (FormControl &control : controls_)
        if (control.label == labelOrId)
            return &control;
    unsigned int id = 0;
    if (labelOrId.size() > 1 && labelOrId.front() == '#' && parseTyped(labelOrId.substr(1), id))
        return find(id);
    return nullptr;
}

// Refreshes the choices before looking, so a read by label can call into the module. The cast only
// reaches the non-const find(), which changes nothing.
const FormControl *FormPanelModel::control(std::string_view labelOrId) const {
    pullChoices();
    return const_cast<FormPanelModel *>(this)->find(labelOrId);
}

const FormControl *FormPanelModel::control(unsigned int id) const {
    pullChoices();
    return const_cast<FormPanelModel *>(this)->find(id);
}

// Replaces the choices of those controls that have both popup functions; a fixed string list is
// left alone. It is const for the sake of the readers, yet it rewrites the choices through a cast.
void FormPanelModel::pullChoices() const {
    if (destroyed_)
        return;
    // The module answers for its popups whenever the host shows them.
    constexpr int kMostChoices = 10000;
    for (FormControl &control : const_cast<FormPanelModel *>(this)->controls_) {
        if (!control.choiceCount || !control.choiceName)
            continue;
        // The module may destroy this panel from within its popup functions. While busy_ is above
        // zero collect() deletes nothing, so the control and the loop stay valid.
        ++owner_.busy_;
        // A zero or negative count leaves the list empty, and a huge one is cut to the limit.
        const int count = std::min(control.choiceCount(control.userData), kMostChoices);
        std::vector<std::string> choices;
        for (int i = 0; i < count; ++i) {
            const char *name = control.choiceName(control.userData, i);
            choices.emplace_back(name ? name : "");
        }
        --owner_.busy_;
        // Stored only after the calls, so the module's functions run while the previous list is
        // still in place.
        control.choices = std::move(choices);
    }
}

// Works out whether a control can be used from the present value of its source control; nothing is
// cached. A control without a rule, or whose source id is unknown, counts as enabled. Without a
// usable map, any value that is not zero or empty enables it.
bool FormPanelModel::enabled(const FormControl &control) const {
    if (!control.hasEnableRule)
        return true;
    const FormControl *source = const_cast<FormPanelModel *>(this)->find(control.enableSource);
    if (!source)
        return true;
    switch (source->kind) {
    case ValueKind::None: return true;
    case ValueKind::String: return !source->text.empty();
    case ValueKind::Float: return source->floatValue != 0.0;
    case ValueKind::Vector: return source->vector != std::array<double, 3>{};
    case ValueKind::Int: break;
    }
    const int value = source->intValue;
    if (!control.enableMap)
        return value != 0;
    // The map has an entry per value the source can take: one per choice, two
    // for a check box. Nothing outside it is read.
    const std::size_t entries = !source->choices.empty() ? source->choices.size() : source->type == "iBoolean" ? 2 : 0;
    // A source with no known number of values, such as a plain integer, is judged by zero or not
    // zero, and its map is not read.
    if (entries == 0)
        return value != 0;
    // With a check box as source and the map {1, 0}, the value 0 enables the control and 1
    // disables it. A value of 2 lies outside the two entries and disables it as well.
    return value >= 0 && static_cast<std::size_t>(value) < entries && control.enableMap[value] != 0;
}

// An unknown label gives false, the same answer as a disabled control.
bool FormPanelModel::enabled(std::string_view label) const {
    const FormControl *found = control(label);
    return found && enabled(*found);
}

// The one path for edits from the host's side: checks that the panel and control accept an edit,
// lets `store` change the control, then tells the module. Any result of `store` other than Applied
// ends the call before the notification, so the module hears of changes that were made and not of
// refused ones.
PanelAction FormPanelModel::act(std::string_view label, int event,
                                const std::function<PanelAction(FormControl &)> &store) {
    if (destroyed_ || closing_)
        return PanelAction::Closed;
    // The choices must be fresh before `store` runs, because it looks up names and checks indexes
    // in them, and before enabled(), which takes the length of a map from them.
    pullChoices();
    FormControl *found = find(label);
    if (!found)
        return PanelAction::NoSuchControl;
    if (!enabled(*found)) {
        owner_.note(found->disabledMessage, found->label);
        return PanelAction::Disabled;
    }
    if (found->readOnly()) {
        owner_.note("Read-only control refused an edit", found->label);
        return PanelAction::ReadOnly;
    }
    PanelAction stored = store(*found);
    if (stored != PanelAction::Applied)
        return stored;
    // A notification that makes the host act again must not call itself.
    if (notify_ && !notifying_) {
        const unsigned int id = found->id;
        // A control without a value, such as a button, is reported with value id 0.
        const unsigned int valueId = found->kind == ValueKind::None ? 0 : id;
        // If the callback makes the host edit this panel again, the inner act() still stores its
        // value but sends no second notification.
        notifying_ = true;
        ++owner_.busy_;
        notify_(reinterpret_cast<KhPanel *>(this), id, valueId, event);
        --owner_.busy_;
        notifying_ = false;
        // The callback may have destroyed this panel, and then this call can delete it. It has to
        // come after the last use of any member, and what follows returns a constant.
        owner_.collect();
    }
    return PanelAction::Applied;
}

namespace {

// Turns typed text into the control's value. Each branch writes the slot only once the whole text
// has been accepted, so a BadValue leaves the old value in place. Strings are kept exactly as
// given, blanks included.
PanelAction storeText(FormControl &control, std::string_view text) {
    switch (control.kind) {
    case ValueKind::None: return PanelAction::NoValue;
    case ValueKind::String: control.text = std::string(text); return PanelAction::Applied;
    case ValueKind::Int: {
        int value = 0;
        std::string_view word = trim(text);
        // The words are matched in lower case only. Any other text must be a number and is reduced
        // to 0 or 1, so "5" switches the box on.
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
        // A choice name is tried before a number. With the choices "Low" and "High", both "High"
        // and "1" store 1.
        auto choice = std::find(control.choices.begin(), control.choices.end(), word);
        if (choice != control.choices.end())
            value = static_cast<int>(choice - control.choices.begin());
        else if (!parseTyped(word, value))
            return PanelAction::BadValue;
        // An index past the list is refused rather than clamped. While the list is empty there is
        // nothing to check against, and any number is taken.
        if (isChoiceType(control.type) && !control.choices.empty() &&
            (value < 0 || static_cast<size_t>(value) >= control.choices.size()))
            return PanelAction::BadValue;
        // std::clamp needs a lower bound no greater than the upper one. Taking the larger of the
        // two as upper bound ensures it: a minimum of 5 with a maximum of 0 gives 5 for any value.
        if (control.type == "iSliderText" && control.hasIntRange)
            value = std::clamp(value, control.intMin, std::max(control.intMin, control.intMax));
        control.intValue = value;
        return PanelAction::Applied;
    }
    case ValueKind::Float: {
        double value = 0.0;
        if (!parseTyped(text, value))
            return PanelAction::BadValue;
        // Only the slider type is held to its range; the other float types store the number as
        // typed, even when they were given limits.
        if (control.type == "fSlider" && control.hasFloatRange)
            value = std::clamp(value, control.floatMin, std::max(control.floatMin, control.floatMax));
        control.floatValue = value;
        return PanelAction::Applied;
    }
    case ValueKind::Vector: {
        // The components are parsed into a local array, so a bad second or third one does not
        // leave the control half changed.
        std::array<double, 3> value{};
        std::string spaced(text);
        // Commas become blanks, so "1,2,3", "1, 2, 3" and "1 2 3" are all split at blanks in the
        // same way.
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
        // Anything left after the third component is refused: "1 2 3 4" is a BadValue, not a
        // vector with a spare number.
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

// Goes through the text form, so that an integer gets the same choice check, clamping and check
// box handling as a typed one. A float control takes it too; string and vector controls refuse it.
PanelAction FormPanelModel::set(std::string_view label, int value) {
    return act(label, KH_PANEL_EVENT_VALUE, [value](FormControl &control) {
        if (control.kind == ValueKind::Float)
            return storeText(control, std::to_string(value));
        if (control.kind != ValueKind::Int)
            return control.kind == ValueKind::None ? PanelAction::NoValue : PanelAction::BadValue;
        return storeText(control, std::to_string(value));
    });
}

// Only float controls take a double; an integer control refuses it rather than rounding. The value
// skips the text form to keep its full precision, so the fSlider clamp is repeated here.
PanelAction FormPanelModel::set(std::string_view label, double value) {
    return act(label, KH_PANEL_EVENT_VALUE, [value](FormControl &control) {
        if (control.kind != ValueKind::Float)
            return control.kind == ValueKind::None ? PanelAction::NoValue : PanelAction::BadValue;
        control.floatValue = control.type == "fSlider" && control.hasFloatRange
                                 ? std::clamp(value, control.floatMin, std::max(control.floatMin, control.floatMax))
                                 : value;
        return PanelAction::Applied;
    });
}

PanelAction FormPanelModel::set(std::string_view label, const std::array<double, 3> &value) {
    // Capturing by reference is enough because act() calls the function before it returns and does
    // not keep it.
    return act(label, KH_PANEL_EVENT_VALUE, [&value](FormControl &control) {
        if (control.kind != ValueKind::Vector)
            return control.kind == ValueKind::None ? PanelAction::NoValue : PanelAction::BadValue;
        control.vector = value;
        return PanelAction::Applied;
    });
}

// Stores just as set() does and differs only in the event the module receives, so each tracked
// step is a real change of the value.
PanelAction FormPanelModel::track(std::string_view label, std::string_view text) {
    return act(label, KH_PANEL_EVENT_TRACK, [text](FormControl &control) { return storeText(control, text); });
}

// Stores nothing: the function only checks the type, and its Applied lets act() go on to the
// notification. Disabled buttons are turned away before that, as with any other edit.
PanelAction FormPanelModel::press(std::string_view label) {
    return act(label, KH_PANEL_EVENT_HIT, [](FormControl &control) {
        return control.type == "vButton" ? PanelAction::Applied : PanelAction::NotAButton;
    });
}

// Reads the string slot whatever the control's kind, without conversion; displayed() is the one
// that turns a number into text. An unknown label gives an empty string, which looks the same as
// an empty value.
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

// Writes a line per control, such as "  Size [integer] = 5 (disabled)", then a line per tab page
// and group, such as "  tab Main: Size, Colour". It calls the module's popup functions, so the
// text shows the choices of this moment.
std::string FormPanelModel::print() const {
    pullChoices();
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

// The model may be deleted within this call, so a pointer to it must not be used afterwards.
void FormPanelModel::close() { owner_.close(this); }

// ---- the hints -----------------------------------------------------------

namespace {

// Each hint word is a pointer-sized slot that holds an id, a number or a real pointer, depending
// on the tag. These helpers read it back.
std::uintptr_t wordValue(const void *word) { return reinterpret_cast<std::uintptr_t>(word); }
unsigned int idOf(const void *word) { return static_cast<unsigned int>(wordValue(word)); }
// Goes through the signed type of pointer size, so that a negative number put into a word, such as
// -5, comes back as -5.
int numberOf(const void *word) { return static_cast<int>(static_cast<std::intptr_t>(wordValue(word))); }
std::string textOf(const void *word) { return word ? static_cast<const char *>(word) : ""; }

// No array the module hands over is read past these many words.
constexpr std::size_t kMostHintWords = 1u << 16;
// The limit for the lists that end with a null entry or a zero id: string lists, control lists and
// value descriptions.
constexpr std::size_t kMostEntries = 4096;

}  // namespace

// Walks the flat array of words: a tag, its arguments, then perhaps a list of ids. The tag itself
// tells the length, so hints this host ignores are still stepped over correctly. Everything is
// applied in order, which is why a group's members have to be known before the group.
void FormPanelModel::applyHints(KhPanelHint *hints) {
    if (!hints)
        return;
    std::size_t at = 0;
    while (at < kMostHintWords) {
        const std::uintptr_t tag = wordValue(hints[at++]);
        if (tag == KH_XP_END)
            break;
        if (tag == KH_XP_NEST || tag == KH_XP_CALL) {
            owner_.note("Nested hints are not read by this host", title_);
            break;
        }
        // The low seven bits give the number of arguments, and bit 0x80 says that ids ending with
        // 0 follow. A tag whose low byte is 0x83 takes three words and then ids up to the zero.
        const std::size_t fixed = tag & 0x7Fu;
        std::vector<void *> args;
        for (std::size_t k = 0; k < fixed && at < kMostHintWords; ++k)
            args.push_back(hints[at++]);
        std::vector<unsigned int> ids;
        if (tag & 0x80u) {
            while (at < kMostHintWords) {
                const unsigned int id = idOf(hints[at++]);
                if (id == 0)
                    break;
                ids.push_back(id);
            }
        }
        // A hint cut off by the word limit is dropped, because applyHint() indexes its arguments
        // without checking how many there are.
        if (args.size() == fixed)
            applyHint(static_cast<unsigned int>(tag), args, ids);
    }
    // Done once after the whole array, as a later hint can still rename or regroup what an earlier
    // one set. It also runs after a stop at a nested hint, so what was read until then takes
    // effect.
    layOut();
}

void FormPanelModel::applyHint(unsigned int tag, const std::vector<void *> &args,
                               const std::vector<unsigned int> &ids) {
    // Finds the control a hint names and notes an unknown id, so the cases below simply skip a
    // null result.
    const auto controlOf = [&](const void *word) -> FormControl * {
        FormControl *found = find(idOf(word));
        if (!found)
            owner_.note("Unknown control id " + std::to_string(idOf(word)), title_);
        return found;
    };
    switch (tag) {
    case KH_XP_LABEL: {
        // Id 0 means the panel itself. An id that is no control is taken as a group, and its entry
        // is made here, so a group may be labelled before its members are given.
        const unsigned int id = idOf(args[0]);
        if (id == 0)
            title_ = textOf(args[1]);
        else if (FormControl *control = find(id))
            control->label = textOf(args[1]);
        else
            groupsById_[id].label = textOf(args[1]);
        break;
    }
    case KH_XP_CHANGE_NOTIFY: notify_ = reinterpret_cast<KhXPanelChangeNotifyFunc *>(args[0]); break;
    case KH_XP_DESTROY_NOTIFY: destroyNotify_ = reinterpret_cast<KhXPanelDestroyNotifyFunc *>(args[0]); break;
    case KH_XP_RANGE:
    case KH_XP_MIN:
    case KH_XP_MAX:
    case KH_XP_STEP: {
        FormControl *control = controlOf(args[0]);
        if (!control)
            break;
        // The limits arrive as integer words for both kinds; this picks whether they go to the
        // float or the integer fields.
        const bool number = control->kind == ValueKind::Float;
        const auto put = [&](unsigned int which, int value) {
            if (which == KH_XP_MIN)
                (number ? control->floatMin = value : control->intMin = value);
            else if (which == KH_XP_MAX)
                (number ? control->floatMax = value : control->intMax = value);
            else
                (number ? control->floatStep = value : control->intStep = value);
        };
        if (tag == KH_XP_RANGE) {
            put(KH_XP_MIN, numberOf(args[1]));
            put(KH_XP_MAX, numberOf(args[2]));
            put(KH_XP_STEP, numberOf(args[3]));
        } else {
            put(tag, numberOf(args[1]));
        }
        (number ? control->hasFloatRange : control->hasIntRange) = true;
        break;
    }
    case KH_XP_STRING_LIST:
        if (FormControl *control = controlOf(args[0])) {
            control->choices.clear();
            // Dropping the popup functions keeps pullChoices() from replacing the fixed list on
            // the next read. The strings are copied, so the module need not keep them.
            control->choiceCount = nullptr;
            control->choiceName = nullptr;
            const char *const *list = static_cast<const char *const *>(args[1]);
            for (std::size_t i = 0; list && list[i] && i < kMostEntries; ++i)
                control->choices.emplace_back(list[i]);
        }
        break;
    case KH_XP_POPUP_FUNCS:
        if (FormControl *control = controlOf(args[0])) {
            // Only the functions are kept here; the names are fetched by pullChoices(), which
            // passes the control's user data to them.
            control->choiceCount = reinterpret_cast<KhXPanelPopCountFunc *>(args[1]);
            control->choiceName = reinterpret_cast<KhXPanelPopNameFunc *>(args[2]);
        }
        break;
    case KH_XP_REQUESTER_CONFIG:
        if (FormControl *control = controlOf(args[0])) {
            control->hasRequester = true;
            control->requesterKind = numberOf(args[1]);
            control->requesterTitle = textOf(args[2]);
            control->requesterFilter = textOf(args[3]);
        }
        break;
    case KH_XP_VECTOR_LABELS:
        if (FormControl *control = controlOf(args[0])) {
            control->componentLabels.clear();
            const char *const *labels = static_cast<const char *const *>(args[1]);
            // Exactly three pointers are read, one per component, with no end mark; a null one
            // becomes an empty label.
            for (int k = 0; labels && k < 3; ++k)
                control->componentLabels.emplace_back(labels[k] ? labels[k] : "");
        }
        break;
    case KH_XP_ENABLE:
        for (unsigned int id : ids) {
            FormControl *control = find(id);
            if (!control) {
                owner_.note("Unknown control id " + std::to_string(id), title_);
                continue;
            }
            // The rule is stored with each dependent control and points to the source by id, so
            // enabled() looks the source up each time.
            control->hasEnableRule = true;
            control->enableSource = idOf(args[0]);
            control->disabledMessage = textOf(args[1]);
            // The map is not copied: the module's array has to stay in place for as long as the
            // panel may be asked whether the control is enabled.
            control->enableMap = static_cast<const int *>(args[3]);
        }
        break;
    case KH_XP_GROUP: setGroup(idOf(args[0]), ids, false); break;
    case KH_XP_TABS: setGroup(idOf(args[0]), ids, true); break;
    default: break;  // layout hints this host does not draw
    }
}

// Records a plain group or a tab set. Groups and controls share one range of ids, so a group may
// not take a control's id. Giving the same group again replaces its members but keeps its place in
// the order.
void FormPanelModel::setGroup(unsigned int id, std::vector<unsigned int> members, bool tabSet) {
    if (id == 0 || find(id)) {
        owner_.note("A group cannot take the id " + std::to_string(id), title_);
        return;
    }
    std::erase_if(members, [&](unsigned int member) {
        // A member must be a control or an already known group, and a group may not contain
        // itself. Unknown ones are noted and removed, and the rest of the group stands.
        const bool known = member != id && (find(member) || groupsById_.count(member) != 0);
        if (!known)
            owner_.note("Unknown control id " + std::to_string(member), title_);
        return !known;
    });
    Group &group = groupsById_[id];
    group.members = std::move(members);
    group.tabSet = tabSet;
    if (std::find(groupOrder_.begin(), groupOrder_.end(), id) == groupOrder_.end())
        groupOrder_.push_back(id);
}

// Appends the ids of all controls under `id`, going down through nested groups in member order.
// Only control ids are added, so callers may use find() on the results without a null check.
void FormPanelModel::flatten(unsigned int id, std::vector<unsigned int> &out, int depth) const {
    // Groups given again can end up containing each other; the depth limit ends such a loop.
    if (depth > 16)
        return;
    for (const FormControl &control : controls_)
        if (control.id == id) {
            out.push_back(id);
            return;
        }
    auto group = groupsById_.find(id);
    if (group != groupsById_.end())
        for (unsigned int member : group->second.members)
            flatten(member, out, depth + 1);
}

// The tabs and groups as the panel shows them: every page of a tab set (the
// sets inside a page after it), then the plain groups.
void FormPanelModel::layOut() {
    // Everything is built anew from groupsById_ and groupOrder_, so labels and groups replaced by
    // a later round of hints leave nothing behind.
    tabs_.clear();
    groups_.clear();
    for (FormControl &control : controls_)
        control.tab.clear(), control.group.clear();
    // Collects which ids are members of a tab set and which of a plain group, to tell top-level
    // sets from nested ones and pages from ordinary groups.
    std::vector<unsigned int> pages, inner;
    for (const auto &[id, group] : groupsById_)
        for (unsigned int member : group.members) {
            if (group.tabSet)
                pages.push_back(member);
            else
                inner.push_back(member);
        }
    const auto contains = [](const std::vector<unsigned int> &ids, unsigned int id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    const std::function<void(unsigned int, int)> showSet = [&](unsigned int setId, int depth) {
        if (depth > 16)
            return;
        for (unsigned int pageId : groupsById_[setId].members) {
            auto page = groupsById_.find(pageId);
            if (page == groupsById_.end())
                continue;  // a page is a group; a control alone is no page
            std::vector<unsigned int> members;
            flatten(pageId, members, 0);
            for (unsigned int member : members)
                find(member)->tab = page->second.label;
            tabs_.emplace_back(page->second.label, members);
            // Nested sets come after the page itself, so their page labels overwrite the outer
            // one. A control on page "Advanced" inside page "Main" is listed under both, but its
            // own tab is "Advanced".
            for (unsigned int member : page->second.members)
                if (auto set = groupsById_.find(member); set != groupsById_.end() && set->second.tabSet)
                    showSet(member, depth + 1);
        }
    };
    for (unsigned int id : groupOrder_) {
        const Group &group = groupsById_[id];
        // A set that lies inside another group is not started here; for one directly on a page,
        // the recursion above lists it in its place.
        if (group.tabSet && !contains(inner, id) && !contains(pages, id))
            showSet(id, 0);
    }
    // A control in several plain groups is listed under each, but its own group label is that of
    // the last one in groupOrder_.
    for (unsigned int id : groupOrder_) {
        const Group &group = groupsById_[id];
        if (group.tabSet || contains(pages, id))
            continue;
        std::vector<unsigned int> members;
        flatten(id, members, 0);
        for (unsigned int member : members)
            find(member)->group = group.label;
        groups_.emplace_back(group.label, members);
    }
}

// ---- the host's side ----------------------------------------------------

FormPanels *FormPanels::current_ = nullptr;

// The C calls of the "LWXPanel 2" record, each a named function. They reach
// the process's FormPanels; a panel or value the host does not know is noted
// and answered with nothing.
struct FormPanelsCalls {
    // The C functions carry no host argument, so the static pointer is their only way to the
    // FormPanels object; it is null when there is none.
    static FormPanels *self() { return FormPanels::current_; }

    // The handle is compared with the addresses of the live panels before it is used, so a null or
    // outdated one gives null instead of being followed.
    static FormPanelModel *panelOf(KhPanel *handle) { return self() ? self()->lookup(handle) : nullptr; }

    // A value can be reached only after describe() has accepted it, and never for a control
    // without one. A missing panel gives null without a note.
    static FormControl *valueOf(FormPanelModel *panel, unsigned int id) {
        FormControl *control = panel ? panel->find(id) : nullptr;
        if (panel && (!control || !control->described || control->kind == ValueKind::None)) {
            panel->owner_.note("Unknown value id " + std::to_string(id), panel->title());
            return nullptr;
        }
        return control;
    }

    // Builds a model from the module's control list, which ends with id 0. The panel joins panels_
    // only when every control has been accepted, so a refusal on the way drops the unfinished
    // model and returns null. It is not open yet.
    static KhPanel *create(int kind, KhXPanelControl *controls) {
        FormPanels *host = self();
        if (!host)
            return nullptr;
        if (kind != KH_XPANEL_FORM) {
            host->note("Panel refused: this host makes form panels only", "");
            return nullptr;
        }
        if (!controls) {
            host->note("Panel refused: no control list", "");
            return nullptr;
        }
        std::unique_ptr<FormPanelModel> panel(new FormPanelModel(*host));
        for (std::size_t i = 0; controls[i].id != 0; ++i) {
            if (i == kMostEntries) {
                host->note("Panel refused: the control list has no end", "");
                return nullptr;
            }
            const KhXPanelControl &def = controls[i];
            std::string type = def.controlType ? def.controlType : "";
            std::optional<ValueKind> valueKind = valueKindOf(type);
            if (!valueKind) {
                host->note("Panel refused: unknown control type \"" + type + "\"", def.label ? def.label : "");
                return nullptr;
            }
            // The ids must be unique because hints, values and notifications name a control by its
            // id alone.
            if (panel->find(def.id)) {
                host->note("Panel refused: duplicate control id " + std::to_string(def.id), def.label ? def.label : "");
                return nullptr;
            }
            FormControl control;
            control.id = def.id;
            control.label = def.label ? def.label : "";
            control.type = type;
            control.kind = *valueKind;
            panel->controls_.push_back(std::move(control));
        }
        host->panels_.push_back(std::move(panel));
        // The handle is the model's own address. It stays the same when panels_ grows, since the
        // vector holds owning pointers and not the models.
        return reinterpret_cast<KhPanel *>(host->panels_.back().get());
    }

    // The module's own way to end a panel; the destroy notification is not called here. From
    // inside a callback the panel is only marked, and later calls with its handle find nothing.
    static void destroy(KhPanel *handle) {
        FormPanelModel *panel = panelOf(handle);
        if (!panel)
            return;
        FormPanels &host = panel->owner_;
        panel->destroyed_ = true;
        panel->open_ = false;
        std::erase(host.openOrder_, panel);
        host.collect();
    }

    // Marks the values the module may read and write. The module's get and set functions are not
    // used, as the values live in the controls themselves. An entry that does not fit is noted and
    // skipped without affecting the others.
    static void describe(KhPanel *handle, KhXPanelDataDesc *values, KhXPanelGetFunc *, KhXPanelSetFunc *) {
        FormPanelModel *panel = panelOf(handle);
        if (!panel || !values)
            return;
        for (std::size_t i = 0; values[i].id != 0 && i < kMostEntries; ++i) {
            const KhXPanelDataDesc &value = values[i];
            const std::string dataType = value.dataType ? value.dataType : "";
            FormControl *control = panel->find(value.id);
            if (!control) {
                panel->owner_.note("A value without a control: id " + std::to_string(value.id), panel->title());
                continue;
            }
            // The data type decides how the host reads the module's values, so
            // it must be the one the control shows.
            if (valueKindOf(dataType) != control->kind || control->kind == ValueKind::None) {
                panel->owner_.note("Data type \"" + dataType + "\" does not fit the control", control->label);
                continue;
            }
            control->described = true;
        }
    }

    // The second argument is ignored, because the hints themselves carry the ids they apply to.
    static void hint(KhPanel *handle, unsigned int, KhPanelHint *hints) {
        if (FormPanelModel *panel = panelOf(handle))
            panel->applyHints(hints);
    }

    // Id 0 means the data of the panel, which close() hands to the destroy notification; any other
    // id means the data of a control, which the popup functions receive.
    static void *getData(KhPanel *handle, unsigned int id) {
        FormPanelModel *panel = panelOf(handle);
        if (!panel)
            return nullptr;
        if (id == 0)
            return panel->userData_;
        FormControl *control = panel->find(id);
        return control ? control->userData : nullptr;
    }

    static void setData(KhPanel *handle, unsigned int id, void *data) {
        FormPanelModel *panel = panelOf(handle);
        if (!panel)
            return;
        if (id == 0)
            panel->userData_ = data;
        else if (FormControl *control = panel->find(id))
            control->userData = data;
        else
            panel->owner_.note("Unknown control id " + std::to_string(id), panel->title());
    }

    // Returns a pointer into the control, not a copy: characters, an int, a double or three
    // doubles by kind. It ends with the panel, and a string's pointer may also go stale when new
    // text is stored.
    static void *formGet(KhPanel *handle, unsigned int id) {
        FormControl *control = valueOf(panelOf(handle), id);
        if (!control)
            return nullptr;
        switch (control->kind) {
        case ValueKind::String: return control->text.data();
        case ValueKind::Int: return &control->intValue;
        case ValueKind::Float: return &control->floatValue;
        case ValueKind::Vector: return control->vector.data();
        case ValueKind::None: break;
        }
        return nullptr;
    }

    // Copies the module's value into the slot as it is: no clamping, no choice check and no change
    // notification, unlike an edit through act(). The pointer must lead to the type that belongs
    // to the control's kind.
    static void formSet(KhPanel *handle, unsigned int id, void *value) {
        FormControl *control = valueOf(panelOf(handle), id);
        if (!control)
            return;
        // A NULL value clears the slot.
        switch (control->kind) {
        case ValueKind::String: control->text = value ? static_cast<const char *>(value) : ""; break;
        case ValueKind::Int: control->intValue = value ? *static_cast<const int *>(value) : 0; break;
        case ValueKind::Float: control->floatValue = value ? *static_cast<const double *>(value) : 0.0; break;
        case ValueKind::Vector:
            if (value)
                std::memcpy(control->vector.data(), value, sizeof(double) * 3);
            else
                control->vector = {};
            break;
        case ValueKind::None: break;
        }
    }

    static void viewInstance(KhPanel *handle, void *) {
        if (FormPanelModel *panel = panelOf(handle))
            panel->owner_.note("A form panel has no view instance", panel->title());
    }

    static void viewRefresh(KhPanel *handle) { panelOf(handle); }

    static int post(KhPanel *handle) {
        if (FormPanelModel *panel = panelOf(handle))
            panel->owner_.note("Modal form panels are not shown by this host", panel->title());
        return 0;
    }

    // Returns at once instead of waiting for the artist; the edits come later through the model.
    // Opening an open panel again also gives 1 and leaves its place in the order unchanged.
    static int open(KhPanel *handle) {
        FormPanelModel *panel = panelOf(handle);
        if (!panel || panel->closing_)
            return 0;
        if (!panel->open_) {
            panel->open_ = true;
            panel->owner_.openOrder_.push_back(panel);
        }
        return 1;
    }
};

FormPanels::FormPanels(MessageLog &messages) : messages_(messages) {
    service_.version = 2;
    service_.drawFuncs = nullptr;
    service_.create = FormPanelsCalls::create;
    service_.destroy = FormPanelsCalls::destroy;
    service_.describe = FormPanelsCalls::describe;
    service_.hint = FormPanelsCalls::hint;
    service_.getData = FormPanelsCalls::getData;
    service_.setData = FormPanelsCalls::setData;
    service_.formGet = FormPanelsCalls::formGet;
    service_.formSet = FormPanelsCalls::formSet;
    service_.viewInstance = FormPanelsCalls::viewInstance;
    service_.viewRefresh = FormPanelsCalls::viewRefresh;
    service_.post = FormPanelsCalls::post;
    service_.open = FormPanelsCalls::open;
    // The most recently constructed object receives the module's calls.
    current_ = this;
}

FormPanels::~FormPanels() {
    // Cleared only if it still points here, so that ending an older object does not cut off a
    // newer one.
    if (current_ == this)
        current_ = nullptr;
}

// Compares addresses only. A panel marked destroyed counts as gone even while its storage is still
// waiting for collect().
FormPanelModel *FormPanels::lookup(KhPanel *handle) const {
    for (const auto &panel : panels_)
        if (reinterpret_cast<KhPanel *>(panel.get()) == handle)
            return panel->destroyed_ ? nullptr : panel.get();
    return nullptr;
}

void FormPanels::note(const std::string &first, const std::string &second) {
    messages_.add(MessageKind::Panel, first.c_str(), second.c_str());
}

// Deletes the marked panels unless a module callback is running somewhere up the stack. Code that
// raises busy_ has to lower it before calling this, or nothing is deleted.
void FormPanels::collect() {
    if (busy_ > 0)
        return;
    std::erase_if(panels_, [](const std::unique_ptr<FormPanelModel> &panel) { return panel->destroyed_; });
}

// Lists the panels in order of creation, including those that were never opened.
std::vector<FormPanelModel *> FormPanels::panels() const {
    std::vector<FormPanelModel *> result;
    for (const auto &panel : panels_)
        if (!panel->destroyed_)
            result.push_back(panel.get());
    return result;
}

// Returns a copy, so the caller can close panels while walking through it.
std::vector<FormPanelModel *> FormPanels::openPanels() const { return openOrder_; }

// Searches from the most recently opened panel back. An empty title matches whatever comes first,
// which is the newest open panel.
FormPanelModel *FormPanels::openPanel(std::string_view title) const {
    for (auto it = openOrder_.rbegin(); it != openOrder_.rend(); ++it)
        if (title.empty() || (*it)->title() == title)
            return *it;
    return nullptr;
}

// The host's way to end a panel. The flags make a second close of the same panel do nothing, even
// from within the notification.
void FormPanels::close(FormPanelModel *panel) {
    if (!panel || panel->destroyed_ || panel->closing_)
        return;
    panel->closing_ = true;
    panel->open_ = false;
    std::erase(openOrder_, panel);
    // Destroyed first: the notification comes after, and the panel is gone for
    // every call the module makes from it.
    panel->destroyed_ = true;
    if (panel->destroyNotify_) {
        // Keeps the model in memory during the callback, which may itself destroy other panels and
        // so reach collect().
        ++busy_;
        panel->destroyNotify_(panel->userData_);
        --busy_;
    }
    collect();
}

void FormPanels::closeAll() {
    // Starts at the front each time instead of iterating, because close() removes the entry and
    // the notification may open or destroy other panels.
    while (!openOrder_.empty())
        close(openOrder_.front());
    // Panels that were created but are not open are dropped without a destroy notification.
    for (const auto &panel : panels_)
        panel->destroyed_ = true;
    collect();
}

std::string FormPanels::printOpen() const {
    std::string out;
    // Printing calls module code that may destroy panels, but nothing is deleted while it runs, so
    // the pointers in the copied list stay valid throughout.
    for (FormPanelModel *panel : openPanels())
        out += panel->print();
    return out;
}

}  // namespace kestrano::headless
