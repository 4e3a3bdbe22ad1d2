#include "headless/host_command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "core/version.h"
#include "headless/dump_options.h"
#include "headless/exit_status.h"
#include "headless/frame_dump.h"
#include "headless/host_kind.h"
#include "headless/nearest_name.h"
#include "headless/open_failure.h"
#include "headless/script.h"
#include "headless/sequence_check.h"
#include "hostapi/module.h"

namespace kestrano::headless {

namespace {

// What may stand first besides a command's name.
constexpr std::array<std::string_view, 3> kTopOptions = {"--help", "-h", "--version"};

constexpr const char *kKindHelp = "the host kind: layout (the default), modeler or screamernet";

// Everything a command line can ask for, filled by the parse.
struct Request {
    std::string operand;  // the script, module or file
    std::optional<std::string> kind;
    InspectArguments inspect;
    CheckOptions check;
    std::optional<std::string> lod;
    std::string helpTopic;
};

HostKind hostKindValue(const std::optional<std::string> &text) {
    if (!text)
        return HostKind::Layout;
    const std::optional<HostKind> kind = parseHostKind(*text);
    if (!kind)
        throw UsageError("unknown host kind \"" + *text + "\", one of layout, modeler, screamernet");
    return *kind;
}

void addKind(CLI::App &command, Request &request) {
    command.add_option("--kind", request.kind, kKindHelp)->type_name("KIND");
}

void addVersion(CLI::App &command) { command.set_version_flag("--version", hostVersionText(), "print the version"); }

int runScript(const Request &request, std::ostream &out, std::ostream &err) {
    ScriptRunner runner(hostKindValue(request.kind), out);
    std::ifstream script(request.operand);
    if (!script) {
        const std::string reason = openFailureReason(request.operand);
        err << "kestrano-host: cannot open script " << request.operand << (reason.empty() ? "" : ": ") << reason
            << "\n";
        return kExitFault;
    }
    runner.run(script, request.operand);
    return kExitSuccess;
}

int listServers(const Request &request, std::ostream &out) {
    ScriptRunner runner(hostKindValue(request.kind), out);
    runner.host().loadModule(request.operand);
    out << runner.host().servers().print();
    return kExitSuccess;
}

// The word that names a command, or the unknown word that stands where one should.
std::string_view commandWord(int argc, char **argv) { return argc > 1 ? std::string_view(argv[1]) : ""; }

std::vector<std::string> commandNames(CLI::App &app) {
    std::vector<std::string> names;
    for (const CLI::App *command : app.get_subcommands([](CLI::App *) { return true; }))
        names.push_back(command->get_name());
    return names;
}

// The words that may stand first: the commands the app was given, and its options.
std::vector<std::string> firstWords(CLI::App &app) {
    std::vector<std::string> words = commandNames(app);
    words.insert(words.end(), kTopOptions.begin(), kTopOptions.end());
    return words;
}

std::string_view nearestWord(std::string_view word, const std::vector<std::string> &known) {
    const std::vector<std::string_view> names(known.begin(), known.end());
    return nearestName(word, names);
}

}  // namespace

std::string hostVersionText() {
    char interface[160];
    std::snprintf(interface, sizeof interface,
                  "module interface: the host's 11.x plug-in records, descriptor version %u, sync code 0x%08X, "
                  "machine id 0x%X",
                  KH_DESCRIPTOR_VERSION, KH_SYNC_CODE, KH_MACHINE_ID);
    return std::string("kestrano-host ") + kVersion + "\n" + interface;
}

int runHostCommandLine(int argc, char **argv, std::ostream &out, std::ostream &err) {
    const std::string_view word = commandWord(argc, argv);
    Request request;
    CLI::App app("kestrano-host: a host in memory that loads the Kestrano module, plays host scripts against it, "
                 "and reads the files it reads and writes",
                 "kestrano-host");
    // Paths start with '/' on every platform; they are never options. Subcommands take this from the app.
    app.allow_windows_style_options(false);
    addVersion(app);
    app.require_subcommand(1, 1);
    app.footer("kestrano-host COMMAND --help tells a command's arguments; kestrano-host run --help lists the script "
               "verbs.\nExit status: 0 success, 1 a file or content fault, 2 a usage error.");

    CLI::App *run = app.add_subcommand("run", "play a host script line by line (run --help lists its verbs)");
    run->add_option("SCRIPT", request.operand, "the script file")->required();
    addKind(*run, request);
    run->footer(scriptHelp());

    CLI::App *servers = app.add_subcommand("servers", "load a module file and list the servers it registers");
    servers->add_option("MODULE", request.operand, "the module file (kestrano64.so, kestrano64.dll, ...)")->required();
    addKind(*servers, request);

    CLI::App *inspect = app.add_subcommand("inspect", "print a frame, object, surface or SD file as JSON");
    inspect->add_option("FILE", request.inspect.path, "the file: .bin, .pxy, .vpc, .md, .lwo, .srf or .sd")->required();
    inspect->add_option("--records", request.inspect.records, "how many records to list, or \"all\" (5 by default)")
        ->type_name("N|all");
    inspect
        ->add_option("--lod", request.inspect.levelOfDetail, "frame files: the percentage of particles or faces read")
        ->type_name("PERCENT");
    inspect->add_option("--frame", request.inspect.frame, "SD files: show file frame K only")->type_name("K");

    CLI::App *check = app.add_subcommand("check", "check the sequence around a frame file before a farm job");
    check->add_option("FRAME-FILE", request.check.path, "any frame file of the sequence")->required();
    check->add_flag("--json", request.check.json, "the report as one JSON object");
    check->add_option("--lod", request.lod, "the percentage of particles read (100 by default)")->type_name("P");
    check->footer("Exit status: 0 every frame of the range is there and reads; 1 a frame is missing or damaged, or "
                  "the file cannot be used; 2 a usage error.");

    CLI::App *help = app.add_subcommand("help", "the help of the program, or of one command");
    help->add_option("COMMAND", request.helpTopic, "a command");

    for (CLI::App *command : {run, servers, inspect, check, help})
        addVersion(*command);

    const std::vector<std::string> known = firstWords(app);
    if (!word.empty() && std::find(known.begin(), known.end(), word) == known.end()) {
        err << "kestrano-host: unknown command \"" << word << "\", did you mean \"" << nearestWord(word, known)
            << "\"? (kestrano-host --help lists the commands)\n";
        return kExitUsage;
    }

    if (word == "help" && argc == 2) {
        out << app.help();
        return kExitSuccess;
    }
    const std::string commandName = word.empty() || word.starts_with('-') ? "" : " " + std::string(word);
    try {
        app.parse(argc, argv);
        if (help->parsed()) {
            if (request.helpTopic.empty()) {
                out << app.help();
                return kExitSuccess;
            }
            CLI::App *topic = nullptr;
            for (CLI::App *command : {run, servers, inspect, check})
                if (command->get_name() == request.helpTopic)
                    topic = command;
            if (!topic)
                throw UsageError("no command named \"" + request.helpTopic + "\", did you mean \"" +
                                 std::string(nearestWord(request.helpTopic, commandNames(app))) + "\"?");
            out << topic->help("kestrano-host");
            return kExitSuccess;
        }
        if (run->parsed())
            return runScript(request, out, err);
        if (servers->parsed())
            return listServers(request, out);
        if (inspect->parsed())
            return inspectCommand(inspectOptions(request.inspect), out, err);
        if (request.lod)
            request.check.levelOfDetail = percentageValue("--lod", *request.lod);
        return checkCommand(request.check, out, err);
    } catch (const CLI::CallForHelp &) {
        // The help of the command asked, or of the program.
        const std::vector<CLI::App *> asked = app.get_subcommands();
        if (asked.empty())
            out << app.help();
        else
            out << asked.front()->help("kestrano-host");
        return kExitSuccess;
    } catch (const CLI::CallForVersion &version) {
        out << version.what() << "\n";
        return kExitSuccess;
    } catch (const CLI::RequiredError &error) {
        if (argc < 2) {
            err << app.help();
            return kExitUsage;
        }
        err << "kestrano-host" << commandName << ": " << error.what() << "\n";
        return kExitUsage;
    } catch (const CLI::ParseError &error) {
        err << "kestrano-host" << commandName << ": " << error.what() << "\n";
        return kExitUsage;
    } catch (const UsageError &error) {
        err << "kestrano-host" << commandName << ": " << error.what() << "\n";
        return kExitUsage;
    } catch (const std::exception &error) {
        out.flush();
        err << "kestrano-host: " << error.what() << "\n";
        return kExitFault;
    }
}

}  // namespace kestrano::headless
