/*
 * Runs a mesh export over a range of frames: it checks the settings and the folder, then hands two
 * callbacks to the shared frame-file export. One collects the next frame's points when velocities
 * are recalculated; the other analyses the object, builds its frame and writes it to the pending
 * file. The callbacks share local state by reference, namely the next frame's points and the last
 * remark key, so the run has to end before this function returns.
 */
#include "mesh/mesh_export_run.h"

#include <cerrno>
#include <climits>
#include <exception>
#include <new>
#include <string>

#include "core/export_outcome.h"
#include "core/string_setting.h"
#include "core/whole_file_commit.h"
#include "host/export_frame_run.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/mesh_access.h"
#include "host/progress_monitor.h"
#include "host/scene_info.h"
#include "host/time_info.h"
#include "hostapi/object_import.h"
#include "mesh/mesh_export_frame.h"
#include "mesh_format/mesh_bin.h"
#include "sequence/frame_formats.h"

namespace kestrano::mesh {

namespace {

constexpr const char *kProgressTitle = "Voluxa Mesh Export";

// Zero counts as one digit and 120 as three. A negative value would also give one; the start frame
// is checked before this is used.
int digitsOf(std::int64_t value) {
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

double framesPerSecond() {
    // A rate of zero or below becomes 30, because buildExportFrame divides by the rate to get the
    // frame time.
    const double fps = host::framesPerSecond();
    return fps > 0.0 ? fps : 30.0;
}

bool isFacePolygon(const host::MeshAccess &mesh, int polygon) { return mesh.polygonType(polygon) == KH_POLYGON_FACE; }

// Stops at the first failed check, so the user gets one message at a time.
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
    // The number of fluids matters only with texture export, so a negative one is let through
    // otherwise.
    if (s.TextureExport != 0 && s.NumFluids < 0) {
        messages.error("Number of fluids can not be lower than 0");
        return false;
    }
    // Takes the larger end, so that a range whose end lies before its start is still measured by
    // its longest number.
    const std::int64_t last = s.EndFrame > s.StartFrame ? s.EndFrame : s.StartFrame;
    // Measures the temporary name rather than the final one. Padding is a minimum width: with
    // padding 4 and last frame 12000, the number takes 5 characters.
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

int runMeshExport(const MeshExportSettings &s, const AnalyseObject &analyse) {
    if (!checksPass(s))
        return 0;
    if (!core::exportFolderTakesFiles(s.Dir.view(), host::hostMessages()))
        return 0;
    const double fps = framesPerSecond();
    // Recalculation has no effect unless velocities are exported at all.
    const bool recalculate = s.VelocityExport != 0 && s.RecalcVelocity != 0;
    // Each distinct remark once a run, not once a frame: a box per frame of a
    // long range would bury the artist in boxes.
    std::uint32_t lastRemarks = 0;
    std::vector<NextFramePoint> next;
    host::FrameFileExport run;
    run.progressTitle = kProgressTitle;
    run.runName = "Mesh export";
    run.folder = s.Dir.view();
    run.name = s.Name.view();
    run.padding = s.Padding;
    if (recalculate)
        run.beforeFrame = [&](std::int64_t f) {
            // Cleared first, so that a frame without a mesh leaves the list empty instead of
            // keeping the points of an earlier frame.
            next.clear();
            host::issueCommand("GoToFrame %s", std::to_string(f + 1).c_str());
            const host::MeshAccess mesh = host::MeshAccess::ofObject(s.Item, true);
            if (mesh)
                next = collectNextFramePoints(mesh);
        };
    run.write = [&](std::int64_t, core::PendingFile &file) {
        const host::MeshAccess mesh = host::MeshAccess::ofObject(s.Item, true);
        // The analysis runs even without a mesh and then receives null.
        const ExportAnalysis analysis = analyse(s.Item, mesh ? &mesh : nullptr);
        if (analysis.remarkKey != 0 && analysis.showRemarks && analysis.remarkKey != lastRemarks) {
            analysis.showRemarks();
            lastRemarks = analysis.remarkKey;
        }
        // Without a mesh the frame stays empty but gets the same markers and fluid count, so a
        // file is still written for that frame.
        MeshFrame frame;
        if (mesh) {
            const host::MeshAccess &info = mesh;
            ExportFrameOptions options;
            options.texture = s.TextureExport != 0;
            options.velocity = s.VelocityExport != 0;
            options.recalculate = recalculate;
            options.fluids = s.NumFluids;
            options.framesPerSecond = fps;
            // Only a view of `next`, which stays unchanged while this frame is built.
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
        // Cleared so that an error number left by an earlier call is not taken for one from this
        // write.
        errno = 0;
        // The frame is moved into the value, which avoids copying its arrays.
        const sequence::FrameValue value(std::in_place_type<MeshFrame>, std::move(frame));
        return host::frameFileResultOf(sequence::kMeshBinFormat.write(file, value));
    };
    const std::int64_t written = runFrameFileExport(host::ExportFrames(s.StartFrame, s.EndFrame, s.IncFrame), run);
    return static_cast<int>(written);
}

}  // namespace kestrano::mesh
