/*
 * Turns command text into handler calls and keeps a log of the outcomes. Text from the module
 * enters through a static function that finds the runner in a process-wide pointer, while host
 * code can call run directly. The commands now running form a stack of log indexes, so a handler
 * may send further commands and a note still lands on the innermost one.
 */
#include "headless/command_runner.h"
#include "headless/text_scan.h"

#include <cstdio>

namespace kestrano::headless {

namespace {

// The runner "LW Command Interface" runs commands on: the one alive now.
CommandRunner *currentRunner = nullptr;

int runOn(CommandRunner *runner, const char *command) {
    if (!runner)
        return KH_COMMAND_FAILED;
    // Nothing may escape into the module's stack frames.
    try {
        // A null command is run as empty text, so it is logged too.
        return runner->run(command ? command : "");
    } catch (...) {
        return KH_COMMAND_FAILED;
    }
}

}  // namespace

int CommandRunner::runFromHostFunction(const char *command) { return runOn(currentRunner, command); }

const char *commandResultName(int code) {
    switch (code) {
    case KH_COMMAND_OK: return "OK";
    case KH_COMMAND_UNKNOWN: return "unknown";
    case KH_COMMAND_BAD_ARGUMENTS: return "bad arguments";
    case KH_COMMAND_FAILED: return "failed";
    }
    return "?";
}

CommandRunner::CommandRunner() { currentRunner = this; }

// Destroying an older runner leaves the newer one in service. Destroying the current one leaves
// none, even if an older runner is still alive.
CommandRunner::~CommandRunner() {
    if (currentRunner == this)
        currentRunner = nullptr;
}

void CommandRunner::define(const std::string &verb, Handler handler) {
    for (auto &entry : verbs_)
        if (entry.first == verb) {
            entry.second = std::move(handler);
            return;
        }
    verbs_.emplace_back(verb, std::move(handler));
}

int CommandRunner::run(std::string_view command) {
    std::string_view text = trim(command);
    // "AddNull  Left" splits into the verb "AddNull" and the arguments "Left".
    size_t end = 0;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    std::string_view verb = text.substr(0, end);
    std::string_view arguments = trim(text.substr(end));

    // Logged before it runs, so commands a handler sends in turn follow it.
    size_t index = log_.size();
    // The entry is reached by index afterwards, because nested commands append to log_ and may
    // move its entries.
    log_.push_back({std::string(command), KH_COMMAND_UNKNOWN, {}});
    int result = KH_COMMAND_UNKNOWN;
    running_.push_back(index);
    try {
        for (auto &entry : verbs_)
            if (entry.first == verb) {
                result = entry.second(arguments);
                break;
            }
    } catch (...) {
        // The index must leave the stack on a throw too, or later notes would land on this
        // finished command.
        running_.pop_back();
        log_[index].result = KH_COMMAND_FAILED;
        throw;
    }
    running_.pop_back();
    log_[index].result = result;
    return result;
}

void CommandRunner::note(const std::string &text) {
    lastNote_ = text;
    if (!running_.empty())
        log_[running_.back()].note = text;
}

std::vector<std::string> CommandRunner::texts() const {
    std::vector<std::string> result;
    for (const CommandLogEntry &entry : log_)
        result.push_back(entry.text);
    return result;
}

std::string CommandRunner::print() const {
    std::string out;
    for (const CommandLogEntry &entry : log_)
        out += entry.text + " -> " + commandResultName(entry.result) +
               (entry.note.empty() ? "" : " (" + entry.note + ")") + "\n";
    return out;
}

}  // namespace kestrano::headless
