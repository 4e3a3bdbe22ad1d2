/*
 * Builds panels out of host controls and turns the host's plain function callbacks back into calls
 * on a listener. Creation makes the host panel and hands it the object's address; each control
 * then goes through one helper that adds it and, where clicks matter, attaches the event callback.
 * A list also takes a slot, whose own set of callbacks reads the matching entry of the slot array.
 * Clicks arrive at a single event callback, which looks the control up among the slots to choose
 * between a row selection and a plain click.
 */
#include "host/classic_panel.h"

#include <algorithm>
#include <utility>

#include "host/callback_guard.h"
#include "host/host_services.h"

namespace kestrano::host {

namespace {

// The guarded callbacks below all record their faults under this one site, so the record does not
// tell a row count from a click.
constexpr CallbackSite kSite{"classic panel", "event"};

ClassicPanel *panelOf(void *self) { return static_cast<ClassicPanel *>(self); }

// Tests once every service entry this class uses, which is why the methods call through service_
// without null checks. The function pointers of a control are tested separately, at each use.
bool complete(const KhClassicPanelService *service) {
    return service != nullptr && service->create != nullptr && service->destroy != nullptr &&
           service->open != nullptr && service->draw != nullptr && service->set != nullptr &&
           service->addControl != nullptr;
}

}  // namespace

// One set of list callbacks per list slot of a panel.
struct ClassicPanel::ListCallbacks {
    KhPanListCountFunc count;
    KhPanListCellFunc cell;
    KhPanListColumnWidthFunc columnWidth;

    // Expands to one entry per index: entry 3 holds the three callbacks instantiated with Slot =
    // 3, which read lists_[3].
    template <std::size_t... Slot>
    static constexpr std::array<ListCallbacks, sizeof...(Slot)> table(std::index_sequence<Slot...>) {
        return {ListCallbacks{&ClassicPanel::countThunk<Slot>, &ClassicPanel::cellThunk<Slot>,
                              &ClassicPanel::columnWidthThunk<Slot>}...};
    }
};

std::unique_ptr<ClassicPanel> ClassicPanel::create(const char *title, ClassicPanelListener &listener) {
    const KhClassicPanelService *service = hostServices().classicPanels;
    if (!complete(service))
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it. Should the host then refuse
    // the panel, panel_ is still null and the destructor skips destroy.
    std::unique_ptr<ClassicPanel> result(new ClassicPanel(*service, listener));
    result->panel_ = service->create(title, nullptr);
    if (result->panel_ == nullptr)
        return nullptr;
    // Before any control: the host may ask a list for its rows while making it.
    service->set(result->panel_, KH_PAN_USER_DATA, result.get());
    return result;
}

// The body runs before the members are released, so the name arrays and list slots still exist
// while the host takes the panel down.
ClassicPanel::~ClassicPanel() {
    if (panel_ != nullptr)
        service_.destroy(panel_);
}

void ClassicPanel::setSize(int width, int height) {
    service_.set(panel_, KH_PAN_WIDTH, &width);
    service_.set(panel_, KH_PAN_HEIGHT, &height);
}

KhClassicControl *ClassicPanel::add(const char *typeName, KhPanControlDesc &desc, const char *label, bool hasEvents) {
    KhClassicControl *control = service_.addControl(panel_, typeName, &desc, label);
    if (control != nullptr && hasEvents) {
        // The panel pointer goes in before the event callback, because eventThunk drops an event
        // that comes without it.
        setPointerAttribute(control, KH_CTL_USER_DATA, this);
        setPointerAttribute(control, KH_CTL_USER_EVENT, reinterpret_cast<void *>(&eventThunk));
    }
    return control;
}

// One extra entry holds the closing null: three names take four pointers. Only the pointers are
// copied, so the texts themselves must stay valid as long as the control.
const char **ClassicPanel::choiceList(std::span<const char *const> names) {
    auto list = std::make_unique<const char *[]>(names.size() + 1);
    for (std::size_t i = 0; i < names.size(); ++i)
        list[i] = names[i];
    list[names.size()] = nullptr;
    // Growing the vector moves the unique_ptrs but not the arrays they own, so lists already given
    // to the host keep their addresses.
    choiceLists_.push_back(std::move(list));
    return choiceLists_.back().get();
}

KhClassicControl *ClassicPanel::tabChoice(const char *label, std::span<const char *const> names) {
    KhPanControlDesc desc{};
    desc.choice.type = KH_PAN_TYPE_CHOICE;
    desc.choice.items = choiceList(names);
    desc.choice.vertical = KH_PAN_CHOICE_HORIZONTAL;
    return add("TabChoiceControl", desc, label, true);
}

KhClassicControl *ClassicPanel::popup(const char *label, std::span<const char *const> choices) {
    KhPanControlDesc desc{};
    desc.choice.type = KH_PAN_TYPE_CHOICE;
    desc.choice.items = choiceList(choices);
    desc.choice.vertical = 0;  // the host's own width
    return add("PopupControl", desc, label, true);
}

KhClassicControl *ClassicPanel::list(const char *label, int width, int visibleRows, std::span<const int> columnWidths) {
    static constexpr auto callbacks = ListCallbacks::table(std::make_index_sequence<kMaxLists>());
    std::size_t slot = 0;
    while (slot < lists_.size() && lists_[slot].taken)
        ++slot;
    // With kMaxLists at 8, a ninth list runs the search up to slot 8 and ends here.
    if (slot == lists_.size())
        return nullptr;
    List &list = lists_[slot];
    list.taken = true;
    // Widths past kMaxColumns are dropped: ten given leave the first eight. They are stored before
    // the control is made, so columnWidthThunk can already answer during creation, while the count
    // and cell callbacks still meet a null control.
    list.columnWidths.assign(columnWidths.begin(),
                             columnWidths.begin() + std::min<std::size_t>(columnWidths.size(), kMaxColumns));

    KhPanControlDesc desc{};
    desc.multiList.type = KH_PAN_TYPE_MULTI_LIST;
    desc.multiList.width = width;
    desc.multiList.visibleRows = visibleRows;
    desc.multiList.top = 0;
    desc.multiList.count = callbacks[slot].count;
    desc.multiList.cell = callbacks[slot].cell;
    desc.multiList.columnWidth = callbacks[slot].columnWidth;
    list.control = add("MultiListBoxControl", desc, label, true);
    // Resetting the slot clears its taken flag too, so a refused list does not use up one of the
    // places.
    if (list.control == nullptr)
        list = List{};
    return list.control;
}

KhClassicControl *ClassicPanel::button(const char *label) {
    KhPanControlDesc desc{};
    desc.type = KH_PAN_TYPE_INTEGER;
    return add("ButtonControl", desc, label, true);
}

KhClassicControl *ClassicPanel::formPanel(const char *label, void *form) {
    KhPanControlDesc desc{};
    desc.formPanel.type = KH_PAN_TYPE_FORM_PANEL;
    desc.formPanel.form = form;
    // No event callback is attached, so this control never leads to a clicked call.
    return add("XPanelControl", desc, label, false);
}

// A result of 0 may also mean a null control or one without a get function; callers cannot tell
// these from a stored 0.
int ClassicPanel::intAttribute(KhClassicControl *control, int tag) const {
    if (control == nullptr || control->get == nullptr)
        return 0;
    KhPanValue value{};
    value.integer.type = KH_PAN_TYPE_INTEGER;
    control->get(control, tag, &value);
    return value.integer.value;
}

void ClassicPanel::setIntAttribute(KhClassicControl *control, int tag, int value) {
    if (control == nullptr || control->set == nullptr)
        return;
    KhPanValue record{};
    record.integer.type = KH_PAN_TYPE_INTEGER;
    record.integer.value = value;
    control->set(control, tag, &record);
}

void ClassicPanel::setPointerAttribute(KhClassicControl *control, int tag, void *value) {
    if (control == nullptr || control->set == nullptr)
        return;
    KhPanValue record{};
    record.pointer.type = KH_PAN_TYPE_POINTER;
    record.pointer.pointer = value;
    control->set(control, tag, &record);
}

void ClassicPanel::drawControl(KhClassicControl *control, int mode) {
    if (control != nullptr && control->draw != nullptr)
        control->draw(control, mode);
}

void ClassicPanel::move(KhClassicControl *control, int x, int y) {
    setIntAttribute(control, KH_CTL_X, x);
    setIntAttribute(control, KH_CTL_Y, y);
}
int ClassicPanel::getInt(KhClassicControl *control) const { return intAttribute(control, KH_CTL_VALUE); }
void ClassicPanel::setInt(KhClassicControl *control, int value) { setIntAttribute(control, KH_CTL_VALUE, value); }
void ClassicPanel::draw(KhClassicControl *control) { drawControl(control, KH_PAN_DRAW_RENDER); }
void ClassicPanel::erase(KhClassicControl *control) { drawControl(control, KH_PAN_DRAW_ERASE); }
void ClassicPanel::redraw(KhClassicControl *control) { drawControl(control, KH_PAN_DRAW_REFRESH); }
// A refresh, not a render: erased controls of the tabs not shown stay erased.
void ClassicPanel::redrawAll() { service_.draw(panel_, KH_PAN_DRAW_REFRESH); }
bool ClassicPanel::open(int flags) { return service_.open(panel_, flags) != 0; }

// A null result means the control is no list, which eventThunk treats as a plain click.
const ClassicPanel::List *ClassicPanel::listOf(const KhClassicControl *control) const {
    for (const List &list : lists_)
        if (list.taken && list.control == control)
            return &list;
    return nullptr;
}

// The host tells a list's selection as its value and no column: the column is
// the one under the mouse, from the list's row area and its column widths.
int ClassicPanel::columnUnderMouse(const List &list) const {
    // The difference is the mouse position measured from the left of the rows. With widths 100 and
    // 60, an offset of 120 is not below 100 but is below 160, giving column 1. An offset of
    // exactly 100 gives column 1 as well, since a right edge belongs to the next column.
    const int offset = intAttribute(list.control, KH_CTL_MOUSE_X) - intAttribute(list.control, KH_CTL_HOT_X);
    int left = 0;
    for (std::size_t column = 0; column < list.columnWidths.size(); ++column) {
        left += list.columnWidths[column];
        if (offset < left)
            return static_cast<int>(column);
    }
    // Right of the last column: that column is the nearest.
    return list.columnWidths.empty() ? 0 : static_cast<int>(list.columnWidths.size()) - 1;
}

void ClassicPanel::eventThunk(KhClassicControl *control, void *self) {
    if (self == nullptr || control == nullptr)
        return;
    guardedVoid(kSite, [&] {
        ClassicPanel &panel = *panelOf(self);
        if (const List *list = panel.listOf(control))
            panel.listener_.rowSelected(control, panel.getInt(control), panel.columnUnderMouse(*list));
        else
            panel.listener_.clicked(control);
    });
}

// A list still being created has no control yet and reports 0 rows, and so does one whose listener
// throws.
template <std::size_t Slot>
int ClassicPanel::countThunk(void *self) {
    if (self == nullptr)
        return 0;
    return guarded(kSite, 0, [&] {
        ClassicPanel &panel = *panelOf(self);
        const List &list = panel.lists_[Slot];
        return list.control != nullptr ? panel.listener_.rowCount(list.control) : 0;
    });
}

template <std::size_t Slot>
const char *ClassicPanel::cellThunk(void *self, int row, int column) {
    if (self == nullptr)
        return nullptr;
    // The cast makes guarded deduce const char * as its result type; a bare nullptr would deduce
    // std::nullptr_t, which cannot carry the listener's text.
    return guarded(kSite, static_cast<const char *>(nullptr), [&]() -> const char * {
        ClassicPanel &panel = *panelOf(self);
        const List &list = panel.lists_[Slot];
        return list.control != nullptr ? panel.listener_.cellText(list.control, row, column) : nullptr;
    });
}

// Runs without a guard, as it only reads stored widths and calls no listener. Negative columns are
// turned away first, since the cast to std::size_t would make them huge; a column past the stored
// widths gets 0.
template <std::size_t Slot>
int ClassicPanel::columnWidthThunk(void *self, int column) {
    if (self == nullptr || column < 0)
        return 0;
    const List &list = panelOf(self)->lists_[Slot];
    return static_cast<std::size_t>(column) < list.columnWidths.size() ? list.columnWidths[column] : 0;
}

}  // namespace kestrano::host
