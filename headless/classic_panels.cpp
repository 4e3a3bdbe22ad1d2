/*
 * Keeps an in-memory model of the classic panels a module builds through the service table, and
 * plays an artist's clicks on them by calling back into the module. The table's functions carry no
 * host argument, so they reach the host through one global pointer and find a panel or control by
 * comparing its address with those kept. A module creates a panel, sets its size and user data,
 * adds controls and opens it; tests then act on controls by label. An action stores the new value
 * first and fires the control's event second, so the module can read the value back inside its
 * callback.
 */
#include "headless/classic_panels.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "headless/form_panels.h"
#include "headless/json_schemas.h"
#include "headless/json_text.h"
#include "headless/panel_metrics.h"
#include "headless/text_scan.h"

namespace kestrano::headless {

namespace {

using namespace panel_metrics;

// Counts bytes, each one character cell wide, so a multi-byte character in a label counts as
// several cells.
int textWidth(std::string_view text) { return static_cast<int>(text.size()) * kCharWidth; }

// Sets only the kind and label, a null label becoming an empty one. The builder that calls this
// fills in the size and callbacks, and place gives the position and the record's functions.
ClassicControl made(const char *kind, const char *label) {
    ClassicControl control;
    control.kind = kind;
    control.label = label ? label : "";
    return control;
}

// The one set of classic panels the service's functions reach.
ClassicPanels *currentPanels = nullptr;

// The names of a choice control, up to the list's NULL; a list that long is
// not the module's.
constexpr std::size_t kMaxChoices = 1024;
// Each name is copied into a string of its own, so the choices no longer depend on the module's
// array once the control is built. A null list gives no choices.
std::vector<std::string> names(const char *const *names) {
    std::vector<std::string> out;
    for (std::size_t i = 0; names && names[i] && i < kMaxChoices; ++i)
        out.emplace_back(names[i]);
    return out;
}

// The panel interface's version this host answers, and the most columns a list has.
constexpr int kApiVersion = 20;
constexpr int kMaxColumns = 8;

// The rows of a list lie below its label and its column titles.
int listRowsTop(const ClassicControl &list) { return list.y + 2 * kLineHeight; }

bool parseIndex(std::string_view text, int &value) { return parseWhole(text, value); }

}  // namespace

const char *clickResultName(ClickResult result) {
    switch (result) {
    case ClickResult::Applied: return "applied";
    case ClickResult::NoSuchControl: return "no such control";
    case ClickResult::NoSuchChoice: return "no such choice";
    case ClickResult::NotThatKind: return "not a control of that kind";
    case ClickResult::Closed: return "the panel is not open";
    case ClickResult::Erased: return "the control is not shown";
    }
    // Reached only by a value outside the enumerators above. Leaving out a default case lets a
    // compiler warn when a new enumerator lacks its text.
    return "?";
}

// Returns the first drawn match, or else the first erased one, so a caller can answer Erased
// rather than NoSuchControl. With an erased "Add" followed by a drawn "Add", the second is
// returned. An empty kind matches every kind.
ClassicControl *ClassicPanelModel::control(std::string_view label, std::string_view kind) const {
    // Tabs share labels ("Add" on each): the one in view is the one meant.
    ClassicControl *erased = nullptr;
    for (const auto &control : controls_)
        if (control->label == label && (kind.empty() || control->kind == kind)) {
            if (control->drawn)
                return control.get();
            if (!erased)
                erased = control.get();
        }
    return erased;
}

// Reads the first tab control only. The range test is needed because controlSet stores whatever
// number the module gives; an index outside the choices yields an empty name, as does a panel
// without tabs.
std::string ClassicPanelModel::tab() const {
    for (const auto &control : controls_)
        if (control->kind == "TabChoiceControl")
            return control->value >= 0 && control->value < static_cast<int>(control->choices.size())
                       ? control->choices[static_cast<std::size_t>(control->value)]
                       : std::string();
    return {};
}

// The callback may call back into the service and even destroy this panel, so the callers return
// straight afterwards without touching the control again. Keep it that way when adding steps to
// them.
void ClassicPanelModel::fire(ClassicControl &control) {
    if (control.event)
        control.event(&control.record, control.userData);
}

// The count callback gets the panel's user data, not the control's own, which is passed to events
// only. A list without the callback, or one cleared by closeAll, has no rows.
int ClassicPanelModel::rowCount(const ClassicControl &list) const { return list.count ? list.count(userData_) : 0; }

// Only the first tab control is considered: if it lacks the name, the answer is NoSuchChoice and
// no later one is tried. Unlike choose, this takes no index and does not ask whether the control
// is drawn.
ClickResult ClassicPanelModel::chooseTab(std::string_view name) {
    if (!open_)
        return ClickResult::Closed;
    for (const auto &control : controls_) {
        if (control->kind != "TabChoiceControl")
            continue;
        auto found = std::find(control->choices.begin(), control->choices.end(), name);
        if (found == control->choices.end())
            return ClickResult::NoSuchChoice;
        // Stored before the event fires, since a module reading KH_CTL_VALUE in its callback must
        // see the new tab. Choosing the tab already selected fires the event as well.
        control->value = static_cast<int>(found - control->choices.begin());
        fire(*control);
        return ClickResult::Applied;
    }
    return ClickResult::NoSuchControl;
}

ClickResult ClassicPanelModel::choose(std::string_view label, std::string_view choice) {
    if (!open_)
        return ClickResult::Closed;
    ClassicControl *found = control(label);
    if (!found)
        return ClickResult::NoSuchControl;
    if (found->kind != "PopupControl" && found->kind != "TabChoiceControl")
        return ClickResult::NotThatKind;
    if (!found->drawn)
        return ClickResult::Erased;
    // A name wins over a number. With the choices "10", "20" and "30", "20" picks index 1 by name,
    // "2" picks index 2 by number, and "3" is refused as past the end. Of two equal names the
    // first is taken.
    int index = -1;
    auto named = std::find(found->choices.begin(), found->choices.end(), choice);
    if (named != found->choices.end())
        index = static_cast<int>(named - found->choices.begin());
    else if (!parseIndex(choice, index) || index < 0 || index >= static_cast<int>(found->choices.size()))
        return ClickResult::NoSuchChoice;
    found->value = index;
    fire(*found);
    return ClickResult::Applied;
}

ClickResult ClassicPanelModel::press(std::string_view label) {
    if (!open_)
        return ClickResult::Closed;
    ClassicControl *found = control(label, "ButtonControl");
    // The second lookup, without a kind, only tells a label that belongs to some other kind of
    // control from one that is not there at all.
    if (!found)
        return control(label) ? ClickResult::NotThatKind : ClickResult::NoSuchControl;
    if (!found->drawn)
        return ClickResult::Erased;
    fire(*found);
    return ClickResult::Applied;
}

ClickResult ClassicPanelModel::clickList(std::string_view label, int row, int column) {
    if (!open_)
        return ClickResult::Closed;
    ClassicControl *found = control(label, "MultiListBoxControl");
    if (!found)
        return control(label) ? ClickResult::NotThatKind : ClickResult::NoSuchControl;
    if (!found->drawn)
        return ClickResult::Erased;
    // Asks the module for the count at the moment of the click, so the row is checked against its
    // present data and not against what an earlier look showed.
    int rows = rowCount(*found);
    // A row outside the list means a click on the empty part: the selection becomes -1 and the
    // event still fires, so the module can react to the deselection.
    found->selectedRow = row >= 0 && row < rows ? row : -1;
    // An unknown column falls back to the first. For a list without columns this also keeps the
    // loop below from indexing an empty vector.
    if (column < 0 || column >= static_cast<int>(found->columnWidths.size()))
        column = 0;
    // The mouse falls just inside the cell clicked (below the rows for none).
    int left = 0;
    // Adds up the columns to the left of the one clicked. With widths 40, 60 and 80, column 2
    // starts at 100, and the mouse lands at the list's x plus 101.
    for (int i = 0; i < column; ++i)
        left += std::max(0, found->columnWidths[static_cast<std::size_t>(i)]);
    found->mouseX = found->x + left + 1;
    // With nothing selected the row count stands in for the row, which puts the mouse one pixel
    // into the space after the last row. In a list of 3 rows that is 3 row heights plus 1 below
    // the top of the rows.
    found->mouseY = listRowsTop(*found) + (found->selectedRow >= 0 ? found->selectedRow : rows) * kListRowHeight + 1;
    fire(*found);
    return ClickResult::Applied;
}

// Calls the module for every cell each time, so nothing here goes stale. A null cell becomes an
// empty string, which keeps each row as long as the list has columns.
std::vector<std::vector<std::string>> ClassicPanelModel::rows(const ClassicControl &list) const {
    std::vector<std::vector<std::string>> out;
    int count = rowCount(list);
    for (int row = 0; row < count; ++row) {
        std::vector<std::string> cells;
        for (std::size_t column = 0; column < list.columnWidths.size(); ++column) {
            const char *cell = list.cell ? list.cell(userData_, row, static_cast<int>(column)) : nullptr;
            cells.emplace_back(cell ? cell : "");
        }
        out.push_back(std::move(cells));
    }
    return out;
}

std::vector<std::string> ClassicPanelModel::columnTitles(const ClassicControl &list) const {
    std::vector<std::string> out;
    for (std::size_t column = 0; column < list.columnWidths.size(); ++column) {
        // Row -1 asks the module's cell callback for a column's title instead of its data.
        const char *title = list.cell ? list.cell(userData_, -1, static_cast<int>(column)) : nullptr;
        out.emplace_back(title ? title : "");
    }
    return out;
}

// The form is looked up on every call and not remembered in the control. The result is null for a
// control that embeds no form, and callers must check for that.
FormPanelModel *ClassicPanelModel::form(const ClassicControl &control) const {
    return control.form ? owner_.forms_.model(static_cast<KhPanel *>(control.form)) : nullptr;
}

// Makes two passes over the controls, drawn ones first, so a form on a hidden tab is returned only
// when no drawn form has the label.
FormPanelModel *ClassicPanelModel::formWith(std::string_view label) const {
    // The drawn forms first: the artist reaches the one in view.
    for (bool drawn : {true, false})
        for (const auto &control : controls_)
            if (control->drawn == drawn)
                if (FormPanelModel *embedded = form(*control); embedded && embedded->control(label))
                    return embedded;
    return nullptr;
}

// Has no fallback to erased controls, unlike formWith: a label found only on a hidden form gives
// null.
FormPanelModel *ClassicPanelModel::formInViewWith(std::string_view label) const {
    for (const auto &control : controls_)
        if (control->drawn)
            if (FormPanelModel *embedded = form(*control); embedded && embedded->control(label))
                return embedded;
    return nullptr;
}

// Listing the rows calls the module's count and cell callbacks, so they must still be callable.
// After closeAll they are null, and a list is written with an empty "rows" array.
std::string ClassicPanelModel::json() const {
    std::string out = std::string("{\"schema\": \"") + kPanelSchema + "\", \"title\": ";
    appendJsonString(out, title_);
    out += ", \"width\": " + std::to_string(width_) + ", \"height\": " + std::to_string(height_) + ", \"tab\": ";
    appendJsonString(out, tab());
    out += ", \"controls\": [";
    bool first = true;
    for (const auto &control : controls_) {
        out += first ? "" : ", ";
        first = false;
        out += "{\"kind\": ";
        appendJsonString(out, control->kind);
        out += ", \"label\": ";
        appendJsonString(out, control->label);
        out += ", \"x\": " + std::to_string(control->x) + ", \"y\": " + std::to_string(control->y);
        out += ", \"width\": " + std::to_string(control->width) + ", \"height\": " + std::to_string(control->height);
        // The type of "value" depends on the control: the chosen name as a string for tabs and
        // popups, the selected row as a number for lists, an object of label and displayed text
        // for an embedded form, and null for the rest, such as buttons.
        out += ", \"value\": ";
        if (control->kind == "TabChoiceControl" || control->kind == "PopupControl") {
            bool known = control->value >= 0 && control->value < static_cast<int>(control->choices.size());
            appendJsonString(out, known ? control->choices[static_cast<std::size_t>(control->value)] : "");
        } else if (control->kind == "MultiListBoxControl") {
            out += std::to_string(control->selectedRow);
        } else if (FormPanelModel *embedded = form(*control)) {
            out += "{";
            bool firstValue = true;
            for (const FormControl &value : embedded->controls()) {
                out += firstValue ? "" : ", ";
                firstValue = false;
                appendJsonString(out, value.label);
                out += ": ";
                appendJsonString(out, value.displayed());
            }
            out += "}";
        } else {
            out += "null";
        }
        out += std::string(", \"drawn\": ") + (control->drawn ? "true" : "false");
        if (control->kind == "MultiListBoxControl") {
            out += ", \"rows\": [";
            bool firstRow = true;
            for (const std::vector<std::string> &row : rows(*control)) {
                out += firstRow ? "[" : ", [";
                firstRow = false;
                for (std::size_t i = 0; i < row.size(); ++i) {
                    out += i ? ", " : "";
                    appendJsonString(out, row[i]);
                }
                out += "]";
            }
            out += "]";
        }
        out += "}";
    }
    out += "]}";
    return out;
}

// The handle is only compared, never followed, so a null or unknown one ends in a null result
// instead of a read through it.
ClassicPanelModel *ClassicPanels::lookup(KhClassicPanel *panel) const {
    for (const auto &kept : panels_)
        if (reinterpret_cast<KhClassicPanel *>(kept.get()) == panel)
            return kept.get();
    return nullptr;
}

// A control's handle is the address of the record inside its ClassicControl. Each control is held
// by its own pointer, so the address stays the same while the vector grows.
ClassicControl *ClassicPanels::lookup(KhClassicControl *control) const {
    for (const auto &panel : panels_)
        for (const auto &kept : panel->controls_)
            if (&kept->record == control)
                return kept.get();
    return nullptr;
}

// A control has no link back to its panel, so the panel is found by searching every panel's
// controls.
ClassicPanelModel *ClassicPanels::panelOf(const ClassicControl &control) const {
    for (const auto &panel : panels_)
        for (const auto &kept : panel->controls_)
            if (kept.get() == &control)
                return panel.get();
    return nullptr;
}

// Walks from the most recently opened panel back, so the result is the one on top; closing it
// uncovers the one opened before it.
ClassicPanelModel *ClassicPanels::openPanel() const {
    for (auto it = openOrder_.rbegin(); it != openOrder_.rend(); ++it)
        if ((*it)->open_)
            return *it;
    return nullptr;
}

// Compares with the set of forms taken when the panel opened. If form A was open before the panel
// and form B opened after it, B is in front and A is not.
bool ClassicPanels::inFront(const ClassicPanelModel &panel, FormPanelModel *form) const {
    return form && form->isOpen() && !panel.formsOpenBefore_.count(form);
}

// Cuts every tie to the module's code and data but keeps the panels and controls, so their handles
// are still found. From then on fire does nothing, and lists report no rows.
void ClassicPanels::closeAll() {
    for (const auto &panel : panels_) {
        panel->open_ = false;
        panel->userData_ = nullptr;
        for (const auto &control : panel->controls_) {
            control->event = nullptr;
            control->userData = nullptr;
            control->count = nullptr;
            control->cell = nullptr;
        }
    }
    openOrder_.clear();
}

// The "LWPanelServices 2" functions and those of every control record. Each
// finds its panel or control among the current host's and does nothing for
// one it does not know.
struct ClassicPanelsCalls {
    // A non-null result also proves that currentPanels is set, which the functions below rely on
    // when they use it without a check.
    static ClassicPanelModel *findPanel(KhClassicPanel *handle) {
        return currentPanels ? currentPanels->lookup(handle) : nullptr;
    }
    static ClassicControl *findControl(KhClassicControl *handle) {
        return currentPanels ? currentPanels->lookup(handle) : nullptr;
    }

    static KhClassicPanel *create(const char *title, void *) {
        if (!currentPanels)
            return nullptr;
        ClassicPanels &self = *currentPanels;
        // The host owns the model, and the handle given out is its address. It stays valid when
        // more panels are created, because the vector moves only the owning pointers, and it lasts
        // until destroy or the host's end.
        self.panels_.push_back(std::unique_ptr<ClassicPanelModel>(new ClassicPanelModel(self, title ? title : "")));
        return reinterpret_cast<KhClassicPanel *>(self.panels_.back().get());
    }

    static void destroy(KhClassicPanel *handle) {
        ClassicPanelModel *model = findPanel(handle);
        if (!model)
            return;
        ClassicPanels &self = *currentPanels;
        // openOrder_ holds plain pointers, so the panel must leave it too, or openPanel would
        // later read a freed model.
        std::erase(self.openOrder_, model);
        std::erase_if(self.panels_, [model](const auto &kept) { return kept.get() == model; });
    }

    // Returns at once instead of waiting for the panel to close. Opening an open panel again
    // answers 1 but changes neither its place in the order nor its set of earlier forms.
    static int open(KhClassicPanel *handle, int) {
        ClassicPanelModel *model = findPanel(handle);
        if (!model)
            return 0;
        ClassicPanels &self = *currentPanels;
        if (!model->open_) {
            model->open_ = true;
            model->formsOpenBefore_.clear();
            for (FormPanelModel *form : self.forms_.openPanels())
                model->formsOpenBefore_.insert(form);
            self.openOrder_.push_back(model);
        }
        return 1;
    }

    // The host in memory draws from the module's data whenever it is looked
    // at, so a redraw has nothing left to do but to be allowed.
    static void draw(KhClassicPanel *, int) {}

    // The panel and its controls are kept, so it can be opened again with the same handle; only
    // destroy frees them.
    static void close(KhClassicPanel *handle) {
        if (ClassicPanelModel *model = findPanel(handle)) {
            model->open_ = false;
            std::erase(currentPanels->openOrder_, model);
        }
    }

    // Sizes and places travel as a pointer to an int, user data as itself.
    static void get(KhClassicPanel *handle, int tag, void *value) {
        ClassicPanelModel *model = findPanel(handle);
        if (!model || !value)
            return;
        switch (tag) {
        case KH_PAN_X: *static_cast<int *>(value) = model->x_; break;
        case KH_PAN_Y: *static_cast<int *>(value) = model->y_; break;
        case KH_PAN_WIDTH: *static_cast<int *>(value) = model->width_; break;
        case KH_PAN_HEIGHT: *static_cast<int *>(value) = model->height_; break;
        case KH_PAN_USER_DATA: *static_cast<void **>(value) = model->userData_; break;
        case KH_PAN_VERSION: *static_cast<int *>(value) = kApiVersion; break;
        default: break;
        }
    }

    static void set(KhClassicPanel *handle, int tag, void *value) {
        ClassicPanelModel *model = findPanel(handle);
        if (!model)
            return;
        // The pointer is followed only under the tags that carry an int, because for the others it
        // is text or the module's own data. Null leaves a size or place unchanged, but clears the
        // user data and empties the title.
        const int *number = static_cast<const int *>(value);
        switch (tag) {
        case KH_PAN_X:
            if (number)
                model->x_ = *number;
            break;
        case KH_PAN_Y:
            if (number)
                model->y_ = *number;
            break;
        case KH_PAN_WIDTH:
            if (number)
                model->width_ = std::max(0, *number);
            break;
        case KH_PAN_HEIGHT:
            if (number)
                model->height_ = std::max(0, *number);
            break;
        case KH_PAN_USER_DATA: model->userData_ = value; break;
        case KH_PAN_TITLE: model->title_ = value ? static_cast<const char *>(value) : ""; break;
        default: break;
        }
    }

    static KhClassicControl *addControl(KhClassicPanel *handle, const char *typeName, KhPanControlDesc *desc,
                                        const char *label) {
        // The panel's width and user data should be set before controls are added: the tab and
        // list builders read them once, here, and later changes do not reach the finished control.
        ClassicPanelModel *model = findPanel(handle);
        if (!model || !typeName)
            return nullptr;
        const std::string_view type = typeName;
        std::optional<ClassicControl> built;
        if (type == "TabChoiceControl")
            built = tabChoice(*model, desc, label);
        else if (type == "PopupControl")
            built = popup(desc, label);
        else if (type == "MultiListBoxControl")
            built = multiList(*model, desc, label);
        else if (type == "ButtonControl")
            built = button(desc, label);
        else if (type == "XPanelControl")
            built = formPanel(desc, label);
        return built ? place(*model, std::move(*built)) : nullptr;
    }

    // A null start gives the first control, so a module can walk them all by passing back each
    // result. The last control, an unknown one or an empty panel gives null.
    static KhClassicControl *nextControl(KhClassicPanel *handle, KhClassicControl *after) {
        ClassicPanelModel *model = findPanel(handle);
        if (!model)
            return nullptr;
        auto &controls = model->controls_;
        auto found = after == nullptr ? controls.begin()
                                      : std::find_if(controls.begin(), controls.end(),
                                                     [after](const auto &kept) { return &kept->record == after; });
        if (after != nullptr && found != controls.end())
            ++found;
        return found == controls.end() ? nullptr : &(*found)->record;
    }

    // The host places a new control below the lowest one, at the left margin.
    static KhClassicControl *place(ClassicPanelModel &model, ClassicControl control) {
        // Takes the lowest bottom edge over all controls as they stand now, so a control the
        // module has moved or resized counts at its present place. The first control lands at the
        // margin.
        int bottom = kMargin;
        for (const auto &kept : model.controls_)
            bottom = std::max(bottom, kept->y + kept->height + kMargin);
        control.x = kMargin;
        control.y = bottom;
        control.record.draw = controlDraw;
        control.record.get = controlGet;
        control.record.set = controlSet;
        model.controls_.push_back(std::make_unique<ClassicControl>(std::move(control)));
        ClassicControl &kept = *model.controls_.back();
        // Set only after the control has moved into its own allocation, because the address it had
        // before that was the parameter's.
        kept.record.hostData = &kept;
        return &kept.record;
    }

    // A description of another type than the control's is refused: its
    // members are not the ones the control would read.
    static bool described(const KhPanControlDesc *desc, int type) { return desc && desc->type == type; }

    static std::optional<ClassicControl> tabChoice(const ClassicPanelModel &model, const KhPanControlDesc *desc,
                                                   const char *label) {
        if (!described(desc, KH_PAN_TYPE_CHOICE))
            return std::nullopt;
        ClassicControl control = made("TabChoiceControl", label);
        control.choices = names(desc->choice.items);
        // One cell follows the label and two are added to each name. An empty label with "Main"
        // and "Add" gives 1 + 6 + 5 = 12 cells before the limit below.
        control.width = textWidth(control.label) + kCharWidth;
        for (const std::string &name : control.choices)
            control.width += textWidth(name) + 2 * kCharWidth;
        // Tabs that do not fit are drawn narrower, never past the panel.
        control.width = std::min(control.width, model.width_ - 2 * kMargin);
        control.height = kLineHeight;
        return control;
    }

    static std::optional<ClassicControl> popup(const KhPanControlDesc *desc, const char *label) {
        if (!described(desc, KH_PAN_TYPE_CHOICE))
            return std::nullopt;
        ClassicControl control = made("PopupControl", label);
        control.choices = names(desc->choice.items);
        int widest = 0;
        for (const std::string &name : control.choices)
            widest = std::max(widest, textWidth(name));
        // Sized for the longest choice, so choosing another never changes the width. The label
        // "Mode" with "Medium" as its longest choice takes 4 + 6 + 4 = 14 cells.
        control.width = textWidth(control.label) + widest + 4 * kCharWidth;
        control.height = kLineHeight;
        return control;
    }

    static std::optional<ClassicControl> multiList(const ClassicPanelModel &model, const KhPanControlDesc *desc,
                                                   const char *label) {
        if (!described(desc, KH_PAN_TYPE_MULTI_LIST))
            return std::nullopt;
        const KhPanMultiListDesc &list = desc->multiList;
        ClassicControl control = made("MultiListBoxControl", label);
        // Asks the module for widths until one is zero or negative, or eight are taken: 100, 60, 0
        // makes two columns. The callback runs here with the panel's user data, before the control
        // exists.
        for (int column = 0; list.columnWidth && column < kMaxColumns; ++column) {
            const int width = list.columnWidth(model.userData_, column);
            if (width <= 0)
                break;
            control.columnWidths.push_back(width);
        }
        control.visibleRows = std::max(1, list.visibleRows);
        control.width = std::max(0, list.width);
        // The label line and the column titles above the rows.
        control.height = 2 * kLineHeight + control.visibleRows * kListRowHeight;
        control.count = list.count;
        control.cell = list.cell;
        return control;
    }

    // Needs no description, unlike the other builders: a null one, or one of another type, just
    // leaves the width to follow from the label.
    static std::optional<ClassicControl> button(const KhPanControlDesc *desc, const char *label) {
        ClassicControl control = made("ButtonControl", label);
        control.width = textWidth(control.label) + 3 * kCharWidth;
        // A button of a given width is described as an area.
        if (desc && desc->type == KH_PAN_TYPE_AREA && desc->area.width > 0)
            control.width = desc->area.width;
        control.height = kLineHeight;
        return control;
    }

    static std::optional<ClassicControl> formPanel(const KhPanControlDesc *desc, const char *label) {
        if (!described(desc, KH_PAN_TYPE_FORM_PANEL))
            return std::nullopt;
        ClassicControl control = made("XPanelControl", label);
        control.form = desc->formPanel.form;
        FormPanelModel *embedded = currentPanels->forms_.model(static_cast<KhPanel *>(control.form));
        control.width = kFormWidth;
        // Counts the form's controls at this moment, so controls added to the form afterwards do
        // not make the area taller. A form the host does not know leaves only the margin.
        control.height = kFormRowHeight * static_cast<int>(embedded ? embedded->controls().size() : 0) + kMargin;
        return control;
    }

    // The flag set here decides whether choose, press and clickList answer Erased, and which of
    // several controls sharing a label is found.
    static void controlDraw(KhClassicControl *handle, int mode) {
        ClassicControl *found = findControl(handle);
        if (!found)
            return;
        // A refresh shows again what is drawn; ghosted controls stay in view.
        if (mode == KH_PAN_DRAW_ERASE)
            found->drawn = false;
        else if (mode == KH_PAN_DRAW_RENDER || mode == KH_PAN_DRAW_GHOST)
            found->drawn = true;
    }

    // The area that takes clicks: a list's rows, the whole of any other control.
    struct Area {
        int x, y, width, height;
    };
    static Area hotArea(const ClassicControl &control) {
        if (control.kind == "MultiListBoxControl")
            return {control.x, listRowsTop(control), control.width, control.visibleRows * kListRowHeight};
        return {control.x, control.y, control.width, control.height};
    }

    static void controlGet(KhClassicControl *handle, int tag, KhPanValue *value) {
        ClassicControl *found = findControl(handle);
        if (!found || !value)
            return;
        int &number = value->integer.value;
        switch (tag) {
        case KH_CTL_X: number = found->x; break;
        case KH_CTL_Y: number = found->y; break;
        case KH_CTL_WIDTH: number = found->width; break;
        case KH_CTL_HEIGHT: number = found->height; break;
        case KH_CTL_VALUE: number = found->kind == "MultiListBoxControl" ? found->selectedRow : found->value; break;
        case KH_CTL_HOT_X: number = hotArea(*found).x; break;
        case KH_CTL_HOT_Y: number = hotArea(*found).y; break;
        case KH_CTL_HOT_WIDTH: number = hotArea(*found).width; break;
        case KH_CTL_HOT_HEIGHT: number = hotArea(*found).height; break;
        case KH_CTL_MOUSE_X: number = found->mouseX; break;
        case KH_CTL_MOUSE_Y: number = found->mouseY; break;
        case KH_CTL_FLAGS: number = found->drawn ? 0 : KH_CTL_FLAG_INVISIBLE; break;
        case KH_CTL_USER_DATA: value->pointer.pointer = found->userData; break;
        case KH_CTL_USER_EVENT: value->pointer.pointer = reinterpret_cast<void *>(found->event); break;
        // The model's address is the same handle that create gave out, so the module can pass it
        // straight back to the panel functions.
        case KH_CTL_PANEL: value->pointer.pointer = currentPanels->panelOf(*found); break;
        case KH_CTL_LABEL: copyText(found->label, value->string); break;
        default: break;
        }
    }

    static void copyText(const std::string &text, KhPanStringValue &into) {
        if (!into.buffer || into.length <= 0)
            return;
        // The length includes the closing zero, which string::copy does not write. A buffer of 5
        // given "Medium" has room for 4 characters and ends up holding "Medi".
        const std::size_t room = static_cast<std::size_t>(into.length) - 1;
        const std::size_t size = std::min(room, text.size());
        text.copy(into.buffer, size);
        into.buffer[size] = '\0';
    }

    // Never fires the control's event, so a module can set values from within its own callback
    // without being called again. Values are stored without a range check; tab and json check them
    // when reading.
    static void controlSet(KhClassicControl *handle, int tag, KhPanValue *value) {
        ClassicControl *found = findControl(handle);
        if (!found || !value)
            return;
        const int number = value->integer.value;
        switch (tag) {
        case KH_CTL_X: found->x = number; break;
        case KH_CTL_Y: found->y = number; break;
        case KH_CTL_WIDTH: found->width = std::max(0, number); break;
        case KH_CTL_HEIGHT: found->height = std::max(0, number); break;
        case KH_CTL_VALUE:
            if (found->kind == "MultiListBoxControl")
                found->selectedRow = number;
            else
                found->value = number;
            break;
        case KH_CTL_USER_DATA: found->userData = value->pointer.pointer; break;
        case KH_CTL_USER_EVENT: found->event = reinterpret_cast<KhPanControlEventFunc>(value->pointer.pointer); break;
        default: break;
        }
    }
};

ClassicPanels::ClassicPanels(FormPanels &forms) : forms_(forms) {
    service_.create = ClassicPanelsCalls::create;
    service_.destroy = ClassicPanelsCalls::destroy;
    service_.open = ClassicPanelsCalls::open;
    service_.draw = ClassicPanelsCalls::draw;
    service_.close = ClassicPanelsCalls::close;
    service_.get = ClassicPanelsCalls::get;
    service_.set = ClassicPanelsCalls::set;
    service_.addControl = ClassicPanelsCalls::addControl;
    service_.nextControl = ClassicPanelsCalls::nextControl;
    // The newest host takes over the global pointer, and handles from an earlier host are then no
    // longer found.
    currentPanels = this;
}

ClassicPanels::~ClassicPanels() {
    // Clears the pointer only if it is still this host's, so destroying an older host does not cut
    // off a newer one that has taken over.
    if (currentPanels == this)
        currentPanels = nullptr;
}

}  // namespace kestrano::headless
