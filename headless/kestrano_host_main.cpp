// kestrano-host: runs host scripts against a module, lists a module's servers,
// and inspects frame files.
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "headless/frame_dump.h"
#include "headless/host_error.h"
#include "headless/script.h"
#include "headless/sequence_check.h"

namespace {

using namespace kestrano::headless;

void usage(std::ostream &out) {
    out << "usage:\n"
           "  kestrano-host run SCRIPT [--kind layout|modeler|screamernet]\n"
           "  kestrano-host servers MODULE [--kind layout|modeler|screamernet]\n"
           "  kestrano-host inspect FILE [--records N|all] [--lod PERCENT]\n"
           "  kestrano-host inspect FILE.sd [--records N|all] [--frame K]\n"
           "  kestrano-host check FRAME-FILE [--json] [--lod P]\n\n"
        << scriptHelp();
}

// Reads `--kind K` from the arguments after the command's one operand.
bool parseKind(int argc, char **argv, int first, HostKind &kind) {
    // Options come as name and value, so a last --kind without a value is itself reported as
    // unexpected. When --kind is repeated, the last one counts; with none, kind keeps what the
    // caller put in it.
    for (int i = first; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--kind" || i + 1 >= argc) {
            std::cerr << "kestrano-host: unexpected argument \"" << argv[i] << "\"\n";
            return false;
        }
        // Steps onto the value, so the message below names the value and the loop's own ++i moves
        // on to the next option.
        std::optional<HostKind> parsed = parseHostKind(argv[++i]);
        if (!parsed) {
            std::cerr << "kestrano-host: unknown host kind \"" << argv[i] << "\"\n";
            return false;
        }
        kind = *parsed;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        usage(std::cerr);
        return 2;
    }
    std::string_view command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        usage(std::cout);
        return 0;
    }
    // These two commands parse their own arguments: for "inspect a.md", argc is 3 and they receive
    // one argument, a.md. Their result is the exit status.
    if (command == "inspect")
        return inspectCommand(argc - 2, argv + 2, std::cout, std::cerr);
    if (command == "check")
        return checkCommand(argc - 2, argv + 2, std::cout, std::cerr);
    // Bad usage ends with 2, while a script or module that fails ends with 1.
    if ((command != "run" && command != "servers") || argc < 3) {
        usage(std::cerr);
        return 2;
    }
    HostKind kind = HostKind::Layout;
    if (!parseKind(argc, argv, 3, kind))
        return 2;
    try {
        // Built inside the try, so an exception while setting up the host is also reported, and
        // the runner is already destroyed when the handler prints.
        ScriptRunner runner(kind, std::cout);
        if (command == "servers") {
            runner.host().loadModule(argv[2]);
            std::cout << runner.host().servers().print();
            return 0;
        }
        std::ifstream script(argv[2]);
        if (!script) {
            std::cerr << "kestrano-host: cannot open script " << argv[2] << "\n";
            return 1;
        }
        runner.run(script, argv[2]);
        std::cout.flush();
        return 0;
    } catch (const std::exception &error) {
        // Sends out what was printed before the failure ahead of the error line.
        std::cout.flush();
        std::cerr << "kestrano-host: " << error.what() << "\n";
        return 1;
    }
}
