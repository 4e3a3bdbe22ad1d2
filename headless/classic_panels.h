// "LWPanelServices 2" classic panels held as data: the module makes controls
// by the host's type names, places them at pixel positions, draws and erases
// them, and a test or script clicks.
#ifndef KESTRANO_HEADLESS_CLASSIC_PANELS_H
#define KESTRANO_HEADLESS_CLASSIC_PANELS_H

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/classic_panels.h"

namespace kestrano::headless {

class FormPanels;
class FormPanelModel;
class ClassicPanels;

/// One control of a classic panel; `kind` is the host's control type name
/// ("TabChoiceControl", "PopupControl", "MultiListBoxControl",
/// "ButtonControl", "XPanelControl").
struct ClassicControl {
    /// The record the module holds, with the host's functions.
    KhClassicControl record{};
    std::string kind;
    std::string label;
    int x = 0, y = 0, width = 0, height = 0;
    int value = 0;
    /// Erased controls keep their place and value but are not shown.
    bool drawn = true;
    std::vector<std::string> choices;
    int visibleRows = 0;
    std::vector<int> columnWidths;
    /// The row the last click selected, -1 for none.
    int selectedRow = -1;
    /// Where the last click fell, in panel pixels.
    int mouseX = 0, mouseY = 0;
    /// The module's event callback and its user data (control attributes).
    KhPanControlEventFunc event = nullptr;
    void *userData = nullptr;
    /// A list's callbacks; they are given the panel's user data.
    KhPanListCountFunc count = nullptr;
    KhPanListCellFunc cell = nullptr;
    /// The form panel an "XPanelControl" embeds; the module owns it.
    void *form = nullptr;
};

/// What an artist's click on a classic panel gave.
enum class ClickResult { Applied, NoSuchControl, NoSuchChoice, NotThatKind, Closed, Erased };
const char *clickResultName(ClickResult result);

class ClassicPanelModel {
public:
    const std::string &title() const { return title_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool isOpen() const { return open_; }
    const std::vector<std::unique_ptr<ClassicControl>> &controls() const { return controls_; }
    /// The first drawn control of that label (of that kind, when given), else
    /// the first erased one, or nullptr. Erased controls take no clicks.
    ClassicControl *control(std::string_view label, std::string_view kind = {}) const;
    /// The name of the chosen tab of the first tab control, or "" when there is none.
    std::string tab() const;

    /// The artist's clicks: a tab by name, a popup choice by name or index,
    /// a button, a list row (0-based; a row past the list selects none) in a
    /// column (the mouse falls in that column; a column past the list's
    /// falls in the first).
    ClickResult chooseTab(std::string_view name);
    ClickResult choose(std::string_view label, std::string_view choice);
    ClickResult press(std::string_view label);
    ClickResult clickList(std::string_view label, int row, int column);

    /// The rows of a list as the host draws them now.
    std::vector<std::vector<std::string>> rows(const ClassicControl &list) const;
    /// The column titles of a list, as the module names them ("" where it gives none).
    std::vector<std::string> columnTitles(const ClassicControl &list) const;
    /// The embedded form panel of an "XPanelControl", or nullptr when it is gone.
    FormPanelModel *form(const ClassicControl &control) const;
    /// The embedded form panel that has a control of that label, or nullptr.
    FormPanelModel *formWith(std::string_view label) const;
    /// The same among the embedded forms drawn now only, or nullptr.
    FormPanelModel *formInViewWith(std::string_view label) const;

    /// {"title", "width", "height", "tab", "controls": [...]} on one line.
    std::string json() const;

private:
    friend class ClassicPanels;
    friend struct ClassicPanelsCalls;
    ClassicPanelModel(ClassicPanels &owner, std::string title) : owner_(owner), title_(std::move(title)) {}
    void fire(ClassicControl &control);
    int rowCount(const ClassicControl &list) const;

    ClassicPanels &owner_;
    std::string title_;
    int x_ = 0, y_ = 0, width_ = 400, height_ = 300;
    void *userData_ = nullptr;
    bool open_ = false;
    /// Form panels open when this one opened: panels opened later are in front of it.
    std::set<FormPanelModel *> formsOpenBefore_;
    std::vector<std::unique_ptr<ClassicControl>> controls_;
};

struct ClassicPanelsCalls;

/// Every classic panel of the host and the "LWPanelServices 2" record. At
/// most one exists at a time: the record's functions reach it through a
/// process-wide pointer and answer nothing when there is none.
class ClassicPanels {
public:
    /// `forms` (borrowed) holds the form panels the module embeds.
    explicit ClassicPanels(FormPanels &forms);
    ~ClassicPanels();
    ClassicPanels(const ClassicPanels &) = delete;
    ClassicPanels &operator=(const ClassicPanels &) = delete;

    KhClassicPanelService *service() { return &service_; }
    FormPanels &forms() { return forms_; }

    /// The most recently opened classic panel still open, or nullptr.
    ClassicPanelModel *openPanel() const;
    /// True when `form` was opened after the classic panel, so it is in front of it.
    bool inFront(const ClassicPanelModel &panel, FormPanelModel *form) const;
    /// Closes every panel as a host does before the module unloads: no callback runs any more.
    void closeAll();

private:
    friend struct ClassicPanelsCalls;
    friend class ClassicPanelModel;
    ClassicPanelModel *lookup(KhClassicPanel *panel) const;
    ClassicControl *lookup(KhClassicControl *control) const;
    ClassicPanelModel *panelOf(const ClassicControl &control) const;

    FormPanels &forms_;
    std::vector<std::unique_ptr<ClassicPanelModel>> panels_;
    std::vector<ClassicPanelModel *> openOrder_;
    KhClassicPanelService service_{};
};

}  // namespace kestrano::headless

#endif
