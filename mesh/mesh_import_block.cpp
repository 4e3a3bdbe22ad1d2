/*
 * Saves and loads the import settings, reading two layouts: a tagged block of keys and values, and
 * an older one of bare values in fixed order. One row table serves both, with a key for the first
 * and a place number for the second. The sequence type is worked out again from File on each load,
 * at a different moment in each layout.
 */
#include "mesh/mesh_import_block.h"

#include <optional>
#include <string>

#include "core/message_sink.h"
#include "host/content_path.h"
#include "host/saved_block.h"
#include "host/setting_rows.h"
#include "sequence/sequence_type.h"

namespace kestrano::mesh {
namespace {

using sequence::SequenceDescriptor;

using host::member;
using S = MeshImportSettings;
using Row = host::SettingRow<S>;
// Reaches a field of the nested sequence descriptor, so its fields can sit in the same table as
// the direct ones.
template <auto Field>
constexpr auto sequenceField = member<&S::sequence, Field>;
constexpr auto kClears = host::EmptyText::Clears;

// In saved order, with their places in the older positional block; place 4
// of that block is no longer read.
constexpr Row kRows[] = {
    {"File", sequenceField<&SequenceDescriptor::File>, {}, {}, {}, 0},
    {"Dir", sequenceField<&SequenceDescriptor::Dir>, {}, {}, {}, 1},
    {"Name", sequenceField<&SequenceDescriptor::Name>, {}, {}, {}, 2},
    kPaddingSetting,
    {"StartFrame", sequenceField<&SequenceDescriptor::StartFrame>, {}, {}, {}, 6},
    {"EndFrame", sequenceField<&SequenceDescriptor::EndFrame>, {}, {}, {}, 7},
    {"Offset", sequenceField<&SequenceDescriptor::Offset>, {}, {}, {}, 8},
    {"LockCurrent", sequenceField<&SequenceDescriptor::LockCurrent>, {}, {}, {}, 10},
    {"LockLast", sequenceField<&SequenceDescriptor::LockLast>, {}, {}, {}, 11},
    {"InvertSeq", sequenceField<&SequenceDescriptor::InvertSeq>, {}, {}, {}, 9},
    {"ObjDir", member<&S::ObjDir>, {}, {}, {}, 12},
    {"BlurLength", member<&S::BlurLength>, {}, {}, {}, 13},
    {"CustomSurface", member<&S::CustomSurface>},
    {"SurfacePath", member<&S::SurfacePath>, {}, {}, {}, host::kNotPositional, kClears},
    {"SurfaceFile", member<&S::SurfaceFile>, {}, {}, {}, host::kNotPositional, kClears},
    {"VelocityMode", member<&S::VelocityMode>, {}, {}, {}, 14},
    {"Velocity", member<&S::Velocity>, {}, {}, {}, 15},
    {"TextureMode", member<&S::TextureMode>, {}, {}, {}, 16},
    {"Texture", member<&S::Texture>, {}, {}, {}, 17},
    {nullptr, sequenceField<&SequenceDescriptor::Core>, {}, {}, {}, 5},
};
// The highest place in the table, that of Texture; a row with a higher place would not be read
// unless this grows too.
constexpr int kLastPositional = 17;

// The type of File, as a pick finds it, without showing the pick's messages.
void deriveType(MeshImportSettings &s) {
    if (!s.sequence.File.nonEmpty())
        return;
    // Detection reports through a sink; this one records the messages, so loading a scene shows
    // none.
    core::RecordingMessageSink quiet;
    sequence::detectMeshSequenceType(host::resolveContentPath(s.sequence.File.view()), s.sequence, quiet);
}

void loadTagged(MeshImportSettings &s, host::BlockReader &reader) {
    reader.readSettings(
        [&](std::string_view key, std::string_view value) { host::readSetting<S>(kRows, s, key, value); });
    // A block without a surface file falls back to the sequence name: Name "wave" gives
    // SurfaceFile "wave".
    if (!s.SurfaceFile.nonEmpty() && s.sequence.Name.nonEmpty())
        s.SurfaceFile.assign(s.sequence.Name.view());
    // Keys may come in any order, so the type is derived only once File is sure to have been read.
    deriveType(s);
}

// Older scenes: values in a fixed order, one per read, without keys.
void loadPositional(MeshImportSettings &s, host::BlockReader &reader) {
    const std::optional<std::string> file = reader.readLine();
    if (!file || file->empty())
        return;
    s.sequence.File.assign(*file);
    // Derived before the other values are read, so a saved value has the last word over anything
    // detection set.
    deriveType(s);
    // Starts at place 1 because place 0, File, was read above.
    host::readPositional<S>(reader, kRows, s, host::MissingNumber::KeepsAndReadsOn, 1, kLastPositional);
}

}  // namespace

// The parts are joined without a separator, so ObjDir must end with its own: "objects/" and "wave"
// give "objects/wave.srf".
std::string ownSurfaceFile(const MeshImportSettings &settings) {
    return std::string(settings.ObjDir.view()) + std::string(settings.SurfaceFile.view()) + ".srf";
}

void saveMeshImportBlock(const MeshImportSettings &s, const KhSaveState &state) {
    host::BlockWriter w(state);
    w.tag(kMeshImportBlockName);
    // With no file chosen the block is only its tag and end, and the other settings are not saved.
    if (!s.sequence.File.nonEmpty()) {
        w.end();
        return;
    }
    host::writeSettings<S>(w, kRows, s);
    w.end();
}

void loadMeshImportBlock(MeshImportSettings &settings, const KhLoadState &state) {
    host::BlockReader reader(state);
    const std::optional<std::string> first = reader.readLine();
    if (!first)
        return;
    // The first line decides the layout. In the older one it is not a value: loadPositional takes
    // File from the line after it.
    if (*first == kMeshImportBlockName)
        loadTagged(settings, reader);
    else
        loadPositional(settings, reader);
}

}  // namespace kestrano::mesh
