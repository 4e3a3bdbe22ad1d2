// Script verbs of the host itself: its kind, modules, servers, commands and
// the answers it gives to questions.
#include <ostream>
#include <string>

#include "headless/fifo.h"
#include "headless/host_error.h"
#include "headless/peak_memory.h"
#include "headless/script.h"
#include "headless/script_verbs.h"
#include "headless/script_words.h"

namespace kestrano::headless {

namespace {

// The word is parsed before the restart, so an unknown kind leaves the running host as it was.
void kind(ScriptRunner &script, std::string_view rest) {
    std::optional<HostKind> kind = parseHostKind(trim(rest));
    if (!kind)
        throw HostError("unknown host kind \"" + std::string(rest) + "\"");
    script.restart(*kind);
}

void module(ScriptRunner &script, std::string_view rest) {
    requireText(rest, "module path");
    script.host().loadModule(std::string(unquote(rest)));
}

void unload(ScriptRunner &script, std::string_view) { script.host().unloadModules(); }

void servers(ScriptRunner &script, std::string_view) { script.out() << script.host().servers().print(); }

// Shared by `activate` and `generic`. nextWord takes the name off the front of `rest`; what
// remains is the version, and when nothing remains the version offered for that class is used.
void activateClass(ScriptRunner &script, const std::string &className, std::string_view rest) {
    std::string name(nextWord(rest));
    requireText(name, "server name");
    int version = rest.empty() ? ModuleServers::offeredVersion(className) : number<int>(rest, "the version");
    int result = script.host().activate(className, name, version);
    script.out() << "activate " << className << " " << name << " " << version << " -> ";
    // Not found is the host's own answer and is printed in words; other results are printed as
    // their number. Neither one throws, so the script goes on.
    if (result == kActivateNotFound)
        script.out() << "not found\n";
    else
        script.out() << result << "\n";
}

void activate(ScriptRunner &script, std::string_view rest) {
    std::string className(nextWord(rest));
    // `rest` has lost its first word by now and holds NAME [VERSION].
    activateClass(script, className, rest);
}

void generic(ScriptRunner &script, std::string_view rest) { activateClass(script, KH_CLASS_LAYOUT_GENERIC, rest); }

void command(ScriptRunner &script, std::string_view rest) {
    requireText(rest, "command text");
    // A command that fails does not throw here: the name of its result is printed, so a script's
    // output can show an expected failure.
    int result = script.host().runCommand(rest);
    script.out() << "command " << rest << " -> " << commandResultName(result) << "\n";
}

// Each word is queued as soon as it is parsed. In "yes no maybe" the first two are already queued
// when the third throws.
void answer(ScriptRunner &script, std::string_view rest) {
    requireText(rest, "answer");
    while (!rest.empty()) {
        std::string_view word = nextWord(rest);
        std::optional<Answer> answer = parseAnswer(word);
        if (!answer)
            throw HostError("an answer is yes, no, cancel or all, not \"" + std::string(word) + "\"");
        script.host().answers().push_back(*answer);
    }
}

void progressCancel(ScriptRunner &script, std::string_view rest) {
    // Steps count from 1, so 0 and negative numbers are refused before they reach the progress
    // service.
    const int step = number<int>(rest, "the step");
    if (step < 1)
        throw HostError("the step to cancel at is 1 or more");
    script.host().progress().cancelAt(step);
}

void echo(ScriptRunner &script, std::string_view rest) { script.out() << rest << "\n"; }

void fifo(ScriptRunner &script, std::string_view rest) {
    requireText(rest, "FIFO path");
    const std::string path(unquote(rest));
    // The ending tells a platform that has no FIFOs from a path that could not be used.
    if (!makeFifo(path))
        throw HostError("cannot make a FIFO at \"" + path + "\"" + (fifosSupported() ? "" : " (no FIFOs here)"));
    (void)script;
}

void memory(ScriptRunner &script, std::string_view) {
    script.out() << "peak memory: " << peakMemoryBytes() << " bytes\n";
}

// Each row holds the verb, its argument form, its help text and the function that runs it. A new
// verb needs a function above and a row here.
constexpr ScriptVerb kVerbs[] = {
    {"kind", "layout|modeler|screamernet", "restart as that kind of host (before load)", kind},
    {"module", "PATH", "load and start a module", module},
    {"unload", "", "close panels, shut down and unload modules", unload},
    {"servers", "", "print the server table", servers},
    {"activate", "CLASS NAME [VERSION]", "activate a server, print the result", activate},
    {"generic", "SERVER", "activate a LayoutGeneric server", generic},
    {"command", "TEXT", "send a host command, print its result", command},
    {"answer", "yes|no|cancel|all ...", "queue answers for questions", answer},
    {"progress-cancel", "STEP", "the next progress monitor is cancelled at that step (1-based)", progressCancel},
    {"fifo", "PATH", "make a FIFO (where the platform has them)", fifo},
    {"memory", "", "print the process's peak memory in bytes", memory},
    {"echo", "TEXT", "print TEXT", echo},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const ScriptVerb> hostVerbs() { return kVerbs; }

}  // namespace kestrano::headless
