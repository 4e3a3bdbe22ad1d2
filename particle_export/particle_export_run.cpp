/*
 * Builds one particle .bin frame per exported frame and writes it through the host's
 * frame-by-frame run. runParticleExport checks the setup, finds the selected item's settings
 * record and passes a callback to runFrameFileExport; the callback picks vertexFrame or
 * systemFrame and then writeOneFrame or writeSystems. Both frame builders share that settings
 * record: they store the statistics triples in its header first, and fillHeader then copies the
 * header into the frame. Reversing those two steps would give each file the triples of the frame
 * before it.
 */
#include "particle_export/particle_export_run.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/export_outcome.h"
#include "core/frame_file_name.h"
#include "core/whole_file_commit.h"
#include "host/export_frame_run.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/mesh_access.h"
#include "host/particles.h"
#include "host/progress_monitor.h"
#include "host/time_info.h"
#include "hostapi/object_import.h"
#include "particle_export/frame_statistics.h"
#include "particle_system/particle_system_registry.h"
#include "sequence/frame_formats.h"

namespace kestrano::particle_export {

namespace {

using particle_system::Channel;
using particle_system::ParticleSystemRecord;
using sequence::ParticleBinFrame;
using sequence::ParticleRecord;

constexpr std::array<float, 3> kNoStatistics = {0.0f, 0.0f, 0.0f};
// Used when a system has no temperature buffer or no particles. It equals kTemperature, so without
// a buffer the header agrees with the value systemFrame puts in each record.
constexpr std::array<float, 3> kNoTemperature = {1000.0f, 1000.0f, 1000.0f};

// Values of a particle no buffer gives.
constexpr float kViscosity = 3.0f;
constexpr float kDensity = 1000.0f;
constexpr float kPressure = 1.0f;
constexpr float kMass = 1.0f;
constexpr float kTemperature = 1000.0f;

// A particle file's value where the system has no buffer of its channel.
float fallbackOf(Channel channel) {
    switch (channel) {
    case Channel::Viscosity: return kViscosity;
    case Channel::Density: return kDensity;
    case Channel::Pressure: return kPressure;
    case Channel::Mass: return kMass;
    case Channel::Temperature: return kTemperature;
    // A scalar channel without a constant above is written as zero.
    default: return 0.0f;
    }
}

// Finds the buffers of one particle system and copies single values out of them. The registry is
// asked once, at construction, and record_ stays null for a system it does not know. Neither
// pointer is owned.
class SystemReader {
public:
    explicit SystemReader(KhParticleSystem *system)
        : system_(system), record_(particle_system::findParticleSystem(system)) {}

    KhParticleBuffer *buffer(Channel channel) const {
        // A registered system answers from its record alone, even when that answer is null. The
        // host's standard buffers are tried only for a system without a record.
        if (record_ != nullptr)
            return record_->buffer(channel);
        // A flag of 0 means the channel has no standard buffer, so the caller gets null and uses
        // its fallback.
        const int standardFlag = particle_system::channelRow(channel).standardFlag;
        return standardFlag != 0 ? host::standardParticleBuffer(system_, standardFlag) : nullptr;
    }

    // One particle's values; the scratch is larger than any buffer's particle,
    // so no host buffer can write past it.
    template <typename T, std::size_t N>
    void read(KhParticleBuffer *buffer, int index, T (&out)[N]) const {
        // Zeroed first, so anything the host leaves unwritten reaches `out` as zero, not as the
        // value the caller had put there.
        alignas(8) unsigned char scratch[64] = {};
        host::getParticleValue(buffer, index, scratch);
        // The array reference keeps its length, so sizeof is the whole array: 12 bytes for a
        // float[3], 4 for a one-element array.
        std::memcpy(out, scratch, sizeof out);
    }

    int count() const { return host::particleCount(system_); }

private:
    KhParticleSystem *system_;
    ParticleSystemRecord *record_;
};

void fillHeader(sequence::ParticleBinHeader &header, const ParticleFileSettings &current, std::int32_t frame,
                std::int32_t count) {
    // The whole settings header is copied, statistics included, so the triples must be set before
    // this call. The lines below then replace what belongs to the single frame.
    header = current.header;
    header.identifier = sequence::kParticleBinMagic;
    header.version = kExportVersion;
    header.frame = frame;
    // The casts keep the fraction: frame 36 at 24 fps gives 1.5. A rate of 0 gives time 0 instead
    // of a division by zero.
    header.time = current.header.fps != 0 ? static_cast<float>(frame) / static_cast<float>(current.header.fps) : 0.0f;
    header.count = count;
}

void setTriple(float (&to)[3], const std::array<float, 3> &from) { std::copy(from.begin(), from.end(), to); }

// One frame record of one particle system.
ParticleBinFrame systemFrame(KhParticleSystem *system, ParticleFileSettings &current, std::int32_t frame) {
    const SystemReader reader(system);
    const int n = reader.count();
    ParticleBinFrame out;
    // All records exist before any channel is read, because the loop below fills them channel by
    // channel, not particle by particle.
    out.particles.resize(static_cast<std::size_t>(n));
    // Every channel a .bin particle has a field for; a vector without a
    // buffer stays zero, a scalar takes its fallback, an id the particle's index.
    for (const particle_system::ParticleChannel &c : particle_system::kParticleChannels) {
        KhParticleBuffer *buffer = reader.buffer(c.channel);
        if (c.vectorField != nullptr && buffer != nullptr) {
            for (int i = 0; i < n; ++i)
                reader.read(buffer, i, out.particles[static_cast<std::size_t>(i)].*c.vectorField);
        } else if (c.scalarField != nullptr) {
            for (int i = 0; i < n; ++i) {
                // The fallback survives only without a buffer; a buffer's value replaces it.
                float value[1] = {fallbackOf(c.channel)};
                if (buffer != nullptr)
                    reader.read(buffer, i, value);
                out.particles[static_cast<std::size_t>(i)].*c.scalarField = value[0];
            }
        } else if (c.setInteger != nullptr && (buffer != nullptr || c.channel == Channel::Id)) {
            for (int i = 0; i < n; ++i) {
                // Without an id buffer the ids run from 0 to n - 1. Other integer channels come
                // here only with a buffer, which replaces the index.
                std::int32_t value[1] = {i};
                if (buffer != nullptr)
                    reader.read(buffer, i, value);
                c.setInteger(out.particles[static_cast<std::size_t>(i)], value[0]);
            }
        }
    }

    std::vector<float> values(static_cast<std::size_t>(n));
    // Takes the values back from the finished records, so it must run after the channel loop.
    // Without a buffer the records hold fallbacks, which are not counted: with no pressure buffer
    // each record says 1 while the header triple stays 0, 0, 0.
    const auto statistics = [&](KhParticleBuffer *buffer, float (*of)(const ParticleRecord &),
                                std::array<float, 3> empty) {
        if (buffer == nullptr)
            return empty;
        for (int i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] = of(out.particles[static_cast<std::size_t>(i)]);
        return frameStatistics(values, empty);
    };
    // A reference into the item's settings, so the triples remain there after the frame is built.
    // When several systems are written, the last one's remain.
    sequence::ParticleBinHeader &image = current.header;
    setTriple(image.pressure,
              statistics(
                  reader.buffer(Channel::Pressure), [](const ParticleRecord &p) { return p.pressure; }, kNoStatistics));
    setTriple(image.speed, statistics(
                               reader.buffer(Channel::Velocity),
                               [](const ParticleRecord &p) { return speedOf(p.velocity); }, kNoStatistics));
    setTriple(image.temperature, statistics(
                                     reader.buffer(Channel::Temperature),
                                     [](const ParticleRecord &p) { return p.temperature; }, kNoTemperature));
    fillHeader(out.header, current, frame, n);
    return out;
}

// The frame record of the object's points.
ParticleBinFrame vertexFrame(KhItemId object, ParticleFileSettings &current, std::int32_t frame) {
    current.patchPoints.clear();
    std::set<int> patch;
    {
        // The inner block ends this access before the second one is opened on the same object.
        const host::MeshAccess mesh = host::MeshAccess::ofObject(object, false);
        const int polygons = mesh.polygonCount();
        for (int p = 0; p < polygons; ++p) {
            if (mesh.polygonType(p) != KH_POLYGON_PATCH)
                continue;
            const int corners = mesh.polygonSize(p);
            for (int c = 0; c < corners; ++c) {
                const int point = mesh.polygonPoint(p, c);
                // insert reports true only for a point not met before, so a corner shared by
                // several patches is listed once. Negative indices are ignored.
                if (point >= 0 && patch.insert(point).second)
                    current.patchPoints.push_back(point);
            }
        }
    }
    const host::MeshAccess frozen = host::MeshAccess::ofObject(object, true);
    const int points = frozen.pointCount();
    // Only patch points the walk will meet are passed over: a patch corner
    // outside the frozen points must not cost a real point its record.
    const auto inside = std::count_if(patch.begin(), patch.end(), [points](int point) { return point < points; });
    // With 100 points and patch corners 3, 7 and 120, two lie inside and 98 records are wanted.
    // Counting 120 as well would give 97 and end the walk one point early.
    const int wanted = std::max(0, points - static_cast<int>(inside));
    ParticleBinFrame out;
    out.particles.reserve(static_cast<std::size_t>(wanted));
    for (int point = 0; point < points && static_cast<int>(out.particles.size()) < wanted; ++point) {
        if (patch.count(point) != 0)
            continue;
        ParticleRecord p;
        frozen.finalPosition(point, p.position);
        p.viscosity = kViscosity;
        p.density = kDensity;
        p.pressure = kPressure;
        p.mass = kMass;
        p.temperature = kTemperature;
        // Ids number the records, not the points: if point 3 is passed over, point 4 gets id 3.
        p.id = static_cast<std::int64_t>(out.particles.size());
        out.particles.push_back(p);
    }
    // Points have no measured statistics. Zeros replace whatever an earlier system export left in
    // the settings header.
    setTriple(current.header.pressure, kNoStatistics);
    setTriple(current.header.speed, kNoStatistics);
    setTriple(current.header.temperature, kNoStatistics);
    // A walk that ends early gives fewer records, never records of nothing.
    fillHeader(out.header, current, frame, static_cast<std::int32_t>(out.particles.size()));
    current.patchPoints.clear();
    return out;
}

host::FrameFileResult writeOneFrame(core::PendingFile &file, ParticleBinFrame &&frame) {
    // The frame is moved in, so its particle array is not copied before writing.
    const sequence::FrameValue value(std::in_place_type<ParticleBinFrame>, std::move(frame));
    // Cleared so that an error code found after the write cannot be left over from an earlier
    // call.
    errno = 0;
    return host::frameFileResultOf(sequence::kParticleBinFormat.write(file, value));
}

// With no particle system the file is empty; several write their frame
// records one after another, which is no one frame of the format.
host::FrameFileResult writeSystems(core::PendingFile &file, const std::vector<KhParticleSystem *> &systems,
                                   ParticleFileSettings &current, std::int32_t frame) {
    // The records of all systems are gathered in memory before the file is committed. If one
    // cannot be appended, the function returns without committing, so no file with only some of
    // the systems results.
    std::vector<unsigned char> bytes;
    for (KhParticleSystem *system : systems)
        if (!sequence::appendParticleBin(systemFrame(system, current, frame), bytes).ok())
            return host::FrameFileResult::OutOfMemory;
    errno = 0;
    return file.commit(bytes) ? host::FrameFileResult::Written : host::FrameFileResult::Failed;
}

// Stops at the first problem, so the user gets one message per attempt. Nothing has been written
// or changed at this point.
bool checked(const ParticleExportSetup &setup) {
    core::MessageSink &messages = host::hostMessages();
    if (setup.selectedItem == KH_NO_ITEM) {
        messages.error("Please select an item to export!");
        return false;
    }
    if (!setup.Dir.nonEmpty()) {
        messages.error("Please select a folder to export!");
        return false;
    }
    if (!setup.Name.nonEmpty()) {
        messages.error("Please give the object name to export!");
        return false;
    }
    if (setup.StartFrame < 0) {
        messages.error("Start frame must be at least 0!");
        return false;
    }
    return true;
}

}  // namespace

void runParticleExport(ParticleExportSetup &setup) {
    if (!checked(setup))
        return;
    // This lookup does not create a record; settingsFor does that. The record belongs to
    // setup.settings, so the pointer holds as long as the setup keeps it.
    ParticleFileSettings *current = setup.findSettings(setup.selectedItem);
    if (current == nullptr)
        return;
    setup.current = current;
    // Frame numbers only grow, so the last frame has the longest name.
    if (setup.StartFrame <= setup.EndFrame &&
        !core::frameFileName(setup.Dir.view(), setup.Name.view(), setup.Padding, setup.EndFrame)) {
        host::hostMessages().error("The frame file names would be longer than a path may be.",
                                   "Choose a shorter folder, name or padding.");
        return;
    }
    // The check receives the message sink, so no message is added here when it refuses the folder.
    if (!core::exportFolderTakesFiles(setup.Dir.view(), host::hostMessages()))
        return;
    host::FrameFileExport run;
    run.progressTitle = "Particle Export";
    run.runName = "Particle export";
    run.folder = setup.Dir.view();
    run.name = setup.Name.view();
    run.padding = setup.Padding;
    // The callback captures `setup` and `current` by reference and is therefore usable only while
    // this function is running.
    run.write = [&](std::int64_t f, core::PendingFile &file) {
        const auto frame = static_cast<std::int32_t>(f);
        if (setup.VertexExport == 1)
            return writeOneFrame(file, vertexFrame(setup.selectedItem, *current, frame));
        // Asked again for each frame, so the list reflects the item as it is at that frame.
        const std::vector<KhParticleSystem *> systems = host::particleSystemsOf(setup.selectedItem);
        // Exactly one system makes a regular frame of the format. None or several go through
        // writeSystems, which joins the records itself.
        if (systems.size() == 1)
            return writeOneFrame(file, systemFrame(systems.front(), *current, frame));
        return writeSystems(file, systems, *current, frame);
    };
    runFrameFileExport(host::ExportFrames(setup.StartFrame, setup.EndFrame, setup.IncFrame), run);
}

}  // namespace kestrano::particle_export
