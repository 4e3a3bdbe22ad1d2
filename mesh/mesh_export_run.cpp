#include "mesh/mesh_export_run.h"

#include <cerrno>
#include <climits>
#include <exception>
#include <new>
#include <string>

#include "core/export_outcome.h"
#include "core/string_setting.h"
#include "core/whole_file_commit.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/mesh_access.h"
#include "host/progress_monitor.h"
#include "host/scene_info.h"
#include "host/time_info.h"
#include "hostapi/object_import.h"
#include "mesh/mesh_bin.h"
#include "mesh/mesh_export_frame.h"

namespace kestrano::mesh {

namespace {

constexpr const char *kProgressTitle = "Voluxa Mesh Export";

int digitsOf(std::int64_t value) {
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

int currentFrame() { return host::currentFrame(); }

double framesPerSecond() {
    const double fps = host::framesPerSecond();
    return fps > 0.0 ? fps : 30.0;
}

bool goToFrame(std::int64_t frame) {
    return host::issueCommand("GoToFrame %s", std::to_string(frame).c_str()) == KH_COMMAND_OK;
}

bool isFacePolygon(const host::MeshAccess &mesh, int polygon) { return mesh.polygonType(polygon) == KH_POLYGON_FACE; }

bool checksPass(const MeshExportSettings &s) {
    core::MessageSink &messages = host::hostMessages();
    if (s.Item == KH_NO_ITEM) {
        messages.error("Please select an item to export!");
        return false;
    }
    if (!s.Dir.nonEmpty()) {
        messages.error("Please select a folder to export!");
        return false;
    }
    if (!s.Name.nonEmpty()) {
        messages.error("Please give the object name to export!");
        return false;
    }
    if (s.StartFrame < 0) {
        messages.error("Start frame must be at least 0!");
        return false;
    }
    // Settings from a saved block never passed the panel's limits.
    if (s.IncFrame < 1) {
        messages.error("Inc frame can not be lower than 1");
        return false;
    }
    if (s.TextureExport != 0 && s.NumFluids < 0) {
        messages.error("Number of fluids can not be lower than 0");
        return false;
    }
    const std::int64_t last = s.EndFrame > s.StartFrame ? s.EndFrame : s.StartFrame;
    const std::size_t longest = s.Dir.view().size() + 1 + s.Name.view().size() +
                                static_cast<std::size_t>(s.Padding > digitsOf(last) ? s.Padding : digitsOf(last)) +
                                core::temporaryNameFor(".bin").size();
    if (longest > core::StringSetting::kMaxLength) {
        // A cut name would write a file the artist did not ask for.
        messages.error("The frame file names would be too long.", "Paths may have at most 511 characters.");
        return false;
    }
    return true;
}

}  // namespace

std::string meshExportFramePath(const MeshExportSettings &s, std::int64_t frame) {
    const std::string number = std::to_string(frame < 0 ? -frame : frame);
    const auto padding = static_cast<std::size_t>(s.Padding > 0 ? s.Padding : 0);
    std::string path(s.Dir.view());
    path += '/';
    path += s.Name.view();
    if (frame < 0)
        path += '-';
    if (number.size() + (frame < 0 ? 1 : 0) < padding)
        path.append(padding - number.size() - (frame < 0 ? 1 : 0), '0');
    path += number;
    path += ".bin";
    return path;
}

int runMeshExport(const MeshExportSettings &s, const AnalyseObject &analyse) {
    if (!checksPass(s))
        return 0;
    core::MessageSink &messages = host::hostMessages();
    if (!core::exportFolderTakesFiles(s.Dir.view(), messages))
        return 0;
    const int shown = currentFrame();
    const double fps = framesPerSecond();
    const std::int64_t steps =
        s.EndFrame >= s.StartFrame ? (static_cast<std::int64_t>(s.EndFrame) - s.StartFrame) / s.IncFrame + 1 : 0;
    host::ProgressMonitor monitor(kProgressTitle, steps > INT_MAX ? INT_MAX : static_cast<int>(steps));
    core::ExportOutcome outcome(steps);
    // Each distinct remark once a run, not once a frame: a box per frame of a
    // long range would bury the artist in boxes.
    std::uint32_t lastRemarks = 0;
    bool outOfMemory = false;
    for (std::int64_t f = s.StartFrame; f <= s.EndFrame; f += s.IncFrame) {
        std::vector<NextFramePoint> next;
        const bool recalculate = s.VelocityExport != 0 && s.RecalcVelocity != 0;
        try {
            if (recalculate) {
                goToFrame(f + 1);
                const host::MeshAccess mesh = host::MeshAccess::ofObject(s.Item, true);
                if (mesh)
                    next = collectNextFramePoints(mesh);
            }
            goToFrame(f);
            const std::string path = meshExportFramePath(s, f);
            core::WriteStatus why = core::WriteStatus::DidNotCreate;
            std::optional<core::PendingFile> file = core::PendingFile::create(path, &why);
            if (!file) {
                outcome.failed(path, core::writeStatusText(why));
            } else {
                const host::MeshAccess mesh = host::MeshAccess::ofObject(s.Item, true);
                const ExportAnalysis analysis = analyse(s.Item, mesh ? &mesh : nullptr);
                if (analysis.remarkKey != 0 && analysis.showRemarks && analysis.remarkKey != lastRemarks) {
                    analysis.showRemarks();
                    lastRemarks = analysis.remarkKey;
                }
                MeshFrame frame;
                if (mesh) {
                    const host::MeshAccess &info = mesh;
                    ExportFrameOptions options;
                    options.texture = s.TextureExport != 0;
                    options.velocity = s.VelocityExport != 0;
                    options.recalculate = recalculate;
                    options.fluids = s.NumFluids;
                    options.framesPerSecond = fps;
                    options.nextFrame = next;
                    frame = buildExportFrame(
                        info, {analysis.vertexCount, analysis.faceCount, analysis.patchPoints}, options,
                        [&](int polygon) { return isFacePolygon(info, polygon); },
                        options.texture ? findTextureCoordinates(s.Item, info) : TextureCoordinates{});
                } else {
                    frame.textureMarker = s.TextureExport != 0 ? kTextureMarker : 0;
                    frame.velocityMarker = s.VelocityExport != 0 ? kVelocityMarker : 0;
                    frame.fluidCount = s.NumFluids;
                }
                errno = 0;
                if (writeMeshBin(frame, *file))
                    outcome.written();
                else
                    outcome.failed(path, errno);
            }
        } catch (const std::bad_alloc &) {
            outOfMemory = true;
        }
        if (outOfMemory)
            break;
        if (!monitor.step("Frame " + std::to_string(f)))
            break;
    }
    goToFrame(shown);
    if (outOfMemory)
        outcome.outOfMemory();
    if (monitor.cancelled())
        outcome.cancelled();
    outcome.tell("Mesh export", s.Dir.view(), messages);
    return static_cast<int>(outcome.writtenCount());
}

}  // namespace kestrano::mesh
