#include "mesh/mesh_import_block.h"

#include <optional>
#include <string>

#include "core/message_sink.h"
#include "host/content_path.h"
#include "host/saved_block.h"
#include "sequence/sequence_type.h"

namespace kestrano::mesh {
namespace {

using sequence::SequenceDescriptor;

struct IntegerKey {
    const char *key;
    std::int32_t SequenceDescriptor::*field;
};

// The sequence's integer keys, in saved order.
constexpr IntegerKey kSequenceKeys[] = {
    {"Padding", &SequenceDescriptor::Padding},         {"StartFrame", &SequenceDescriptor::StartFrame},
    {"EndFrame", &SequenceDescriptor::EndFrame},       {"Offset", &SequenceDescriptor::Offset},
    {"LockCurrent", &SequenceDescriptor::LockCurrent}, {"LockLast", &SequenceDescriptor::LockLast},
    {"InvertSeq", &SequenceDescriptor::InvertSeq},
};

// The type of File, as a pick finds it, without showing the pick's messages.
void deriveType(MeshImportSettings &s) {
    if (!s.sequence.File.nonEmpty())
        return;
    core::RecordingMessageSink quiet;
    sequence::detectMeshSequenceType(host::resolveContentPath(s.sequence.File.view()), s.sequence, quiet);
}

// A text setting whose empty value empties it.
void parseText(std::string_view value, core::StringSetting &out) {
    if (value.empty())
        out.clear();
    else
        host::parseString(value, out);
}

void loadTagged(MeshImportSettings &s, host::BlockReader &reader) {
    reader.readSettings([&](std::string_view key, std::string_view value) {
        if (key == "File")
            return host::parseString(value, s.sequence.File);
        if (key == "Dir")
            return host::parseString(value, s.sequence.Dir);
        if (key == "Name")
            return host::parseString(value, s.sequence.Name);
        if (key == "ObjDir")
            return host::parseString(value, s.ObjDir);
        if (key == "SurfacePath")
            return parseText(value, s.SurfacePath);
        if (key == "SurfaceFile")
            return parseText(value, s.SurfaceFile);
        if (key == "BlurLength")
            return void(host::parseReal(value, s.BlurLength));
        if (key == "CustomSurface")
            return void(host::parseInteger(value, s.CustomSurface));
        if (key == "VelocityMode")
            return void(host::parseInteger(value, s.VelocityMode));
        if (key == "TextureMode")
            return void(host::parseInteger(value, s.TextureMode));
        if (key == "Velocity")
            return void(host::parseVector(value, s.Velocity));
        if (key == "Texture")
            return void(host::parseVector(value, s.Texture));
        for (const IntegerKey &k : kSequenceKeys)
            if (key == k.key)
                return void(host::parseInteger(value, s.sequence.*(k.field)));
    });
    if (!s.SurfaceFile.nonEmpty() && s.sequence.Name.nonEmpty())
        s.SurfaceFile.assign(s.sequence.Name.view());
    deriveType(s);
}

// Older scenes: values in a fixed order, one per read, without keys.
void loadPositional(MeshImportSettings &s, host::BlockReader &reader) {
    using host::TypedRead;
    const auto readString = [&](core::StringSetting &out) {
        const std::optional<std::string> line = reader.readLine();
        if (!line)
            return false;
        out.assign(*line);
        return true;
    };
    const auto readInt = [&](std::int32_t *out) { return reader.readIntegers(out, 1) != TypedRead::End; };
    const auto readFloats = [&](float *out) { return reader.readFloats(out, 3) != TypedRead::End; };
    const std::optional<std::string> file = reader.readLine();
    if (!file || file->empty())
        return;
    s.sequence.File.assign(*file);
    deriveType(s);
    if (!readString(s.sequence.Dir) || !readString(s.sequence.Name))
        return;
    SequenceDescriptor &d = s.sequence;
    std::int32_t *ints[] = {&d.Padding, nullptr,      &d.Core,        &d.StartFrame, &d.EndFrame,
                            &d.Offset,  &d.InvertSeq, &d.LockCurrent, &d.LockLast};
    for (std::int32_t *value : ints)
        if (!readInt(value))
            return;
    if (!readString(s.ObjDir))
        return;
    if (reader.readDoubles(&s.BlurLength, 1) == TypedRead::End)
        return;
    if (!readInt(&s.VelocityMode) || !readFloats(s.Velocity) || !readInt(&s.TextureMode))
        return;
    readFloats(s.Texture);
}

}  // namespace

std::string ownSurfaceFile(const MeshImportSettings &settings) {
    return std::string(settings.ObjDir.view()) + std::string(settings.SurfaceFile.view()) + ".srf";
}

void saveMeshImportBlock(const MeshImportSettings &s, const KhSaveState &state) {
    host::BlockWriter w(state);
    w.tag(kMeshImportBlockName);
    if (!s.sequence.File.nonEmpty()) {
        w.end();
        return;
    }
    w.string("File", s.sequence.File);
    w.string("Dir", s.sequence.Dir);
    w.string("Name", s.sequence.Name);
    for (const IntegerKey &k : kSequenceKeys)
        w.integer(k.key, s.sequence.*(k.field));
    w.string("ObjDir", s.ObjDir);
    w.real("BlurLength", s.BlurLength);
    w.integer("CustomSurface", s.CustomSurface);
    w.string("SurfacePath", s.SurfacePath);
    w.string("SurfaceFile", s.SurfaceFile);
    w.integer("VelocityMode", s.VelocityMode);
    w.vector("Velocity", s.Velocity);
    w.integer("TextureMode", s.TextureMode);
    w.vector("Texture", s.Texture);
    w.end();
}

void loadMeshImportBlock(MeshImportSettings &settings, const KhLoadState &state) {
    host::BlockReader reader(state);
    const std::optional<std::string> first = reader.readLine();
    if (!first)
        return;
    if (*first == kMeshImportBlockName)
        loadTagged(settings, reader);
    else
        loadPositional(settings, reader);
}

}  // namespace kestrano::mesh
