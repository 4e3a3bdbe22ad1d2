/*
 * Maps each line of a script to a handler and runs it. The group functions in one array supply the
 * verb rows; lookup, the spelling suggestion and the help text all walk that array, so a row added
 * to a group reaches all three. The runner trims a line, splits off the verb, finds its row and
 * hands over itself and the remaining text. Handlers reach the host and the output stream through
 * the runner.
 */
#include "headless/script.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <vector>

#include "headless/host_error.h"
#include "headless/nearest_name.h"
#include "headless/script_verbs.h"
#include "headless/script_words.h"

namespace kestrano::headless {

namespace {

constexpr ScriptVerbGroup kGroups[] = {hostVerbs,    sceneVerbs,  panelVerbs, reportVerbs,
                                       drawingVerbs, motionVerbs, objectVerbs};

// Help texts start in this column unless the verb's form reaches past it.
constexpr std::size_t kHelpColumn = 37;

// `  NAME FORM   help`, each further line of the help under the first; help
// that starts with a line break begins on the next line, in the help column.
void appendHelpLine(std::string &out, const ScriptVerb &verb) {
    std::string line = "  " + std::string(verb.name);
    if (!verb.form.empty())
        line += " " + std::string(verb.form);
    std::string_view help = verb.help;
    // A 20-character line gets its help in column 37, a 40-character one in column 42, two blanks
    // after the form.
    const std::size_t column = help.starts_with('\n') ? kHelpColumn : std::max(line.size() + 2, kHelpColumn);
    while (true) {
        const std::size_t end = help.find('\n');
        const std::string_view part = help.substr(0, end);
        if (!part.empty()) {
            // This only pads and never cuts the verb: the column can be smaller than the line only
            // if the help starts with a line break, and then the first part is empty.
            line.resize(column, ' ');
            line += part;
        }
        out += line + "\n";
        if (end == std::string_view::npos)
            return;
        help.remove_prefix(end + 1);
        line.clear();
    }
}

}  // namespace

std::span<const ScriptVerbGroup> scriptVerbGroups() { return kGroups; }

// Compares names exactly, in table order, so the first of two equal names wins.
const ScriptVerb *findScriptVerb(std::string_view name) {
    for (ScriptVerbGroup group : kGroups)
        for (const ScriptVerb &verb : group())
            if (verb.name == name)
                return &verb;
    return nullptr;
}

std::string_view nearestScriptVerb(std::string_view name) {
    std::vector<std::string_view> names;
    for (ScriptVerbGroup group : kGroups)
        for (const ScriptVerb &verb : group())
            names.push_back(verb.name);
    return nearestName(name, names);
}

std::string scriptHelp() {
    std::string out = "Script verbs (one per line; lines starting with # are comments):\n";
    for (ScriptVerbGroup group : kGroups)
        for (const ScriptVerb &verb : group())
            appendHelpLine(out, verb);
    return out;
}

ScriptRunner::ScriptRunner(HostKind kind, std::ostream &out) : host_(std::make_unique<Host>(kind)), out_(out) {
    host_->progress().setEcho(&out_);
}

ScriptRunner::~ScriptRunner() = default;

// Blank and comment lines are counted too, so numbers match the script's own lines, from 1. An
// exception ends the run; earlier lines keep their effect.
void ScriptRunner::run(std::istream &in, const std::string &name) {
    std::string line;
    int number = 0;
    while (std::getline(in, line))
        runLine(line, ++number, name);
}

void ScriptRunner::runLine(std::string_view line, int lineNumber, const std::string &name) {
    std::string_view rest = trim(line);
    if (rest.empty() || rest.front() == '#')
        return;
    std::string_view verb = nextWord(rest);
    // The unknown-verb error is thrown inside the try so that it gets the same prefix as a
    // handler's, as in `demo:3: foo: ...`.
    try {
        const ScriptVerb *row = findScriptVerb(verb);
        if (!row)
            throw HostError("unknown verb, did you mean \"" + std::string(nearestScriptVerb(verb)) + "\"?");
        row->run(*this, rest);
    } catch (const std::exception &error) {
        throw HostError(name + ":" + std::to_string(lineNumber) + ": " + std::string(verb) + ": " + error.what());
    }
}

// References taken from host() before this call dangle after it.
void ScriptRunner::restart(HostKind kind) {
    if (!host_->modules().empty())
        throw HostError("the kind must be chosen before a module is loaded");
    // One Host at a time: the old one goes before the new one is made.
    host_.reset();
    host_ = std::make_unique<Host>(kind);
    // The echo was set on the old host, so the new one needs it again.
    host_->progress().setEcho(&out_);
}

}  // namespace kestrano::headless
