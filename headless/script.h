// The line-based script that kestrano-host runs: one verb per line, '#' comments.
#ifndef KESTRANO_HEADLESS_SCRIPT_H
#define KESTRANO_HEADLESS_SCRIPT_H

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "headless/host.h"

namespace kestrano::headless {

/// Runs script lines against one Host, writing what the verbs print to `out`
/// (borrowed). A line that cannot be carried out throws HostError whose text
/// names the script and the line number.
///
/// Verbs: kind, module, unload, servers, activate, generic, add-object,
/// add-null, add-partigon, add-camera, add-light, add-bone, select,
/// remove-item, position, rotation, preview, fps, content, rendering, goto,
/// time, save, load, particles, particle, describe, envelopes, command, set,
/// track, press, panel, close-panel, answer, messages, commands, scene,
/// print, echo, and the drawing and node verbs of runDrawingVerb
/// (scriptHelp() and drawingVerbsHelp() give their forms).
class ScriptRunner {
public:
    ScriptRunner(HostKind kind, std::ostream &out);
    ~ScriptRunner();

    /// Runs every line of `in`; `name` is used in error texts.
    void run(std::istream &in, const std::string &name);
    /// Runs one line (blank and '#' lines do nothing).
    void runLine(std::string_view line, int lineNumber, const std::string &name = "script");

    Host &host() { return *host_; }

private:
    void execute(std::string_view verb, std::string_view rest);
    FormPanelModel &panelFor(std::string_view &label);

    std::unique_ptr<Host> host_;
    std::ostream &out_;
};

/// The verbs and their forms, for --help.
const char *scriptHelp();

} // namespace kestrano::headless

#endif
