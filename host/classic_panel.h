#pragma once
// A classic panel ("LWPanelServices 2") seen from a handler: controls placed
// at pixel positions, drawn and erased by the module, clicks told to a listener.

#include <memory>
#include <span>
#include <string>

#include "hostapi/panels.h"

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
    /// The text of a cell; the listener keeps it until the next call.
    virtual const char *cellText(KhClassicControl *list, int row, int column) = 0;
    /// A list click: the row (-1 for none) and column.
    virtual void rowSelected(KhClassicControl *list, int row, int column) = 0;
};

/// One classic panel the module created; destroying it destroys the host's.
class ClassicPanel {
public:
    /// None without the host's classic panel service or when the host refuses.
    /// `listener` is borrowed and must outlive the panel.
    static std::unique_ptr<ClassicPanel> create(const char *title, ClassicPanelListener &listener);
    ~ClassicPanel();
    ClassicPanel(const ClassicPanel &) = delete;
    ClassicPanel &operator=(const ClassicPanel &) = delete;

    void setSize(int width, int height);
    KhClassicControl *tabChoice(const char *label, std::span<const char *const> names);
    KhClassicControl *popup(const char *label, std::span<const char *const> choices);
    KhClassicControl *list(const char *label, int width, int visibleRows, std::span<const int> columnWidths);
    KhClassicControl *button(const char *label);
    /// Embeds a form panel; the caller keeps owning it.
    KhClassicControl *formPanel(const char *label, KhPanel *form);

    void move(KhClassicControl *control, int x, int y);
    int getInt(KhClassicControl *control) const;
    void setInt(KhClassicControl *control, int value);
    void draw(KhClassicControl *control);
    void erase(KhClassicControl *control);
    void redraw(KhClassicControl *control);
    void redrawAll();
    bool open(int flags);

private:
    ClassicPanel(const KhClassicPanelService &service, KhClassicPanel *panel, ClassicPanelListener &listener)
        : service_(service), panel_(panel), listener_(listener) {}
    static void eventThunk(void *self, KhClassicControl *control);
    static int countThunk(void *self, KhClassicControl *control);
    static const char *textThunk(void *self, KhClassicControl *control, int row, int column);
    static void selectThunk(void *self, KhClassicControl *control, int row, int column);

    const KhClassicPanelService &service_;
    KhClassicPanel *panel_;
    ClassicPanelListener &listener_;
};

}  // namespace kestrano::host
