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
};

/// Runs commands by their first word. A verb's handler receives the rest of
/// the line (leading blanks removed) and returns a KH_COMMAND_ code. Every
/// command is logged in order with its result, whether known or not.
class CommandRunner {
public:
    using Handler = std::function<int(std::string_view arguments)>;

    CommandRunner();
    CommandRunner(const CommandRunner &) = delete;
    CommandRunner &operator=(const CommandRunner &) = delete;

    /// Adds or replaces a verb (compared case-sensitively).
    void define(const std::string &verb, Handler handler);
    /// Runs one command; an unknown verb gives KH_COMMAND_UNKNOWN.
    int run(std::string_view command);

    const std::vector<CommandLogEntry> &log() const { return log_; }
    /// The logged command texts only, in order.
    std::vector<std::string> texts() const;
    void clearLog() { log_.clear(); }
    /// One line per command: `text -> code`.
    std::string print() const;

    /// "LW Command Interface", and the record a "LayoutGeneric" activation gets.
    KhCommandService *service() { return &service_; }
    KhGenericAccess *genericAccess() { return &generic_; }

private:
    std::vector<std::pair<std::string, Handler>> verbs_;
    std::vector<CommandLogEntry> log_;
    KhCommandService service_{};
    KhGenericAccess generic_{};
};

/// "OK", "unknown", "bad arguments", "failed" for a KH_COMMAND_ code.
const char *commandResultName(int code);

class Scene;

/// The scene commands: SelectItem, AddToSelection, ClearSelected, GoToFrame,
/// AddNull, RedrawNow. `scene` must outlive `runner`.
void defineSceneCommands(CommandRunner &runner, Scene &scene);

} // namespace kestrano::headless

#endif
