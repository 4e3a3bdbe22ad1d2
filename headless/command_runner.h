// The host's text commands: a table of verbs, and the log of every command sent.
#ifndef KESTRANO_HEADLESS_COMMAND_RUNNER_H
#define KESTRANO_HEADLESS_COMMAND_RUNNER_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/commands.h"

namespace kestrano::headless {

struct CommandLogEntry {
    std::string text;
    int result = KH_COMMAND_OK;
    /// Why the host refused or failed the command, when it says.
    std::string note;
};

/// Runs commands by their first word. A verb's handler receives the rest of
/// the line (leading blanks removed) and returns a KH_COMMAND_ code. Every
/// command is logged in order with its result, whether known or not.
class CommandRunner {
public:
    using Handler = std::function<int(std::string_view arguments)>;

    /// The runner made last that is still alive runs what the host's command
    /// function is given.
    CommandRunner();
    ~CommandRunner();
    CommandRunner(const CommandRunner &) = delete;
    CommandRunner &operator=(const CommandRunner &) = delete;

    /// Adds or replaces a verb (compared case-sensitively).
    void define(const std::string &verb, Handler handler);
    /// Runs one command; an unknown verb gives KH_COMMAND_UNKNOWN.
    int run(std::string_view command);

    /// Notes a reason on the log entry of the innermost command running now
    /// (nothing when none runs).
    void note(const std::string &text);
    /// The last note given, also outside a command (the host's own calls use it).
    const std::string &lastNote() const { return lastNote_; }
    void clearNote() { lastNote_.clear(); }

    const std::vector<CommandLogEntry> &log() const { return log_; }
    /// The logged command texts only, in order.
    std::vector<std::string> texts() const;
    void clearLog() { log_.clear(); }
    /// One line per command: `text -> code`, and ` (note)` when there is one.
    std::string print() const;

    /// "LW Command Interface": the host's command function, which runs on
    /// the current runner (KH_COMMAND_FAILED with none).
    static KhCommandFunc function() { return runFromHostFunction; }

private:
    static int runFromHostFunction(const char *command);

    std::vector<std::pair<std::string, Handler>> verbs_;
    std::vector<CommandLogEntry> log_;
    std::vector<std::size_t> running_;
    std::string lastNote_;
};

/// "OK", "unknown", "bad arguments", "failed" for a KH_COMMAND_ code.
const char *commandResultName(int code);

class Scene;

/// The scene commands: SelectItem, AddToSelection, ClearSelected, AddNull,
/// AddPartigon, Rename, RedrawNow. `scene` must outlive `runner`.
void defineSceneCommands(CommandRunner &runner, Scene &scene);
/// "Position", "Rotation", "Scale", "PivotPosition" (the first selected
/// item's values now), "CreateKey" and "DeleteKey" (its keys at a time in seconds).
void defineMotionCommands(CommandRunner &runner, Scene &scene);

}  // namespace kestrano::headless

#endif
