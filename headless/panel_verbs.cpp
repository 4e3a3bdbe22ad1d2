// Script verbs of open panels: setting controls, dragging sliders, pressing
// buttons, printing and closing panels.
#include <ostream>
#include <string>

#include "headless/host_error.h"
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
    if (!panel)
        throw HostError("no panel is open");
    return *panel;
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

constexpr ScriptVerb kVerbs[] = {
    {"set", "[TITLE:] LABEL = VALUE",
     "set a control on the open panel (of that title);\nset [TITLE:] \"LABEL\" VALUE the same", set},
    {"track", "LABEL = VALUE", "a slider drag (track event)", track},
    {"press", "LABEL", "press a button", press},
    {"panel", "[TITLE]", "print the open panel", panel},
    {"close-panel", "[TITLE]", "close the open panel", closePanel},
};

}  // namespace

std::span<const ScriptVerb> panelVerbs() { return kVerbs; }

}  // namespace kestrano::headless
