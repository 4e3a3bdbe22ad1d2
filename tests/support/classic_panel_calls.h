#pragma once
// The module's side of the classic panel service, for tests that play the
// module against the host in memory: controls made by the host's type names
// from description records, attributes through value records.

#include "hostapi/classic_panels.h"

namespace kestrano::test {

class ClassicPanelCalls {
public:
    explicit ClassicPanelCalls(const KhClassicPanelService &service) : service_(service) {}

    /// A new panel of that size whose user data (given to the list callbacks) is `userData`.
    KhClassicPanel *create(const char *title, int width, int height, void *userData) const {
        KhClassicPanel *panel = service_.create(title, nullptr);
        if (panel) {
            service_.set(panel, KH_PAN_WIDTH, &width);
            service_.set(panel, KH_PAN_HEIGHT, &height);
            service_.set(panel, KH_PAN_USER_DATA, userData);
        }
        return panel;
    }

    /// A choice control ("TabChoiceControl", "PopupControl") of the NULL-ended `names`.
    KhClassicControl *choice(KhClassicPanel *panel, const char *type, const char *label, const char **names) const {
        KhPanControlDesc desc{};
        desc.choice.type = KH_PAN_TYPE_CHOICE;
        desc.choice.items = names;
        return service_.addControl(panel, type, &desc, label);
    }

    KhClassicControl *list(KhClassicPanel *panel, const char *label, int width, int rows, KhPanListCountFunc count,
                           KhPanListCellFunc cell, KhPanListColumnWidthFunc columnWidth) const {
        KhPanControlDesc desc{};
        desc.multiList.type = KH_PAN_TYPE_MULTI_LIST;
        desc.multiList.width = width;
        desc.multiList.visibleRows = rows;
        desc.multiList.count = count;
        desc.multiList.cell = cell;
        desc.multiList.columnWidth = columnWidth;
        return service_.addControl(panel, "MultiListBoxControl", &desc, label);
    }

    KhClassicControl *button(KhClassicPanel *panel, const char *label) const {
        KhPanControlDesc desc{};
        desc.type = KH_PAN_TYPE_INTEGER;
        return service_.addControl(panel, "ButtonControl", &desc, label);
    }

    KhClassicControl *form(KhClassicPanel *panel, const char *label, void *form) const {
        KhPanControlDesc desc{};
        desc.formPanel.type = KH_PAN_TYPE_FORM_PANEL;
        desc.formPanel.form = form;
        return service_.addControl(panel, "XPanelControl", &desc, label);
    }

    static int get(KhClassicControl *control, int tag) {
        KhPanValue value{};
        value.integer.type = KH_PAN_TYPE_INTEGER;
        control->get(control, tag, &value);
        return value.integer.value;
    }
    static void set(KhClassicControl *control, int tag, int number) {
        KhPanValue value{};
        value.integer.type = KH_PAN_TYPE_INTEGER;
        value.integer.value = number;
        control->set(control, tag, &value);
    }
    static void setPointer(KhClassicControl *control, int tag, void *pointer) {
        KhPanValue value{};
        value.pointer.type = KH_PAN_TYPE_POINTER;
        value.pointer.pointer = pointer;
        control->set(control, tag, &value);
    }
    /// The control's event callback and its user data.
    static void listen(KhClassicControl *control, KhPanControlEventFunc event, void *userData) {
        setPointer(control, KH_CTL_USER_DATA, userData);
        setPointer(control, KH_CTL_USER_EVENT, reinterpret_cast<void *>(event));
    }
    static KhClassicControl *move(KhClassicControl *control, int x, int y) {
        set(control, KH_CTL_X, x);
        set(control, KH_CTL_Y, y);
        return control;
    }

private:
    const KhClassicPanelService &service_;
};

}  // namespace kestrano::test
