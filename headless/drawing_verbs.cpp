#include "headless/drawing_verbs.h"
#include "headless/text_scan.h"

#include <array>
#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "headless/host_error.h"

namespace kestrano::headless {

namespace {



// The next word, or a "quoted" one.
std::string nextWord(std::string_view &text)
{
    text = trim(text);
    if (!text.empty() && text.front() == '"') {
        std::size_t close = text.find('"', 1);
        if (close == std::string_view::npos)
            throw HostError("unclosed quote");
        std::string word(text.substr(1, close - 1));
        text = trim(text.substr(close + 1));
        return word;
    }
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    std::string word(text.substr(0, end));
    text = trim(text.substr(end));
    return word;
}

std::string requiredWord(std::string_view &text, const char *what)
{
    std::string word = nextWord(text);
    if (word.empty())
        throw HostError(std::string("missing ") + what);
    return word;
}

template <typename T> T number(std::string_view text, const char *what)
{
    T value{};
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw HostError(std::string(what) + " must be a number, not \"" + std::string(text) + "\"");
    return value;
}

KhItemId objectNamed(Host &host, const std::string &name)
{
    const SceneItem *item = host.scene().findByName(name);
    if (!item || item->type != KH_ITEM_OBJECT)
        throw HostError("no object named \"" + name + "\"");
    return item->id;
}

void noMore(std::string_view rest)
{
    if (!trim(rest).empty())
        throw HostError("unexpected \"" + std::string(trim(rest)) + "\"");
}

} // namespace

const char *drawingVerbsHelp()
{
    return "  redraw | drawing | viewports N     run a redraw and print its drawing calls; print them\n"
           "                                     again; how many viewports a redraw draws\n"
           "  snapshot FILE.png [VIEW] [VIEWPORT]  redraw, write a viewport's drawing as PNG\n"
           "                                     (VIEW front|top|right|perspective, default perspective)\n"
           "  object-file OBJECT PATH            the object's file name\n"
           "  surface OBJECT SURFACE             a surface of the object's file\n"
           "  add-node OBJECT SURFACE SERVER     place a node in the surface (prints its name)\n"
           "  edit-node NODE | remove-node NODE | nodes\n"
           "  shade NODE OUTPUT X Y Z [X Y Z ...]  the output at each position, or \"default\"\n";
}

bool runDrawingVerb(Host &host, std::string_view verb, std::string_view rest, std::ostream &out)
{
    if (verb == "redraw" || verb == "drawing") {
        noMore(rest);
        if (verb == "redraw")
            host.redraw();
        out << host.drawing().print();
    } else if (verb == "viewports") {
        host.setViewports(number<int>(trim(rest), "the viewport count"));
    } else if (verb == "snapshot") {
        std::string path = requiredWord(rest, "PNG file");
        RasterOptions options;
        int viewport = 0;
        if (!rest.empty()) {
            std::string view = nextWord(rest);
            std::optional<ViewDirection> direction = parseViewDirection(view);
            if (!direction)
                throw HostError("unknown view \"" + view + "\" (front, top, right or perspective)");
            options.direction = *direction;
        }
        if (!rest.empty())
            viewport = number<int>(nextWord(rest), "the viewport");
        noMore(rest);
        host.snapshot(path, options, viewport);
        out << "snapshot " << path << " " << viewDirectionName(options.direction) << " viewport " << viewport << ": "
            << host.drawing().callsOfView(viewport).size() << " calls\n";
    } else if (verb == "object-file") {
        KhItemId object = objectNamed(host, requiredWord(rest, "object name"));
        std::string path = nextWord(rest);
        noMore(rest);
        host.surfaces().setObjectFile(object, path);
    } else if (verb == "surface" || verb == "add-node") {
        std::string objectName = requiredWord(rest, "object name");
        KhItemId object = objectNamed(host, objectName);
        std::string surface = requiredWord(rest, "surface name");
        if (verb == "surface") {
            noMore(rest);
            const std::string *file = host.surfaces().objectFile(object);
            if (!file)
                throw HostError("the object " + objectName + " has no file name (object-file " + objectName + " PATH)");
            host.surfaces().addSurface(*file, surface);
        } else {
            std::string server = requiredWord(rest, "node server");
            noMore(rest);
            out << "node " << host.addNode(object, surface, server).name << "\n";
        }
    } else if (verb == "edit-node" || verb == "remove-node") {
        std::string node = requiredWord(rest, "node name");
        noMore(rest);
        if (verb == "edit-node")
            host.editNode(node);
        else
            host.removeNode(node);
    } else if (verb == "nodes") {
        noMore(rest);
        out << host.nodeEditor().print();
    } else if (verb == "shade") {
        std::string node = requiredWord(rest, "node name");
        std::string output = requiredWord(rest, "output name");
        std::vector<double> numbers;
        while (!trim(rest).empty())
            numbers.push_back(number<double>(nextWord(rest), "a coordinate"));
        if (numbers.empty() || numbers.size() % 3 != 0)
            throw HostError("expected shade NODE OUTPUT X Y Z [X Y Z ...]");
        for (std::size_t i = 0; i < numbers.size(); i += 3)
            out << host.shade(node, output, {numbers[i], numbers[i + 1], numbers[i + 2]}).print() << "\n";
    } else {
        return false;
    }
    return true;
}

} // namespace kestrano::headless
