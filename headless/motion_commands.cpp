// The commands that move the selected item and key its motion: "Position",
// "Rotation", "Scale", "PivotPosition", "CreateKey" and "DeleteKey".
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "headless/command_runner.h"
#include "headless/scene.h"

namespace kestrano::headless {

namespace {

// Numbers separated by blanks, exactly `count` of them, each a whole number text.
bool parseNumbers(std::string_view text, double *values, int count) {
    // Values are written as they are read, so after a false return the array may be partly filled.
    for (int i = 0; i < count; ++i) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos)
            return false;
        text.remove_prefix(start);
        // from_chars accepts no leading plus, so it is dropped first: "+5" reads as 5.
        if (!text.empty() && text[0] == '+')
            text.remove_prefix(1);
        // After the last number find() gives npos, which min() turns into the length of the text.
        const std::size_t end = std::min(text.find(' '), text.size());
        auto [stop, error] = std::from_chars(text.data(), text.data() + end, values[i]);
        // The number must reach the end of its word, so "1.5x" is refused. from_chars also reads
        // "inf" and "nan", which isfinite() turns away.
        if (error != std::errc() || stop != text.data() + end || !std::isfinite(values[i]))
            return false;
        text.remove_prefix(end);
    }
    // Only blanks may remain: "1 2 3 4" fails for a count of 3.
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Returns null both for an empty selection and for a selected id the scene no longer finds; the
// note is made here, so callers only return their failure code.
SceneItem *firstSelected(Scene &scene, CommandRunner &runner) {
    const std::vector<KhItemId> selected = scene.selection();
    SceneItem *item = selected.empty() ? nullptr : scene.find(selected.front());
    if (!item)
        runner.note("no item is selected");
    return item;
}

// A command that sets one triple of the first selected item.
CommandRunner::Handler setter(Scene &scene, CommandRunner &runner, std::array<double, 3> SceneItem::*field) {
    return [&scene, &runner, field](std::string_view arguments) {
        // Parsed into a local and stored after both checks, so a failed command leaves the item
        // unchanged. Bad arguments are reported ahead of a missing selection.
        std::array<double, 3> value{};
        if (!parseNumbers(arguments, value.data(), 3))
            return KH_COMMAND_BAD_ARGUMENTS;
        SceneItem *item = firstSelected(scene, runner);
        if (!item)
            return KH_COMMAND_FAILED;
        item->*field = value;
        return KH_COMMAND_OK;
    };
}

}  // namespace

// The handlers hold references to the scene and the runner, so both must outlive any call to them.
void defineMotionCommands(CommandRunner &runner, Scene &scene) {
    runner.define("Position", setter(scene, runner, &SceneItem::position));
    runner.define("Rotation", setter(scene, runner, &SceneItem::rotation));
    runner.define("Scale", setter(scene, runner, &SceneItem::scale));
    runner.define("PivotPosition", setter(scene, runner, &SceneItem::pivot));
    runner.define("CreateKey", [&scene, &runner](std::string_view arguments) {
        double time = 0;
        if (!parseNumbers(arguments, &time, 1))
            return KH_COMMAND_BAD_ARGUMENTS;
        SceneItem *item = firstSelected(scene, runner);
        if (!item)
            return KH_COMMAND_FAILED;
        // The key takes the item's values as they stand, so commands such as "Position" must come
        // before "CreateKey" to be part of it.
        item->motion.createKey(time, Scene::valuesOf(*item));
        return KH_COMMAND_OK;
    });
    runner.define("DeleteKey", [&scene, &runner](std::string_view arguments) {
        double time = 0;
        if (!parseNumbers(arguments, &time, 1))
            return KH_COMMAND_BAD_ARGUMENTS;
        SceneItem *item = firstSelected(scene, runner);
        if (!item)
            return KH_COMMAND_FAILED;
        // A missing key is only noted; the command still counts as done.
        if (!item->motion.deleteKey(time))
            runner.note("no key at that time");
        return KH_COMMAND_OK;
    });
}

}  // namespace kestrano::headless
