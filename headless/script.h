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
/// names the script, the line number and the verb. The verbs are the rows of
/// the script verb table (script_verbs.h); scriptHelp() lists them.
class ScriptRunner {
public:
    ScriptRunner(HostKind kind, std::ostream &out);
    ~ScriptRunner();

    /// Runs every line of `in`; `name` is used in error texts.
    void run(std::istream &in, const std::string &name);
    /// Runs one line (blank and '#' lines do nothing).
    void runLine(std::string_view line, int lineNumber, const std::string &name = "script");

    Host &host() { return *host_; }
    /// Where the verbs print.
    std::ostream &out() { return out_; }
    /// Replaces the host with a fresh one of another kind; throws HostError
    /// once a module is loaded.
    void restart(HostKind kind);

private:
    std::unique_ptr<Host> host_;
    std::ostream &out_;
};

/// Every verb with its form and help line, for --help.
std::string scriptHelp();

}  // namespace kestrano::headless

#endif
