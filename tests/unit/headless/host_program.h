// Runs the built kestrano-host program and collects what it prints.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace kestrano::testing {

struct HostRun {
    int status = -1;
    std::string out;
};

/// Runs kestrano-host with `arguments` (quoted as the shell wants them), its
/// error output discarded, or with `withErrors` taken into `out` after what
/// it printed. `status` is the exit code, -1 when it did not exit.
inline HostRun runHostProgram(const std::string &arguments, bool withErrors = false) {
    HostRun run;
#ifdef _WIN32
    // cmd.exe wants a Windows path, and drops the outermost pair of quotes.
    const std::string program = std::filesystem::absolute(KESTRANO_HOST_PATH).make_preferred().string();
    const std::string command = "\"\"" + program + "\" " + arguments + (withErrors ? " 2>&1\"" : " 2>NUL\"");
    FILE *pipe = _popen(command.c_str(), "r");
#else
    const std::string command =
        std::string("\"") + KESTRANO_HOST_PATH + "\" " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
    FILE *pipe = popen(command.c_str(), "r");
#endif
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, got);
#ifdef _WIN32
    run.status = _pclose(pipe);
#else
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return run;
}

}  // namespace kestrano::testing
