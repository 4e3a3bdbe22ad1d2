// The table of script verbs: one row per verb, grouped by what the verbs work on.
#ifndef KESTRANO_HEADLESS_SCRIPT_VERBS_H
#define KESTRANO_HEADLESS_SCRIPT_VERBS_H

#include <span>
#include <string_view>

namespace kestrano::headless {

class ScriptRunner;

/// One script verb: its name, the form of its arguments and the help line
/// that --help shows, and its handler. The handler gets the rest of the line
/// after the verb, trimmed; it throws HostError for a line it cannot carry
/// out, and the runner adds the script, the line number and the verb.
/// A '\n' in `help` continues it on a line of its own, indented as the first.
struct ScriptVerb {
    std::string_view name;
    std::string_view form;
    std::string_view help;
    void (*run)(ScriptRunner &script, std::string_view rest);
};

/// The groups of the table, in the order --help lists them. A new verb is a
/// row in the group of what it works on; a new group is one more entry in
/// scriptVerbGroups().
std::span<const ScriptVerb> hostVerbs();     // kind, modules, servers, commands, answers
std::span<const ScriptVerb> sceneVerbs();    // items, time, scene files, particles, envelopes
std::span<const ScriptVerb> panelVerbs();    // controls of open panels
std::span<const ScriptVerb> reportVerbs();   // printing the host's state
std::span<const ScriptVerb> drawingVerbs();  // redraws, snapshots, surfaces, nodes
std::span<const ScriptVerb> objectVerbs();   // object geometry, rendering
std::span<const ScriptVerb> motionVerbs();   // motion keys, transforms, points after displacement

using ScriptVerbGroup = std::span<const ScriptVerb> (*)();
std::span<const ScriptVerbGroup> scriptVerbGroups();

/// The row of that verb, or nullptr.
const ScriptVerb *findScriptVerb(std::string_view name);
/// The verb whose name is nearest to a mistyped `name`.
std::string_view nearestScriptVerb(std::string_view name);

}  // namespace kestrano::headless

#endif
