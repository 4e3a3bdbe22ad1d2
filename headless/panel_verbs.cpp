// Script verbs of open panels: setting controls, dragging sliders, pressing
// buttons, printing and closing panels.
#include <ostream>
#include <string>
#include <vector>

#include "headless/host_error.h"
#include "headless/panel_picture.h"
#include "headless/script.h"
#include "headless/script_verbs.h"
#include "headless/script_words.h"

namespace kestrano::headless {

namespace {

// `TITLE: LABEL` picks the open panel of that title when there is one (and
// leaves LABEL in `label`); else the most recently opened panel.
FormPanelModel &panelFor(Host &host, std::string_view &label) {
    std::size_t colon = label.find(": ");
    if (colon != std::string_view::npos) {
        if (FormPanelModel *panel = host.openPanel(trim(label.substr(0, colon)))) {
            label = trim(label.substr(colon + 2));
            return *panel;
        }
    }
    FormPanelModel *panel = host.openPanel();
    if (panel)
        return *panel;
    // A classic panel is open, only without that control (classicFor found none).
    if (host.classicPanels().openPanel())
        throw HostError("\"" + std::string(label) + "\": " + clickResultName(ClickResult::NoSuchControl));
    throw HostError("no panel is open");
}

// The classic panel in front reaches a label when it (or a form embedded in
// it) has that control and no form panel opened after it does.
ClassicPanelModel *classicFor(Host &host, std::string_view &label) {
    ClassicPanelModel *classic = host.classicPanels().openPanel();
    if (!classic)
        return nullptr;
    if (std::size_t colon = label.find(": "); colon != std::string_view::npos) {
        if (trim(label.substr(0, colon)) != classic->title())
            return nullptr;
        label = trim(label.substr(colon + 2));
        return classic;
    }
    for (FormPanelModel *form : host.panels().openPanels())
        if (host.classicPanels().inFront(*classic, form) && form->control(label))
            return nullptr;
    return classic->control(label) || classic->formWith(label) ? classic : nullptr;
}

// The embedded form a click on LABEL reaches, or nullptr for the panel's own
// control. Tabs share labels ("Export" is a button of one tab and a form
// control of another): a control in view is the one meant, the panel's own
// first; only then one that is not in view.
FormPanelModel *embeddedFor(const ClassicPanelModel &classic, std::string_view label) {
    const ClassicControl *own = classic.control(label);
    if (own && own->drawn)
        return nullptr;
    if (FormPanelModel *form = classic.formInViewWith(label))
        return form;
    return own ? nullptr : classic.formWith(label);
}

void reportClick(std::string_view label, ClickResult result) {
    if (result != ClickResult::Applied)
        throw HostError("\"" + std::string(label) + "\": " + clickResultName(result));
}

// A control that refuses quietly is reported and the script goes on; any
// other refusal stops it.
void report(ScriptRunner &script, std::string_view verb, std::string_view label, PanelAction action) {
    switch (action) {
    case PanelAction::Applied: return;
    case PanelAction::Disabled:
    case PanelAction::ReadOnly: script.out() << verb << " " << label << ": " << panelActionName(action) << "\n"; return;
    default: throw HostError("\"" + std::string(label) + "\": " + panelActionName(action));
    }
}

void set(ScriptRunner &script, std::string_view rest) {
    std::string_view label, value;
    splitAssignment(rest, label, value);
    if (ClassicPanelModel *classic = classicFor(script.host(), label)) {
        if (FormPanelModel *form = embeddedFor(*classic, label))
            report(script, "set", label, form->set(label, value));
        else if (classic->control(label))
            reportClick(label, classic->choose(label, value));
        else
            reportClick(label, ClickResult::NoSuchControl);
        return;
    }
    FormPanelModel &panel = panelFor(script.host(), label);
    report(script, "set", label, panel.set(label, value));
}

void track(ScriptRunner &script, std::string_view rest) {
    std::string_view label, value;
    splitAssignment(rest, label, value);
    FormPanelModel &panel = panelFor(script.host(), label);
    report(script, "track", label, panel.track(label, value));
}

void press(ScriptRunner &script, std::string_view rest) {
    std::string_view label = unquote(rest);
    requireText(label, "button label");
    if (ClassicPanelModel *classic = classicFor(script.host(), label)) {
        if (FormPanelModel *form = embeddedFor(*classic, label))
            report(script, "press", label, form->press(label));
        else if (classic->control(label))
            reportClick(label, classic->press(label));
        else
            reportClick(label, ClickResult::NoSuchControl);
        return;
    }
    FormPanelModel &panel = panelFor(script.host(), label);
    report(script, "press", label, panel.press(label));
}

FormPanelModel &openPanelTitled(ScriptRunner &script, std::string_view rest) {
    FormPanelModel *panel = script.host().openPanel(unquote(rest));
    if (!panel)
        throw HostError(rest.empty() ? std::string("no panel is open") : "no open panel \"" + std::string(rest) + "\"");
    return *panel;
}

void panel(ScriptRunner &script, std::string_view rest) { script.out() << openPanelTitled(script, rest).print(); }

void closePanel(ScriptRunner &script, std::string_view rest) { openPanelTitled(script, rest).close(); }

ClassicPanelModel &openClassic(ScriptRunner &script) {
    ClassicPanelModel *classic = script.host().classicPanels().openPanel();
    if (!classic)
        throw HostError("no classic panel is open");
    return *classic;
}

void tab(ScriptRunner &script, std::string_view rest) {
    std::string_view name = unquote(rest);
    requireText(name, "tab name");
    reportClick(name, openClassic(script).chooseTab(name));
}

// LABEL ROW [COLUMN]: the label may hold blanks, so the numbers are the last words.
void listClick(ScriptRunner &script, std::string_view rest) {
    std::vector<std::string_view> words;
    std::string_view scan = rest;
    while (!scan.empty())
        words.push_back(nextWord(scan));
    auto isNumber = [](std::string_view word) {
        return !word.empty() && word.find_first_not_of("-0123456789") == std::string_view::npos;
    };
    std::size_t numbers = 0;
    while (numbers < 2 && numbers < words.size() && isNumber(words[words.size() - 1 - numbers]))
        ++numbers;
    if (numbers == 0 || numbers == words.size())
        throw HostError("expected list-click LABEL ROW [COLUMN]");
    int row = number<int>(words[words.size() - numbers], "the row");
    int column = numbers == 2 ? number<int>(words.back(), "the column") : 0;
    std::string_view label =
        trim(rest.substr(0, static_cast<std::size_t>(words[words.size() - numbers].data() - rest.data())));
    label = unquote(label);
    reportClick(label, openClassic(script).clickList(label, row, column));
}

void panelJson(ScriptRunner &script, std::string_view) { script.out() << openClassic(script).json() << "\n"; }

// The panel in front: the classic panel unless a form panel opened after it.
void panelSnapshot(ScriptRunner &script, std::string_view rest) {
    std::string path = requiredWord(rest, "PNG file");
    noMore(rest);
    Host &host = script.host();
    ClassicPanelModel *classic = host.classicPanels().openPanel();
    FormPanelModel *form = host.panels().openPanel();
    if (classic && !host.classicPanels().inFront(*classic, form)) {
        writeClassicPanelPicture(*classic, path);
        script.out() << "panel-snapshot " << path << ": " << classic->title() << "\n";
    } else if (form) {
        writeFormPanelPicture(*form, path);
        script.out() << "panel-snapshot " << path << ": " << form->title() << "\n";
    } else {
        throw HostError("no panel is open");
    }
}

constexpr ScriptVerb kVerbs[] = {
    {"set", "[TITLE:] LABEL = VALUE",
     "set a control on the open panel (of that title);\nset [TITLE:] \"LABEL\" VALUE the same", set},
    {"track", "LABEL = VALUE", "a slider drag (track event)", track},
    {"press", "LABEL", "press a button", press},
    {"panel", "[TITLE]", "print the open panel", panel},
    {"close-panel", "[TITLE]", "close the open panel", closePanel},
    {"tab", "NAME", "choose that tab of the open classic panel's tab control, as a click does", tab},
    {"list-click", "LABEL ROW [COLUMN]", "click a row (0-based) of the classic panel's list of that label", listClick},
    {"panel-json", "", "print the open classic panel as one JSON object", panelJson},
    {"panel-snapshot", "FILE.png", "write a picture of the panel in front as PNG", panelSnapshot},
};

}  // namespace

std::span<const ScriptVerb> panelVerbs() { return kVerbs; }

}  // namespace kestrano::headless
