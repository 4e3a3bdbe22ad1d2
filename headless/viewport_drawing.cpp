/*
 * Runs the custom objects' drawing callbacks into a recorder, once per viewport, and turns one
 * viewport's recorded calls into a PNG image. A redraw first lists the instances it finds in the
 * scene, then looks each one up again by item and serial just before calling it. A snapshot starts
 * with a redraw of its own, so it shows the scene as it is then and replaces the calls recorded
 * before.
 */
#include "headless/viewport_drawing.h"

#include <utility>
#include <vector>

#include "headless/host_error.h"
#include "headless/snapshot_png.h"
#include "headless/text_scan.h"
#include "hostapi/services.h"

namespace kestrano::headless {

ViewportDrawing::ViewportDrawing(Scene &scene, ItemInstances &instances) : scene_(scene), instances_(instances) {}

void ViewportDrawing::defineCommands(CommandRunner &commands) {
    commands.define("RedrawNow", [this](std::string_view arguments) {
        if (!trim(arguments).empty())
            return KH_COMMAND_BAD_ARGUMENTS;
        redraw();
        return KH_COMMAND_OK;
    });
}

int ViewportDrawing::redraw() {
    // A redraw inside a redraw (a drawing callback sending "RedrawNow") would
    // forget the calls of the one in progress: it is left out.
    if (drawingNow_)
        return drawing_.redraws();
    drawing_.beginRedraw();
    // Serials, not pointers: a drawing callback may send commands that change the scene.
    std::vector<std::pair<KhItemId, std::uint64_t>> order;
    for (const SceneItem &item : scene_.items()) {
        auto servers = item.servers.find(KH_CLASS_CUSTOM_OBJECT_HANDLER);
        if (servers != item.servers.end())
            for (const AppliedServer &server : servers->second)
                if (server.instance)
                    order.emplace_back(item.id, server.serial);
    }
    drawingNow_ = true;
    for (int view = 0; view < viewports_; ++view)
        for (const auto &[id, serial] : order) {
            // Looked up for every call and every viewport, because an earlier callback may have
            // changed the scene; an entry whose lookup gives nothing is skipped.
            const KhCustomObjectHandler *funcs = instances_.customObject(serial);
            KhInstance instance = instances_.instanceOf(id, KH_CLASS_CUSTOM_OBJECT_HANDLER, serial);
            if (!instance || !funcs || !funcs->evaluate)
                continue;
            funcs->evaluate(instance, drawing_.access(view, id));
        }
    drawingNow_ = false;
    return drawing_.redraws();
}

void ViewportDrawing::setViewports(int count) {
    if (count < 1 || count > kMaxViewports)
        throw HostError("A host has 1 to " + std::to_string(kMaxViewports) + " viewports, not " +
                        std::to_string(count) + ".");
    // Takes effect at the next redraw; calls already recorded stay as they are.
    viewports_ = count;
}

void ViewportDrawing::snapshot(const std::string &path, const RasterOptions &options, int view) {
    if (view < 0 || view >= viewports_)
        throw HostError("There is no viewport " + std::to_string(view) + " (the host has " +
                        std::to_string(viewports_) + ").");
    redraw();
    std::vector<DrawCall> calls = edges_ ? edges_() : std::vector<DrawCall>{};
    // The edges take the number of the requested view, to match the recorded calls appended after
    // them.
    for (DrawCall &call : calls)
        call.view = view;
    const std::vector<DrawCall> drawn = drawing_.callsOfView(view);
    calls.insert(calls.end(), drawn.begin(), drawn.end());
    RasterOptions shown = options;
    // Replaces the frame in the caller's options, and is read after the redraw because a callback
    // may have changed it.
    shown.frame = scene_.frame();
    writeSnapshot(calls, path, shown);
}

}  // namespace kestrano::headless
