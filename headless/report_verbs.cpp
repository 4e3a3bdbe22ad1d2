// Script verbs that print what the host holds: messages, commands, the scene,
// or everything.
#include <ostream>
#include <string>

#include "headless/host_error.h"
#include "headless/script.h"
#include "headless/script_verbs.h"
#include "headless/script_words.h"

namespace kestrano::headless {

namespace {

void messages(ScriptRunner &script, std::string_view) { script.out() << script.host().messages().print(); }

void commands(ScriptRunner &script, std::string_view) { script.out() << script.host().commands().print(); }

void scene(ScriptRunner &script, std::string_view) { script.out() << script.host().scene().print(); }

// Pairs a word with a plain function pointer; the lambdas below capture nothing, so they convert
// to it and the table can be constexpr.
struct Printout {
    std::string_view what;
    std::string (*print)(Host &host);
};

constexpr Printout kPrintouts[] = {
    {"messages", [](Host &host) { return host.messages().print(); }},
    {"commands", [](Host &host) { return host.commands().print(); }},
    {"panel", [](Host &host) { return host.panels().printOpen(); }},
    {"scene", [](Host &host) { return host.scene().print(); }},
    {"servers", [](Host &host) { return host.servers().print(); }},
    {"all", [](Host &host) { return host.print(); }},
    {"", [](Host &host) { return host.print(); }},
};

// The word must match a table entry exactly once the blanks around it are trimmed; anything else
// throws with the list of choices. A new entry in kPrintouts therefore also belongs in that
// message and in the argument text of the print verb below.
void print(ScriptRunner &script, std::string_view rest) {
    std::string_view what = trim(rest);
    for (const Printout &printout : kPrintouts)
        if (printout.what == what) {
            script.out() << printout.print(script.host());
            return;
        }
    throw HostError("print messages, commands, panel, scene, servers or all");
}

// Each row holds the verb's name, its arguments, its help text and the function to run.
constexpr ScriptVerb kVerbs[] = {
    {"messages", "", "the messages and questions shown, with their answers", messages},
    {"commands", "", "every command the module sent, and its result", commands},
    {"scene", "", "the scene: items, time, preview range", scene},
    {"print", "[messages|commands|panel|scene|servers|all]", "\nthat part of the host's state, or all of it", print},
};

}  // namespace

// The span points at the constant table above, which lives as long as the program, so callers may
// keep it.
std::span<const ScriptVerb> reportVerbs() { return kVerbs; }

}  // namespace kestrano::headless
