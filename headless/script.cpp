#include "headless/script.h"
#include "headless/text_scan.h"

#include <array>
#include <charconv>
#include <istream>
#include <ostream>

#include "headless/drawing_verbs.h"
#include "headless/fifo.h"
#include "headless/host_error.h"
#include "headless/peak_memory.h"

namespace kestrano::headless {

namespace {



std::string_view unquote(std::string_view text)
{
    text = trim(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

// Splits off the first blank-separated word.
std::string_view nextWord(std::string_view &text)
{
    text = trim(text);
    size_t end = 0;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    std::string_view word = text.substr(0, end);
    text = trim(text.substr(end));
    return word;
}

template <typename T> T number(std::string_view text, const char *what)
{
    T value{};
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw HostError(std::string(what) + " must be a number, not \"" + std::string(text) + "\"");
    return value;
}

// An item name: a quoted name, or the first word.
std::string_view itemWord(std::string_view &text)
{
    text = trim(text);
    if (!text.empty() && text.front() == '"') {
        size_t close = text.find('"', 1);
        if (close == std::string_view::npos)
            throw HostError("unclosed quote in the item name");
        std::string_view name = text.substr(1, close - 1);
        text = trim(text.substr(close + 1));
        return name;
    }
    return nextWord(text);
}

// `NAME X Y Z`: the last three words are the numbers, the rest is the name.
std::string_view nameAndVector(std::string_view rest, std::array<double, 3> &vector, const char *what)
{
    rest = trim(rest);
    for (int i = 2; i >= 0; --i) {
        size_t blank = rest.find_last_of(" \t");
        if (blank == std::string_view::npos)
            throw HostError(std::string("expected NAME and three numbers for the ") + what);
        vector[static_cast<size_t>(i)] = number<double>(rest.substr(blank + 1), what);
        rest = trim(rest.substr(0, blank));
    }
    return unquote(rest);
}

void requireText(std::string_view text, const char *what)
{
    if (text.empty())
        throw HostError(std::string("missing ") + what);
}

// `"LABEL" VALUE...` or `LABEL = VALUE`.
void splitAssignment(std::string_view rest, std::string_view &label, std::string_view &value)
{
    rest = trim(rest);
    if (!rest.empty() && rest.front() == '"') {
        size_t close = rest.find('"', 1);
        if (close == std::string_view::npos)
            throw HostError("unclosed quote in the control label");
        label = rest.substr(1, close - 1);
        value = unquote(rest.substr(close + 1));
        return;
    }
    size_t equals = rest.find('=');
    if (equals == std::string_view::npos)
        throw HostError("expected LABEL = VALUE or \"LABEL\" VALUE");
    label = trim(rest.substr(0, equals));
    value = unquote(rest.substr(equals + 1));
}

} // namespace

const char *scriptHelp()
{
    return "Script verbs (one per line; lines starting with # are comments):\n"
           "  kind layout|modeler|screamernet   restart as that kind of host (before load)\n"
           "  module PATH                        load and start a module\n"
           "  unload                             close panels, shut down and unload modules\n"
           "  servers                            print the server table\n"
           "  activate CLASS NAME [VERSION]      activate a server, print the result\n"
           "  generic SERVER                     activate a LayoutGeneric server\n"
           "  add-object|add-null|add-partigon|add-camera|add-light NAME\n"
           "  add-bone NAME OBJECT               a bone of an object\n"
           "  select NAME | remove-item NAME     select only that item; remove an item\n"
           "  position NAME X Y Z                the item's position (relative to its parent)\n"
           "  rotation NAME H P B                heading about y, pitch about x, bank about z,\n"
           "                                     degrees, applied bank first\n"
           "  preview START END | fps [N] | content DIR | rendering on|off\n"
           "  goto FRAME | time SECONDS          move the scene and run every new-time callback\n"
           "  save FILE | load FILE              write the scene; replace it with a saved one\n"
           "  particles ITEM                     count and buffers of each particle system on ITEM\n"
           "  particle ITEM INDEX [BUFFER...]    one particle's values (ITEM may be \"quoted\")\n"
           "  describe ITEM                      each instance's description line\n"
           "  envelopes                          envelopes, keys and envelope editor openings\n"
           "  command TEXT                       send a host command, print its result\n"
           "  set LABEL = VALUE | set \"LABEL\" VALUE   set a control on the open panel\n"
           "  set TITLE: LABEL = VALUE           on the open panel of that title\n"
           "  track LABEL = VALUE                a slider drag (track event)\n"
           "  press LABEL                        press a button\n"
           "  panel [TITLE] | close-panel [TITLE]\n"
           "  answer yes|no|cancel|all ...       queue answers for questions\n"
           "  messages | commands | scene | print messages|commands|panel|scene|servers|all\n"
           "  fifo PATH                          make a FIFO (where the platform has them)\n"
           "  memory                             print the process's peak memory in bytes\n"
           "  echo TEXT\n";
}

ScriptRunner::ScriptRunner(HostKind kind, std::ostream &out) : host_(std::make_unique<Host>(kind)), out_(out) {}

ScriptRunner::~ScriptRunner() = default;

void ScriptRunner::run(std::istream &in, const std::string &name)
{
    std::string line;
    int number = 0;
    while (std::getline(in, line))
        runLine(line, ++number, name);
}

void ScriptRunner::runLine(std::string_view line, int lineNumber, const std::string &name)
{
    std::string_view rest = trim(line);
    if (rest.empty() || rest.front() == '#')
        return;
    std::string_view verb = nextWord(rest);
    try {
        execute(verb, rest);
    } catch (const std::exception &error) {
        throw HostError(name + ":" + std::to_string(lineNumber) + ": " + std::string(verb) + ": " + error.what());
    }
}

FormPanelModel &ScriptRunner::panelFor(std::string_view &label)
{
    size_t colon = label.find(": ");
    if (colon != std::string_view::npos) {
        if (FormPanelModel *panel = host_->openPanel(trim(label.substr(0, colon)))) {
            label = trim(label.substr(colon + 2));
            return *panel;
        }
    }
    FormPanelModel *panel = host_->openPanel();
    if (!panel)
        throw HostError("no panel is open");
    return *panel;
}

void ScriptRunner::execute(std::string_view verb, std::string_view rest)
{
    Host &host = *host_;
    auto report = [this](std::string_view what, std::string_view label, PanelAction action) {
        switch (action) {
        case PanelAction::Applied: return;
        case PanelAction::Disabled:
        case PanelAction::ReadOnly:
            out_ << what << " " << label << ": " << panelActionName(action) << "\n";
            return;
        default: throw HostError("\"" + std::string(label) + "\": " + panelActionName(action));
        }
    };

    if (runDrawingVerb(host, verb, rest, out_))
        return;
    if (verb == "kind") {
        std::optional<HostKind> kind = parseHostKind(trim(rest));
        if (!kind)
            throw HostError("unknown host kind \"" + std::string(rest) + "\"");
        if (!host.modules().empty())
            throw HostError("the kind must be chosen before a module is loaded");
        host_.reset();
        host_ = std::make_unique<Host>(*kind);
    } else if (verb == "module") {
        requireText(rest, "module path");
        host.loadModule(std::string(unquote(rest)));
    } else if (verb == "load" || verb == "save") {
        requireText(rest, "scene file");
        if (verb == "load")
            host.loadScene(std::string(unquote(rest)));
        else
            host.saveScene(std::string(unquote(rest)));
    } else if (verb == "unload") {
        host.unloadModules();
    } else if (verb == "servers") {
        out_ << host.printServers();
    } else if (verb == "activate" || verb == "generic") {
        std::string className = verb == "generic" ? KH_CLASS_LAYOUT_GENERIC : std::string(nextWord(rest));
        std::string name(nextWord(rest));
        requireText(name, "server name");
        int version = rest.empty() ? Host::offeredVersion(className) : number<int>(rest, "the version");
        int result = host.activate(className, name, version);
        out_ << "activate " << className << " " << name << " " << version << " -> ";
        if (result == kActivateNotFound)
            out_ << "not found\n";
        else
            out_ << result << "\n";
    } else if (verb == "add-object" || verb == "add-null" || verb == "add-partigon" || verb == "add-camera" ||
               verb == "add-light") {
        std::string name(unquote(rest));
        requireText(name, "item name");
        if (verb == "add-partigon")
            host.scene().find(host.scene().addObject(name))->partigon = true;
        else if (verb == "add-camera")
            host.scene().addCamera(name);
        else if (verb == "add-light")
            host.scene().addLight(name);
        else
            host.scene().addObject(name);
    } else if (verb == "add-bone") {
        std::string name(nextWord(rest));
        const SceneItem *owner = host.scene().findByName(std::string(unquote(rest)));
        if (name.empty() || !owner || owner->type != KH_ITEM_OBJECT)
            throw HostError("expected add-bone NAME OBJECT with an existing object");
        host.scene().addBone(name, owner->id);
    } else if (verb == "select" || verb == "remove-item") {
        const SceneItem *item = host.scene().findByName(std::string(unquote(rest)));
        if (!item)
            throw HostError("no item named \"" + std::string(rest) + "\"");
        if (verb == "select")
            host.scene().select(item->id);
        else
            host.removeItem(item->id);
    } else if (verb == "position" || verb == "rotation") {
        std::array<double, 3> vector{};
        std::string name(nameAndVector(rest, vector, verb == "position" ? "position" : "rotation"));
        const SceneItem *item = host.scene().findByName(name);
        if (!item)
            throw HostError("no item named \"" + name + "\"");
        if (verb == "position")
            host.scene().setPosition(item->id, vector);
        else
            host.scene().setRotation(item->id, vector);
    } else if (verb == "particles" || verb == "particle" || verb == "describe") {
        std::string_view args = rest;
        std::string name(verb == "particle" ? itemWord(args) : unquote(args));
        const SceneItem *item = host.scene().findByName(name);
        if (!item)
            throw HostError("no item named \"" + name + "\"");
        if (verb == "particles") {
            out_ << host.printParticles(item->id);
        } else if (verb == "describe") {
            out_ << host.describe(item->id);
        } else {
            int index = number<int>(nextWord(args), "the particle index");
            std::vector<std::string> buffers;
            while (!args.empty())
                buffers.emplace_back(nextWord(args));
            out_ << host.printParticle(item->id, index, buffers);
        }
    } else if (verb == "envelopes") {
        out_ << host.envelopes().print();
    } else if (verb == "rendering") {
        std::string_view value = trim(rest);
        if (value != "on" && value != "off")
            throw HostError("rendering on or rendering off");
        host.scene().setRendering(value == "on");
    } else if (verb == "time") {
        host.goToTime(number<double>(rest, "the time"));
    } else if (verb == "preview") {
        int start = number<int>(nextWord(rest), "the start frame");
        int end = number<int>(rest, "the end frame");
        host.scene().setPreviewRange(start, end);
    } else if (verb == "fps" && trim(rest).empty()) {
        out_ << "fps " << host.scene().framesPerSecond() << "\n";
    } else if (verb == "fps") {
        double fps = number<double>(rest, "frames per second");
        if (!(fps > 0.0))
            throw HostError("frames per second must be positive");
        host.scene().setFramesPerSecond(fps);
    } else if (verb == "content") {
        host.scene().setContentDirectory(std::string(unquote(rest)));
    } else if (verb == "goto") {
        host.goToFrame(number<int>(rest, "the frame"));
    } else if (verb == "command") {
        requireText(rest, "command text");
        int result = host.runCommand(rest);
        out_ << "command " << rest << " -> " << commandResultName(result) << "\n";
    } else if (verb == "set" || verb == "track") {
        std::string_view label, value;
        splitAssignment(rest, label, value);
        FormPanelModel &panel = panelFor(label);
        report(verb, label, verb == "set" ? panel.set(label, value) : panel.track(label, value));
    } else if (verb == "press") {
        std::string_view label = unquote(rest);
        requireText(label, "button label");
        FormPanelModel &panel = panelFor(label);
        report(verb, label, panel.press(label));
    } else if (verb == "panel" || verb == "close-panel") {
        FormPanelModel *panel = host.openPanel(unquote(rest));
        if (!panel)
            throw HostError(rest.empty() ? std::string("no panel is open") : "no open panel \"" + std::string(rest) + "\"");
        if (verb == "panel")
            out_ << panel->print();
        else
            panel->close();
    } else if (verb == "answer") {
        requireText(rest, "answer");
        while (!rest.empty()) {
            std::string_view word = nextWord(rest);
            std::optional<Answer> answer = parseAnswer(word);
            if (!answer)
                throw HostError("an answer is yes, no, cancel or all, not \"" + std::string(word) + "\"");
            host.answers().push_back(*answer);
        }
    } else if (verb == "fifo") {
        const std::string path(unquote(rest));
        if (!makeFifo(path))
            throw HostError("cannot make a FIFO at \"" + path + "\"" + (fifosSupported() ? "" : " (no FIFOs here)"));
    } else if (verb == "memory") {
        out_ << "peak memory: " << peakMemoryBytes() << " bytes\n";
    } else if (verb == "messages") {
        out_ << host.messages().print();
    } else if (verb == "commands") {
        out_ << host.commands().print();
    } else if (verb == "scene") {
        out_ << host.scene().print();
    } else if (verb == "print") {
        std::string_view what = trim(rest);
        if (what == "messages")
            out_ << host.messages().print();
        else if (what == "commands")
            out_ << host.commands().print();
        else if (what == "panel")
            out_ << host.printPanels();
        else if (what == "scene")
            out_ << host.scene().print();
        else if (what == "servers")
            out_ << host.printServers();
        else if (what == "all" || what.empty())
            out_ << host.print();
        else
            throw HostError("print messages, commands, panel, scene, servers or all");
    } else if (verb == "echo") {
        out_ << rest << "\n";
    } else {
        throw HostError("unknown verb");
    }
}

} // namespace kestrano::headless
