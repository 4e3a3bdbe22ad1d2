/*
 * Decodes a .md mesh frame from bytes into an MdFrame, or into a fault that names a field and an
 * offset. One cursor walks the bytes in file order, so each step relies on the one before having
 * consumed exactly its own bytes. The channel descriptors give both the size of a stored vertex
 * record and the set of fields to hold in one flat float array. Faces are then picked by level of
 * detail and checked against the held vertices. A count is compared with the bytes left before an
 * array is sized from it.
 */
#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "core/byte_cursor.h"
#include "core/large_buffer.h"
#include "core/level_of_detail.h"
#include "mesh_format/face_bounds.h"
#include "mesh_format/frame_bytes.h"
#include "mesh_format/md.h"
#include "mesh_format/md_channel_table.h"

namespace kestrano::mesh {

// .md frame layout (little-endian, no gaps):
//   size         type               field
//   4            u32                identifier 0xDABAFADA
//   2            u16                format word (not examined)
//   4 + L        u32 L, L bytes     header text, no terminating zero
//   4            i32                channel count C
//   4            i32                vertex count V
//   4            i32                face count F
//   -- only when V or F is not 0:
//   C x          channel descriptor u32 id | u32 n, n bytes name | u32 m, m bytes text | u32 value type
//   V x          vertex record      each channel's values in descriptor order (mdValuesPerVertex x 4 bytes)
//   12 F         F x 3 i32          faces, last corner first
//
// A vertex record has no size of its own: every channel must be known to
// find the next one.

namespace {

using core::ReadFault;
using core::ReadStatus;

// Id, name length, text length and value type at 4 bytes each: the size of a descriptor whose two
// texts are empty, which bounds how many channels the file can hold.
constexpr std::size_t kSmallestDescriptor = 16;
constexpr std::size_t kFaceSize = 12;

ReadFault fault(ReadStatus status, std::size_t offset, std::string_view field) {
    return ReadFault{status, static_cast<std::uint64_t>(offset), field};
}

// Divides instead of multiplying, so a huge count cannot overflow: with 100 bytes left and 16-byte
// items, 100 / 16 = 6, so 6 fit and 7 do not. An item size of 0 accepts any count.
bool fits(const core::ByteCursor &cursor, std::uint64_t count, std::uint64_t itemSize) {
    return itemSize == 0 || count <= cursor.remaining() / itemSize;
}

// A length-prefixed text; false when the file ends before its bytes.
bool readText(core::ByteCursor &cursor, std::string &out) {
    const std::uint32_t length = cursor.u32();
    if (cursor.shortRead() || length > cursor.remaining())
        return false;
    const std::span<const unsigned char> raw = cursor.rest().first(length);
    out.assign(raw.begin(), raw.end());
    cursor.skip(length);
    return true;
}

void readFloats(core::ByteCursor &cursor, float *out, std::uint32_t n) {
    for (std::uint32_t k = 0; k < n; ++k)
        out[k] = cursor.f32();
}

// The fields a channel fills: its own (a known channel's id is its field),
// and for a vector neighbour channel the first two texture slots as well.
std::uint32_t fieldsFilledBy(const MdChannel &channel) {
    // An id outside the field range gets no bit, which also keeps a negative id out of the shift.
    if (channel.id < 0 || channel.id >= static_cast<std::int32_t>(kMdFieldCount))
        return 0;
    std::uint32_t mask = 1u << channel.id;
    if (channel.id == MdNeighbors && channel.valueType == kMdVectorValue)
        mask |= 1u << MdTexture;
    return mask;
}

// Moves one channel's values of a vertex record into the vertex's values:
// `at` gives where each field starts among them (each is held, by fieldsFilledBy).
void readChannelValues(core::ByteCursor &cursor, const MdChannel &channel, float *vertex,
                       const std::array<std::int32_t, kMdFieldCount> &at) {
    // A scalar position, velocity, force or normal writes only the first component; the other two
    // are not touched here.
    const std::uint32_t n = channel.valueType == kMdVectorValue ? 3 : 1;
    const auto field = [&](std::int32_t id) { return vertex + at[static_cast<std::size_t>(id)]; };
    switch (channel.id) {
    case MdPosition:
    case MdVelocity:
    case MdForce:
    case MdNormal: readFloats(cursor, field(channel.id), n); break;
    case MdNeighbors:
        *field(MdNeighbors) = cursor.f32();
        // The other two values of a vector neighbour channel go to texture slots 0 and 1, which is
        // why fieldsFilledBy also claims the texture field for it.
        if (n == 3)
            readFloats(cursor, field(MdTexture), 2);
        break;
    case MdTexture: {
        float *texture = field(MdTexture);
        texture[0] = cursor.f32();
        // The file stores slot 0, then 2, then 1: the values 0.1, 0.2, 0.3 become texture {0.1,
        // 0.3, 0.2}.
        if (n == 3) {
            texture[2] = cursor.f32();
            texture[1] = cursor.f32();
        }
        break;
    }
    case MdAge:
    case MdIsolation:
    case MdViscosity:
    case MdDensity:
    case MdPressure:
    case MdMass:
    case MdTemperature:
    case MdCurvature:
    case MdIdentity: *field(channel.id) = cursor.f32(); break;
    case MdVorticity: readFloats(cursor, field(MdVorticity), 3); break;
    default: cursor.skip(4 * static_cast<std::size_t>(mdValuesPerVertex(channel))); break;
    }
}

}  // namespace

// Counts the 4-byte values one channel takes in a vertex record. It must agree case by case with
// what readChannelValues consumes: parseMd checks the file size with these numbers, and the reads
// then run without a check of their own. Vorticity takes three values whatever its value type
// says.
std::uint32_t mdValuesPerVertex(const MdChannel &channel) {
    const std::uint32_t n = channel.valueType == kMdVectorValue ? 3 : 1;
    switch (channel.id) {
    case MdPosition:
    case MdVelocity:
    case MdForce:
    case MdNormal:
    case MdNeighbors:
    case MdTexture: return n;
    case MdAge:
    case MdIsolation:
    case MdViscosity:
    case MdDensity:
    case MdPressure:
    case MdMass:
    case MdTemperature:
    case MdCurvature:
    case MdIdentity: return 1;
    case MdVorticity: return 3;
    default:
        // An unknown channel is sized by its value type alone; a type that is neither scalar nor
        // vector counts as 0 values, and reading it does not move the cursor.
        if (channel.valueType == kMdScalarValue)
            return 1;
        return channel.valueType == kMdVectorValue ? 3 : 0;
    }
}

core::ReadResult<MdFrame> parseMd(std::span<const unsigned char> bytes, std::int32_t levelOfDetail, std::string path) {
    core::ByteCursor cursor(bytes);
    MdFrame frame;
    frame.path = std::move(path);
    frame.identifier = cursor.u32();
    if (bytes.size() < 4 || frame.identifier != kMdMagic)
        return fault(ReadStatus::WrongIdentifier, 0, "identifier");
    try {
        frame.formatWord = cursor.u16();
        const std::size_t textAt = cursor.position();
        if (!readText(cursor, frame.headerText))
            return fault(ReadStatus::CutShort, textAt, "header text");
        const std::size_t countsAt = cursor.position();
        frame.channelCount = cursor.i32();
        frame.vertexCount = cursor.i32();
        frame.faceCount = cursor.i32();
        if (cursor.shortRead())
            return fault(ReadStatus::CutShort, countsAt, "counts");
        // With both counts 0 there are no descriptors to read, so this returns before the channel
        // count is judged or used.
        if (frame.vertexCount == 0 && frame.faceCount == 0)
            return frame;
        if (frame.channelCount < 0)
            return fault(ReadStatus::ImpossibleCount, countsAt, "channel count");
        if (frame.vertexCount < 0)
            return fault(ReadStatus::ImpossibleCount, countsAt + 4, "vertex count");
        if (frame.faceCount < 0)
            return fault(ReadStatus::ImpossibleCount, countsAt + 8, "face count");

        if (!fits(cursor, static_cast<std::uint64_t>(frame.channelCount), kSmallestDescriptor))
            return fault(ReadStatus::CutShort, cursor.position(), "channels");
        frame.channels.resize(static_cast<std::size_t>(frame.channelCount));
        std::uint64_t recordValues = 0;
        std::uint32_t fieldMask = 0;
        for (MdChannel &channel : frame.channels) {
            const std::size_t channelAt = cursor.position();
            channel.id = cursor.i32();
            if (!readText(cursor, channel.name))
                return fault(ReadStatus::CutShort, channelAt, "channel name");
            if (!readText(cursor, channel.text))
                return fault(ReadStatus::CutShort, channelAt, "channel text");
            channel.valueType = cursor.i32();
            if (cursor.shortRead())
                return fault(ReadStatus::CutShort, channelAt, "channel value type");
            // A recognised name overrides the stored id; an empty or unknown name leaves it. This
            // must come before the two updates below, since both go by channel.id.
            if (const auto known = mdChannelIdOf(channel.name); known && !channel.name.empty())
                channel.id = *known;
            recordValues += mdValuesPerVertex(channel);
            fieldMask |= fieldsFilledBy(channel);
        }

        const auto v = static_cast<std::uint64_t>(frame.vertexCount);
        // Records of 0 values would take no bytes, and fits would then accept any vertex count, so
        // such a file is refused first.
        if (v > 0 && recordValues == 0)
            return fault(ReadStatus::ImpossibleCount, countsAt + 4, "vertex count");
        // A vector position and a scalar age make 3 + 1 = 4 values, or 16 bytes, so 1000 vertices
        // need 16000 bytes. This one check covers the reads of the whole vertex loop.
        if (!fits(cursor, v, 4 * recordValues))
            return fault(ReadStatus::CutShort, cursor.position(), "vertex records");
        // The held record may differ from the stored one: an unknown vector channel adds 3 to
        // recordValues but no bit to the mask. The layout must be set before valuesPerVertex and
        // fieldOffsets are used.
        frame.layOutFields(fieldMask);
        const std::size_t held = static_cast<std::size_t>(v) * frame.valuesPerVertex;
        frame.values.reserve(held);
        // Comes between reserve and resize: the block exists by now, and resizing within its
        // capacity fills it without moving it.
        core::adviseLargeBuffer(frame.values.data(), frame.values.capacity() * sizeof(float));
        frame.values.resize(held);
        frame.vertexSlots = static_cast<std::size_t>(v);
        for (std::size_t i = 0; i < frame.vertexSlots; ++i)
            for (const MdChannel &channel : frame.channels)
                readChannelValues(cursor, channel, frame.values.data() + i * frame.valuesPerVertex, frame.fieldOffsets);

        if (!fits(cursor, static_cast<std::uint64_t>(frame.faceCount), kFaceSize))
            return fault(ReadStatus::CutShort, cursor.position(), "faces");
        const core::LevelOfDetailSelection selection =
            core::selectLevelOfDetail(frame.faceCount, static_cast<float>(levelOfDetail));
        frame.faces.reserve(static_cast<std::size_t>(selection.kept));
        // Taken once at the first face, so that any face is reached by its index: face 5 starts at
        // byte 5 x 12 = 60.
        const std::span<const unsigned char> faceBytes = cursor.rest();
        for (std::int32_t slot = 0; slot < selection.kept; ++slot) {
            const std::int32_t index = selection.thinning ? selection.positions[static_cast<std::size_t>(slot)] : slot;
            core::ByteCursor at(faceBytes.subspan(static_cast<std::size_t>(index) * kFaceSize, kFaceSize));
            MeshFace face;
            face.corner[2] = at.i32();
            face.corner[1] = at.i32();
            face.corner[0] = at.i32();
            // Only selected faces are checked, so faces.size() + droppedFaces ends up equal to
            // selection.kept, while faceCount keeps the number given in the file.
            if (cornersInside(face, frame.verticesHeld()))
                frame.faces.push_back(face);
            else
                ++frame.droppedFaces;
        }
        return frame;
    } catch (const std::exception &) {  // out of memory
        return fault(ReadStatus::OutOfMemory, cursor.position(), "mesh arrays");
    }
}

// Gathers vertex i from the flat array. A field the frame does not hold gives a null pointer and
// is skipped, leaving that member as MdVertex initialises it. The widths in kMdFieldWidths must
// match the members passed to copy.
MdVertex MdFrame::vertex(std::size_t i) const {
    MdVertex v;
    const auto copy = [&](std::int32_t id, float *into) {
        if (const float *held = field(static_cast<std::size_t>(id), i))
            std::copy_n(held, kMdFieldWidths[static_cast<std::size_t>(id)], into);
    };
    copy(MdPosition, v.position);
    copy(MdVelocity, v.velocity);
    copy(MdForce, v.force);
    copy(MdNormal, v.normal);
    copy(MdNeighbors, &v.neighbors);
    copy(MdTexture, v.texture);
    copy(MdAge, &v.age);
    copy(MdIsolation, &v.isolation);
    copy(MdViscosity, &v.viscosity);
    copy(MdDensity, &v.density);
    copy(MdPressure, &v.pressure);
    copy(MdMass, &v.mass);
    copy(MdTemperature, &v.temperature);
    copy(MdVorticity, v.vorticity);
    copy(MdCurvature, &v.curvature);
    copy(MdIdentity, &v.identity);
    return v;
}

core::ReadResult<MdFrame> readMd(const std::string &path, std::int32_t levelOfDetail) {
    auto bytes = readFrameBytes(path);
    if (!bytes)
        return bytes.fault();
    return parseMd(*bytes, levelOfDetail, path);
}

}  // namespace kestrano::mesh
