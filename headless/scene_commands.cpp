// The commands that change the scene's selection, items and time.
#include <charconv>
#include <string>

#include "headless/command_runner.h"
#include "headless/item_numbers.h"
#include "headless/scene.h"

namespace kestrano::headless {

namespace {

// The whole text must be one number; "0x" is optional for hexadecimal.
bool parseHex(std::string_view text, KhItemId &value) {
    // The length test leaves a bare "0x" in place; the conversion below then stops at the x and
    // the text is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (text.empty())
        return false;
    std::uint32_t number = 0;
    // Both tests are needed: from_chars reports success for "12zz" after reading only "12", and a
    // number above 32 bits comes back as an error.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = itemWithNumber(number);
    return true;
}

bool parseInt(std::string_view text, int &value) {
    // from_chars takes a leading minus but no plus, so "+5" has to lose its sign first.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Returned handlers keep a reference to the scene, which must therefore outlive the runner's use
// of them. Text that is no number is a bad argument; a well-formed number with no such item is a
// failure.
CommandRunner::Handler selection(Scene &scene, bool add) {
    return [&scene, add](std::string_view arguments) {
        KhItemId id = KH_NO_ITEM;
        if (!parseHex(arguments, id))
            return KH_COMMAND_BAD_ARGUMENTS;
        if (!scene.find(id))
            return KH_COMMAND_FAILED;
        if (add)
            scene.addToSelection(id);
        else
            scene.select(id);
        return KH_COMMAND_OK;
    };
}

}  // namespace

void defineSceneCommands(CommandRunner &runner, Scene &scene) {
    runner.define("SelectItem", selection(scene, false));
    runner.define("AddToSelection", selection(scene, true));
    runner.define("ClearSelected", [&scene](std::string_view arguments) {
        int flag = 0;
        // The argument must be a whole number, but its value makes no difference: "0" and "1" both
        // clear.
        if (!parseInt(arguments, flag))
            return KH_COMMAND_BAD_ARGUMENTS;
        scene.clearSelection();
        return KH_COMMAND_OK;
    });
    runner.define("AddNull", [&scene](std::string_view arguments) {
        if (arguments.empty())
            return KH_COMMAND_BAD_ARGUMENTS;
        scene.select(scene.addObject(std::string(arguments)));
        return KH_COMMAND_OK;
    });
    // The new camera is selected, as a new null is.
    runner.define("AddCamera", [&scene](std::string_view arguments) {
        if (arguments.empty())
            return KH_COMMAND_BAD_ARGUMENTS;
        scene.select(scene.addCamera(std::string(arguments)));
        return KH_COMMAND_OK;
    });
    runner.define("AddPartigon", [&scene](std::string_view arguments) {
        if (arguments.empty())
            return KH_COMMAND_BAD_ARGUMENTS;
        KhItemId id = scene.addObject(std::string(arguments));
        // The item is looked up by its new identifier after the add, because items live in a
        // vector whose growth can move them.
        scene.find(id)->partigon = true;
        scene.select(id);
        return KH_COMMAND_OK;
    });
    runner.define("Rename", [&scene, &runner](std::string_view arguments) {
        if (arguments.empty())
            return KH_COMMAND_BAD_ARGUMENTS;
        // With several items selected only the first in selection() order is renamed.
        std::vector<KhItemId> selected = scene.selection();
        if (selected.empty()) {
            runner.note("no item is selected");
            return KH_COMMAND_FAILED;
        }
        scene.rename(selected.front(), std::string(arguments));
        return KH_COMMAND_OK;
    });
    // Only the argument is checked: the scene stays untouched, and text after the name is refused.
    runner.define("RedrawNow", [](std::string_view arguments) {
        return arguments.empty() ? KH_COMMAND_OK : KH_COMMAND_BAD_ARGUMENTS;
    });
}

}  // namespace kestrano::headless
