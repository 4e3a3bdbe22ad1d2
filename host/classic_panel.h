#pragma once
// A classic panel ("LWPanelServices 2") seen from a handler: controls made by
// the host's type names, placed at pixel positions, drawn and erased by the
// module, clicks told to a listener.

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "hostapi/classic_panels.h"

namespace kestrano::host {

/// What a classic panel tells its owner. Called from the host's callbacks
/// inside a guard: exceptions never reach the host.
class ClassicPanelListener {
public:
    virtual ~ClassicPanelListener() = default;
    /// A button, tab or popup was clicked.
    virtual void clicked(KhClassicControl *control) = 0;
    /// The rows a list shows now.
    virtual int rowCount(KhClassicControl *list) = 0;
    /// The text of a cell (row -1: the column's title); the listener keeps it
    /// until the next call.
    virtual const char *cellText(KhClassicControl *list, int row, int column) = 0;
    /// A list click: the row (-1 for none) and column.
    virtual void rowSelected(KhClassicControl *list, int row, int column) = 0;
};

/// One classic panel the module created; destroying it destroys the host's.
class ClassicPanel {
public:
    /// Lists a panel can hold: the host's list callbacks name no control, so
    /// each list has callbacks of its own.
    static constexpr int kMaxLists = 8;
    /// Columns a multi-column list can have on the host.
    static constexpr int kMaxColumns = 8;

    /// None without the host's classic panel service or when the host refuses.
    /// `listener` is borrowed and must outlive the panel.
    static std::unique_ptr<ClassicPanel> create(const char *title, ClassicPanelListener &listener);
    ~ClassicPanel();
    ClassicPanel(const ClassicPanel &) = delete;
    ClassicPanel &operator=(const ClassicPanel &) = delete;

    void setSize(int width, int height);
    /// The controls below are null when the host cannot make them; every
    /// operation on a null control does nothing.
    KhClassicControl *tabChoice(const char *label, std::span<const char *const> names);
    KhClassicControl *popup(const char *label, std::span<const char *const> choices);
    /// A multi-column list (at most kMaxColumns columns of the given pixel
    /// widths); null past kMaxLists lists.
    KhClassicControl *list(const char *label, int width, int visibleRows, std::span<const int> columnWidths);
    KhClassicControl *button(const char *label);
    /// Embeds a form panel ("XPanelControl"); the caller keeps owning it.
    KhClassicControl *formPanel(const char *label, void *form);

    void move(KhClassicControl *control, int x, int y);
    int getInt(KhClassicControl *control) const;
    void setInt(KhClassicControl *control, int value);
    void draw(KhClassicControl *control);
    void erase(KhClassicControl *control);
    void redraw(KhClassicControl *control);
    void redrawAll();
    /// Shows the panel with the host's open flags (KH_PAN_OPEN_...).
    bool open(int flags);

private:
    struct List {
        KhClassicControl *control = nullptr;
        bool taken = false;
        std::vector<int> columnWidths;
    };

    ClassicPanel(const KhClassicPanelService &service, ClassicPanelListener &listener)
        : service_(service), listener_(listener) {}
    KhClassicControl *add(const char *typeName, KhPanControlDesc &desc, const char *label, bool hasEvents);
    const char **choiceList(std::span<const char *const> names);
    int intAttribute(KhClassicControl *control, int tag) const;
    void setIntAttribute(KhClassicControl *control, int tag, int value);
    void setPointerAttribute(KhClassicControl *control, int tag, void *value);
    void drawControl(KhClassicControl *control, int mode);
    const List *listOf(const KhClassicControl *control) const;
    int columnUnderMouse(const List &list) const;

    static void eventThunk(KhClassicControl *control, void *self);
    template <std::size_t Slot>
    static int countThunk(void *self);
    template <std::size_t Slot>
    static const char *cellThunk(void *self, int row, int column);
    template <std::size_t Slot>
    static int columnWidthThunk(void *self, int column);
    struct ListCallbacks;

    const KhClassicPanelService &service_;
    KhClassicPanel *panel_ = nullptr;
    ClassicPanelListener &listener_;
    /// The host reads a choice control's names for as long as it lives.
    std::vector<std::unique_ptr<const char *[]>> choiceLists_;
    std::array<List, kMaxLists> lists_;
};

}  // namespace kestrano::host
