// Viewport redraws of the custom objects, and snapshots of them.
#ifndef KESTRANO_HEADLESS_VIEWPORT_DRAWING_H
#define KESTRANO_HEADLESS_VIEWPORT_DRAWING_H

#include <functional>
#include <string>
#include <vector>

#include "headless/command_runner.h"
#include "headless/draw_recorder.h"
#include "headless/item_instances.h"
#include "headless/scene.h"
#include "headless/viewport_raster.h"

namespace kestrano::headless {

/// The host's viewports. The scene and the instances are borrowed and outlive it.
class ViewportDrawing {
public:
    /// No host draws more viewports than this.
    static constexpr int kMaxViewports = 16;

    ViewportDrawing(Scene &scene, ItemInstances &instances);
    ViewportDrawing(const ViewportDrawing &) = delete;
    ViewportDrawing &operator=(const ViewportDrawing &) = delete;

    /// "RedrawNow" runs a redraw.
    void defineCommands(CommandRunner &commands);

    /// A viewport redraw: for each viewport in order, every "CustomObjHandler"
    /// instance (items in scene order, servers in order) draws through a
    /// recording access. A redraw asked for while one is drawing is left out.
    /// Returns the redraw's number.
    int redraw();
    /// The calls of the last redraw.
    const DrawRecorder &drawing() const { return drawing_; }
    int viewports() const { return viewports_; }
    /// 1 to kMaxViewports (default 1); throws HostError otherwise.
    void setViewports(int count);
    /// Where the edges of the scene's objects come from (world-space lines),
    /// drawn under the custom objects in every snapshot.
    void setEdgeSource(std::function<std::vector<DrawCall>()> source) { edges_ = std::move(source); }

    /// Runs a redraw and writes one viewport's drawing as a PNG image, the
    /// objects' edges first, the guides (when asked) labelled with the
    /// scene's frame; throws HostError for a viewport the host lacks
    /// or a file that cannot be written.
    void snapshot(const std::string &path, const RasterOptions &options = {}, int viewport = 0);

private:
    Scene &scene_;
    ItemInstances &instances_;
    DrawRecorder drawing_;
    int viewports_ = 1;
    bool drawingNow_ = false;
    std::function<std::vector<DrawCall>()> edges_;
};

}  // namespace kestrano::headless

#endif
