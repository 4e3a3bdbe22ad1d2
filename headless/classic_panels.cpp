/*
 * Keeps a module's classic panels in memory and lets a caller work them by label, the way a person
 * would with a mouse. The module comes in through the service table filled by the ClassicPanels
 * constructor; those functions turn opaque handles back into models by searching the ones still
 * kept. From the other side, the ClassicPanelModel methods find a control by its label, change its
 * state and call the module's callback with the panel's user data. List rows are not stored but
 * asked of the module each time. A panel has to be opened before clicks take effect, and closeAll
 * cuts every callback while the models stay readable.
 */
#include "headless/classic_panels.h"

#include <algorithm>
#include <charconv>

#include "headless/form_panels.h"
#include "headless/json_text.h"
#include "headless/panel_metrics.h"
#include "headless/text_scan.h"

namespace kestrano::headless {

namespace {

using namespace panel_metrics;

// Counts bytes, so a label of 5 bytes is 5 * kCharWidth wide and a multi-byte UTF-8 character
// counts more than once.
int textWidth(std::string_view text) { return static_cast<int>(text.size()) * kCharWidth; }

ClassicControl made(const char *kind, const char *label) {
    ClassicControl control;
    control.kind = kind;
    control.label = label ? label : "";
    return control;
}

// `host` must be the very pointer the constructor stored in service_.host, since the cast checks
// nothing.
ClassicPanels &panelsOf(void *host) { return *static_cast<ClassicPanels *>(host); }

// A null entry becomes an empty string instead of being skipped, so an index here still means the
// same choice to the module. A null array or a count of zero or less gives no names.
std::vector<std::string> names(const char *const *names, int count) {
    std::vector<std::string> out;
    for (int i = 0; names && i < count; ++i)
        out.emplace_back(names[i] ? names[i] : "");
    return out;
}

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
    // Reached only by a value that none of the cases name.
    return "?";
}

// An empty `kind` matches every kind. The first drawn match wins at once; without one, the first
// erased match is returned, so that callers can tell a hidden control from a missing one. Null
// means that no control has the label and kind.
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

// The first tab control decides. Its value may be out of range, because setInt stores whatever the
// module passes, and then the answer is an empty string, the same as for a panel without tabs.
std::string ClassicPanelModel::tab() const {
    for (const auto &control : controls_)
        if (control->kind == "TabChoiceControl")
            return control->value >= 0 && control->value < static_cast<int>(control->choices.size())
                       ? control->choices[static_cast<std::size_t>(control->value)]
                       : std::string();
    return {};
}

// The handle is the control's own address, the same one `add` returned, so the callback can pass
// it back to the service. Callers return right after this call: the callback may add controls or
// destroy the panel, and they must not touch either afterwards.
void ClassicPanelModel::fire(ClassicControl &control) {
    if (control.event)
        control.event(userData_, reinterpret_cast<KhClassicControl *>(&control));
}

// Only the first tab control is looked at, and unlike `choose` this does not ask whether it is
// drawn. Choosing the tab already in view fires the event again.
ClickResult ClassicPanelModel::chooseTab(std::string_view name) {
    if (!open_)
        return ClickResult::Closed;
    for (const auto &control : controls_) {
        if (control->kind != "TabChoiceControl")
            continue;
        auto found = std::find(control->choices.begin(), control->choices.end(), name);
        if (found == control->choices.end())
            return ClickResult::NoSuchChoice;
        // Set before the event fires, so a module calling getInt from inside its callback already
        // sees the new tab.
        control->value = static_cast<int>(found - control->choices.begin());
        fire(*control);
        return ClickResult::Applied;
    }
    return ClickResult::NoSuchControl;
}

// The order of the tests decides which refusal is reported: a hidden button gives NotThatKind, not
// Erased.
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
    // A choice's name goes before its number. With the choices "10", "20" and "1", the text "1"
    // picks index 2 by name, while "0" matches no name and picks index 0; "3" is refused because
    // the last index is 2.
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
    // Asking for the kind first lets a button be found even when another control shares its label.
    // The second lookup, without a kind, only serves to tell a wrong kind from an unknown label.
    ClassicControl *found = control(label, "ButtonControl");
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
    KhClassicControl *handle = reinterpret_cast<KhClassicControl *>(found);
    // The row count is asked anew for each click, since the module's data may have changed. In a
    // list of 3 rows, row 2 is selected, while row 3 or -1 clears the selection to -1.
    int rows = found->count ? found->count(userData_, handle) : 0;
    found->selectedRow = row >= 0 && row < rows ? row : -1;
    // A column out of range falls back to 0, also for a list that has no columns.
    if (column < 0 || column >= static_cast<int>(found->columnWidths.size()))
        column = 0;
    // Called even when the selection did not change or was cleared, so the module's callback has
    // to accept row -1.
    if (found->select)
        found->select(userData_, handle, found->selectedRow, column);
    return ClickResult::Applied;
}

// Gives one entry per row and, in it, one cell per column width, so a list without columns yields
// empty rows. Without a count callback there are no rows at all.
std::vector<std::vector<std::string>> ClassicPanelModel::rows(const ClassicControl &list) const {
    std::vector<std::vector<std::string>> out;
    // The callbacks take a handle to a non-const control; the cast only serves to pass that handle
    // on, and nothing is written here.
    KhClassicControl *handle = reinterpret_cast<KhClassicControl *>(const_cast<ClassicControl *>(&list));
    int count = list.count ? list.count(userData_, handle) : 0;
    for (int row = 0; row < count; ++row) {
        std::vector<std::string> cells;
        for (std::size_t column = 0; column < list.columnWidths.size(); ++column) {
            // Each text is copied before the next one is asked for, so the module may reuse a
            // single buffer for all cells. A null text becomes an empty cell and keeps the columns
            // aligned.
            const char *cell = list.text ? list.text(userData_, handle, row, static_cast<int>(column)) : nullptr;
            cells.emplace_back(cell ? cell : "");
        }
        out.push_back(std::move(cells));
    }
    return out;
}

// Row -1 asks the same text callback for a column's title, so a list's callback must expect it.
// There is one title per column, empty where the module gives none.
std::vector<std::string> ClassicPanelModel::columnTitles(const ClassicControl &list) const {
    std::vector<std::string> out;
    KhClassicControl *handle = reinterpret_cast<KhClassicControl *>(const_cast<ClassicControl *>(&list));
    for (std::size_t column = 0; column < list.columnWidths.size(); ++column) {
        const char *title = list.text ? list.text(userData_, handle, -1, static_cast<int>(column)) : nullptr;
        out.emplace_back(title ? title : "");
    }
    return out;
}

// The model is looked up again on each call, not remembered in the control, so callers have to
// test for null each time.
FormPanelModel *ClassicPanelModel::form(const ClassicControl &control) const {
    return control.form ? owner_.forms_.model(control.form) : nullptr;
}

// Goes over the controls twice, first the drawn ones and then the erased ones, and skips those
// without a form that holds the label.
FormPanelModel *ClassicPanelModel::formWith(std::string_view label) const {
    // The drawn forms first: the artist reaches the one in view.
    for (bool drawn : {true, false})
        for (const auto &control : controls_)
            if (control->drawn == drawn)
                if (FormPanelModel *embedded = form(*control); embedded && embedded->control(label))
                    return embedded;
    return nullptr;
}

// Unlike formWith, this gives null when the label is found only in a form whose control is erased.
FormPanelModel *ClassicPanelModel::formInViewWith(std::string_view label) const {
    for (const auto &control : controls_)
        if (control->drawn)
            if (FormPanelModel *embedded = form(*control); embedded && embedded->control(label))
                return embedded;
    return nullptr;
}

// Not a plain read of stored state: lists call the module's count and text callbacks, so the user
// data must still be good. After closeAll those callbacks are null and every list shows no rows.
std::string ClassicPanelModel::json() const {
    std::string out = "{\"title\": ";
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
        out += ", \"value\": ";
        // What "value" holds depends on the kind: the chosen text for tabs and popups, the row
        // number for lists (-1 for none), an object of label and displayed text for an embedded
        // form, and null for the rest.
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
                // The bracket carries the separator: rows of a, b and c, d come out as [["a",
                // "b"], ["c", "d"]].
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

// Compares addresses and never reads through the handle, so null or a handle that belongs to no
// kept panel simply gives null.
ClassicPanelModel *ClassicPanels::lookup(KhClassicPanel *panel) const {
    for (const auto &kept : panels_)
        if (reinterpret_cast<KhClassicPanel *>(kept.get()) == panel)
            return kept.get();
    return nullptr;
}

// Searches every panel, because the service calls that take a control do not say which panel it is
// on.
ClassicControl *ClassicPanels::lookup(KhClassicControl *control) const {
    for (const auto &panel : panels_)
        for (const auto &kept : panel->controls_)
            if (reinterpret_cast<KhClassicControl *>(kept.get()) == control)
                return kept.get();
    return nullptr;
}

// The panel opened last wins, so the search runs from the back.
ClassicPanelModel *ClassicPanels::openPanel() const {
    for (auto it = openOrder_.rbegin(); it != openOrder_.rend(); ++it)
        if ((*it)->open_)
            return *it;
    return nullptr;
}

// A form counts as in front only if it is open now and was not open when the panel opened. With
// form A open, then the panel, then form B, only B is in front.
bool ClassicPanels::inFront(const ClassicPanelModel &panel, FormPanelModel *form) const {
    return form && form->isOpen() && !panel.formsOpenBefore_.count(form);
}

// Panels and controls stay in place, so handles still resolve and labels, values and positions can
// still be read. What goes is everything that leads into the module: its callbacks and its user
// data.
void ClassicPanels::closeAll() {
    for (const auto &panel : panels_) {
        panel->open_ = false;
        panel->userData_ = nullptr;
        for (const auto &control : panel->controls_) {
            control->event = nullptr;
            control->count = nullptr;
            control->text = nullptr;
            control->select = nullptr;
        }
    }
    // Must be emptied along with the open flags, because `open` appends a panel whose flag is off
    // and would otherwise list it twice.
    openOrder_.clear();
}

// Static functions, so that they fit the plain function pointers of the service table. With a
// handle that is not found, the setters do nothing, getInt and `open` return 0, and the functions
// that add a control return null.
struct ClassicPanelsCalls {
    static KhClassicPanel *create(void *host, const char *title) {
        ClassicPanels &self = panelsOf(host);
        // Each model has its own allocation, so its address, which is the handle, stays the same
        // when panels_ grows.
        self.panels_.push_back(std::unique_ptr<ClassicPanelModel>(new ClassicPanelModel(self, title ? title : "")));
        return reinterpret_cast<KhClassicPanel *>(self.panels_.back().get());
    }

    static void destroy(void *host, KhClassicPanel *panel) {
        ClassicPanels &self = panelsOf(host);
        ClassicPanelModel *model = self.lookup(panel);
        if (!model)
            return;
        // openOrder_ holds bare pointers, so the panel has to leave it before the model is freed.
        // The panel's controls go with it, and their handles stop resolving.
        std::erase(self.openOrder_, model);
        std::erase_if(self.panels_, [model](const auto &kept) { return kept.get() == model; });
    }

    // Negative sizes become 0. The width matters to addTabChoice at the moment a tab control is
    // added; a later change does not resize controls already there.
    static void setSize(void *host, KhClassicPanel *panel, int width, int height) {
        if (ClassicPanelModel *model = panelsOf(host).lookup(panel)) {
            model->width_ = std::max(0, width);
            model->height_ = std::max(0, height);
        }
    }

    static void setUserData(void *host, KhClassicPanel *panel, void *userData) {
        if (ClassicPanelModel *model = panelsOf(host).lookup(panel))
            model->userData_ = userData;
    }

    // The host places a new control below the lowest one, at the left margin.
    static KhClassicControl *add(void *host, KhClassicPanel *panel, ClassicControl control) {
        ClassicPanelModel *model = panelsOf(host).lookup(panel);
        if (!model)
            return nullptr;
        // Starts at kMargin for an empty panel. After one control of height kLineHeight at the
        // top, the next gets y = kMargin + kLineHeight + kMargin. Erased controls count too, and
        // moved ones count where they are now.
        int bottom = kMargin;
        for (const auto &kept : model->controls_)
            bottom = std::max(bottom, kept->y + kept->height + kMargin);
        control.x = kMargin;
        control.y = bottom;
        // Held by pointer, so the handle given to the module survives growth of the vector.
        model->controls_.push_back(std::make_unique<ClassicControl>(std::move(control)));
        return reinterpret_cast<KhClassicControl *>(model->controls_.back().get());
    }

    static KhClassicControl *addTabChoice(void *host, KhClassicPanel *panel, const char *label,
                                          const char *const *choices, int count, KhClassicEventFunc event) {
        ClassicControl control = made("TabChoiceControl", label);
        control.choices = names(choices, count);
        // One spare character after the label and two for each tab: "Tab" with "One" and "Two"
        // takes (3 + 1) + (3 + 2) + (3 + 2) = 14 character widths before the cap below.
        control.width = textWidth(control.label) + kCharWidth;
        for (const std::string &name : control.choices)
            control.width += textWidth(name) + 2 * kCharWidth;
        // Tabs that do not fit are drawn narrower, never past the panel.
        if (ClassicPanelModel *model = panelsOf(host).lookup(panel))
            control.width = std::min(control.width, model->width_ - 2 * kMargin);
        control.height = kLineHeight;
        control.event = event;
        return add(host, panel, std::move(control));
    }

    static KhClassicControl *addPopup(void *host, KhClassicPanel *panel, const char *label, const char *const *choices,
                                      int count, KhClassicEventFunc event) {
        ClassicControl control = made("PopupControl", label);
        control.choices = names(choices, count);
        int widest = 0;
        for (const std::string &name : control.choices)
            widest = std::max(widest, textWidth(name));
        // Room for the widest choice, so the width does not depend on which one is chosen: "Mode"
        // with "Off" and "Smooth" takes 4 + 6 + 4 = 14 character widths.
        control.width = textWidth(control.label) + widest + 4 * kCharWidth;
        control.height = kLineHeight;
        control.event = event;
        return add(host, panel, std::move(control));
    }

    static KhClassicControl *addList(void *host, KhClassicPanel *panel, const char *label, int width, int visibleRows,
                                     const int *columnWidths, int columns, KhListCountFunc count, KhListTextFunc text,
                                     KhListSelectFunc select) {
        ClassicControl control = made("MultiListBoxControl", label);
        // The number of widths kept here is the list's column count from now on: rows, titles and
        // column clicks all go by it. A null array gives a list without columns.
        for (int i = 0; columnWidths && i < columns; ++i)
            control.columnWidths.push_back(columnWidths[i]);
        // At least one row, so a request for 0 still gets the height of one. This sets the height
        // only; `rows` returns all rows the module counts.
        control.visibleRows = std::max(1, visibleRows);
        control.width = std::max(0, width);
        // The label line and the column titles above the rows.
        control.height = 2 * kLineHeight + control.visibleRows * kListRowHeight;
        // Only stored here, not called. Each may be null, and the code that uses them tests for
        // that.
        control.count = count;
        control.text = text;
        control.select = select;
        return add(host, panel, std::move(control));
    }

    static KhClassicControl *addButton(void *host, KhClassicPanel *panel, const char *label, KhClassicEventFunc event) {
        ClassicControl control = made("ButtonControl", label);
        control.width = textWidth(control.label) + 3 * kCharWidth;
        control.height = kLineHeight;
        control.event = event;
        return add(host, panel, std::move(control));
    }

    static KhClassicControl *addFormPanel(void *host, KhClassicPanel *panel, const char *label, KhPanel *form) {
        ClassicPanels &self = panelsOf(host);
        ClassicControl control = made("XPanelControl", label);
        control.form = form;
        FormPanelModel *embedded = self.forms_.model(form);
        control.width = kFormWidth;
        // Sized by the controls the form has now: 4 controls give 4 * kFormRowHeight + kMargin.
        // Controls added to the form later do not make it taller, and a form without a model
        // leaves just the margin.
        control.height = kFormRowHeight * static_cast<int>(embedded ? embedded->controls().size() : 0) + kMargin;
        return add(host, panel, std::move(control));
    }

    // Positions are taken as given, without limits, and a control moved down also pushes down the
    // ones added after it.
    static void move(void *host, KhClassicControl *control, int x, int y) {
        if (ClassicControl *found = panelsOf(host).lookup(control)) {
            found->x = x;
            found->y = y;
        }
    }

    // An unknown handle reads as 0, which a caller cannot tell from a control whose value is 0.
    static int getInt(void *host, KhClassicControl *control) {
        ClassicControl *found = panelsOf(host).lookup(control);
        return found ? found->value : 0;
    }

    // Fires no event, so a module can call this from its own callback without being called again.
    // The value is not checked against the choices; `tab` and `json` test the range when they read
    // it.
    static void setInt(void *host, KhClassicControl *control, int value) {
        if (ClassicControl *found = panelsOf(host).lookup(control))
            found->value = value;
    }

    static void draw(void *host, KhClassicControl *control) {
        if (ClassicControl *found = panelsOf(host).lookup(control))
            found->drawn = true;
    }

    // The control stays in the panel and can still be found by label; clicks on it are answered
    // with Erased, and an equal label on a drawn control is preferred.
    static void erase(void *host, KhClassicControl *control) {
        if (ClassicControl *found = panelsOf(host).lookup(control))
            found->drawn = false;
    }

    // The host in memory draws from the module's data whenever it is looked
    // at, so a redraw has nothing left to do but to be allowed.
    static void redrawControl(void *, KhClassicControl *) {}
    static void redraw(void *, KhClassicPanel *) {}

    static int open(void *host, KhClassicPanel *panel, int) {
        ClassicPanels &self = panelsOf(host);
        ClassicPanelModel *model = self.lookup(panel);
        if (!model)
            return 0;
        // Opening an open panel changes nothing, neither its place in the order nor its record of
        // forms, and still reports 1.
        if (!model->open_) {
            model->open_ = true;
            // Records which forms are open at this moment, which is what inFront compares against.
            // The set is cleared first, as it may hold forms from an earlier opening.
            model->formsOpenBefore_.clear();
            for (FormPanelModel *form : self.forms_.openPanels())
                model->formsOpenBefore_.insert(form);
            self.openOrder_.push_back(model);
        }
        return 1;
    }
};

ClassicPanels::ClassicPanels(FormPanels &forms) : forms_(forms) {
    // The table points back at this object, so the object must stay at its address for as long as
    // a module can call through the table.
    service_.host = this;
    service_.create = ClassicPanelsCalls::create;
    service_.destroy = ClassicPanelsCalls::destroy;
    service_.setSize = ClassicPanelsCalls::setSize;
    service_.setUserData = ClassicPanelsCalls::setUserData;
    service_.addTabChoice = ClassicPanelsCalls::addTabChoice;
    service_.addPopup = ClassicPanelsCalls::addPopup;
    service_.addList = ClassicPanelsCalls::addList;
    service_.addButton = ClassicPanelsCalls::addButton;
    service_.addFormPanel = ClassicPanelsCalls::addFormPanel;
    service_.move = ClassicPanelsCalls::move;
    service_.getInt = ClassicPanelsCalls::getInt;
    service_.setInt = ClassicPanelsCalls::setInt;
    service_.draw = ClassicPanelsCalls::draw;
    service_.erase = ClassicPanelsCalls::erase;
    service_.redrawControl = ClassicPanelsCalls::redrawControl;
    service_.redraw = ClassicPanelsCalls::redraw;
    service_.open = ClassicPanelsCalls::open;
}

}  // namespace kestrano::headless
