// Script verbs of custom-object drawing, snapshots, surfaces and shading nodes.
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "headless/host_error.h"
#include "headless/script.h"
#include "headless/script_verbs.h"
#include "headless/script_words.h"

namespace kestrano::headless {

namespace {

// Checks the type as well as the name, so an item of another type with that name gives the same
// error as no item at all.
KhItemId objectNamed(Host &host, const std::string &name) {
    const SceneItem *item = host.scene().findByName(name);
    if (!item || item->type != KH_ITEM_OBJECT)
        throw HostError("no object named \"" + name + "\"");
    return item->id;
}

// The line is checked for leftover words before the redraw runs. The drawing verb can print the
// same calls again later without a new redraw.
void redraw(ScriptRunner &script, std::string_view rest) {
    noMore(rest);
    script.host().viewport().redraw();
    script.out() << script.host().viewport().drawing().print();
}

void drawing(ScriptRunner &script, std::string_view rest) {
    noMore(rest);
    script.out() << script.host().viewport().drawing().print();
}

void viewports(ScriptRunner &script, std::string_view rest) {
    script.host().viewport().setViewports(number<int>(trim(rest), "the viewport count"));
}

// Arguments are taken off the front of the line in turn, so a viewport number can only follow a
// view: in "snapshot a.png 1" the 1 is read as the view. Without a view the direction stays at the
// default of RasterOptions, and without a number viewport 0 is used.
void snapshot(ScriptRunner &script, std::string_view rest) {
    std::string path = requiredWord(rest, "PNG file");
    RasterOptions options;
    options.guides = true;
    int viewport = 0;
    if (!rest.empty()) {
        std::string view = nextWordOrQuoted(rest);
        std::optional<ViewDirection> direction = parseViewDirection(view);
        if (!direction)
            throw HostError("unknown view \"" + view + "\" (front, top, right or perspective)");
        options.direction = *direction;
    }
    if (!rest.empty())
        viewport = number<int>(nextWordOrQuoted(rest), "the viewport");
    noMore(rest);
    Host &host = script.host();
    // The snapshot has to come before the count below, since it redraws and the count should
    // belong to the drawing in the picture.
    host.viewport().snapshot(path, options, viewport);
    script.out() << "snapshot " << path << " " << viewDirectionName(options.direction) << " viewport " << viewport
                 << ": " << host.viewport().drawing().callsOfView(viewport).size() << " calls\n";
}

void objectFile(ScriptRunner &script, std::string_view rest) {
    KhItemId object = objectNamed(script.host(), requiredWord(rest, "object name"));
    // Read with nextWordOrQuoted and not requiredWord, because an empty path has a meaning here:
    // it clears the file name.
    std::string path = nextWordOrQuoted(rest);
    noMore(rest);
    script.host().surfaces().setObjectFile(object, path);
}

void surface(ScriptRunner &script, std::string_view rest) {
    std::string objectName = requiredWord(rest, "object name");
    KhItemId object = objectNamed(script.host(), objectName);
    std::string surface = requiredWord(rest, "surface name");
    noMore(rest);
    // Surfaces are added by file name and not by object, so the object needs its file name first;
    // a null result means it has none.
    const std::string *file = script.host().surfaces().objectFile(object);
    if (!file)
        throw HostError("the object " + objectName + " has no file name (object-file " + objectName + " PATH)");
    script.host().surfaces().addSurface(*file, surface);
}

void addNode(ScriptRunner &script, std::string_view rest) {
    KhItemId object = objectNamed(script.host(), requiredWord(rest, "object name"));
    std::string surface = requiredWord(rest, "surface name");
    std::string server = requiredWord(rest, "node server");
    noMore(rest);
    // The printed name is what edit-node, remove-node and shade take to find the node again.
    script.out() << "node " << script.host().nodes().add(object, surface, server).name << "\n";
}

void editNode(ScriptRunner &script, std::string_view rest) {
    std::string node = requiredWord(rest, "node name");
    noMore(rest);
    script.host().nodes().edit(node);
}

void removeNode(ScriptRunner &script, std::string_view rest) {
    std::string node = requiredWord(rest, "node name");
    noMore(rest);
    script.host().nodes().remove(node);
}

void nodes(ScriptRunner &script, std::string_view rest) {
    noMore(rest);
    script.out() << script.host().nodeEditor().print();
}

void shade(ScriptRunner &script, std::string_view rest) {
    std::string node = requiredWord(rest, "node name");
    std::string output = requiredWord(rest, "output name");
    std::vector<double> numbers;
    while (!trim(rest).empty())
        numbers.push_back(number<double>(nextWordOrQuoted(rest), "a coordinate"));
    // A position needs three numbers, so none at all, or a count such as 4, is refused before any
    // line is printed.
    if (numbers.empty() || numbers.size() % 3 != 0)
        throw HostError("expected shade NODE OUTPUT X Y Z [X Y Z ...]");
    // Six numbers make two passes, i = 0 and i = 3, and so two lines in the order given.
    for (std::size_t i = 0; i < numbers.size(); i += 3)
        script.out() << script.host().nodes().shade(node, output, {numbers[i], numbers[i + 1], numbers[i + 2]}).print()
                     << "\n";
}

// Each row ties a verb's name, argument pattern and help text to the function that runs it. The
// pattern is only text, so it has to be changed together with the words the function reads.
constexpr ScriptVerb kVerbs[] = {
    {"redraw", "", "run a viewport redraw and print its drawing calls", redraw},
    {"drawing", "", "print the last redraw's calls again", drawing},
    {"viewports", "N", "how many viewports a redraw draws", viewports},
    {"snapshot", "FILE.png [VIEW] [VIEWPORT]",
     "redraw, write a viewport's drawing as PNG\n(VIEW front|top|right|perspective, default perspective)", snapshot},
    {"object-file", "OBJECT PATH", "the object's file name (\"\" clears it)", objectFile},
    {"surface", "OBJECT SURFACE", "a surface of the object's file", surface},
    {"add-node", "OBJECT SURFACE SERVER", "place a node in the surface (prints its name)", addNode},
    {"edit-node", "NODE", "open the node's interface", editNode},
    {"remove-node", "NODE", "remove the node", removeNode},
    {"nodes", "", "every node and its outputs", nodes},
    {"shade", "NODE OUTPUT X Y Z [X Y Z ...]", "the output at each position, or \"default\"", shade},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const ScriptVerb> drawingVerbs() { return kVerbs; }

}  // namespace kestrano::headless
