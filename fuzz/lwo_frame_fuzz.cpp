// Object files from arbitrary bytes read as mesh frames. Only a "FORM" of
// type "LWO2" may read; a frame that reads holds faces that name its points,
// and reads the same from a file.

#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz_support.h"
#include "mesh_format/lwo_frame.h"

namespace {

using namespace kestrano::mesh;
using kestrano::core::ReadStatus;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const auto frame = parseLwoFrame(std::span<const unsigned char>(data, size));
    // Bytes 4 to 7, the FORM length, are left out of this test. The size comes first so that
    // neither memcmp reaches past a short input.
    const bool lwo2 = size >= 12 && std::memcmp(data, "FORM", 4) == 0 && std::memcmp(data + 8, "LWO2", 4) == 0;
    if (!frame) {
        const ReadStatus s = frame.fault().status;
        KESTRANO_FUZZ_CHECK(s == ReadStatus::WrongIdentifier || s == ReadStatus::CutShort);
        KESTRANO_FUZZ_CHECK(frame.fault().offset <= size);
        // A header that is short or of another kind has to be refused at offset 8 or before, so an
        // eleven-byte input must not be reported as CutShort.
        if (!lwo2)
            KESTRANO_FUZZ_CHECK(s == ReadStatus::WrongIdentifier && frame.fault().offset <= 8);
        return 0;
    }
    KESTRANO_FUZZ_CHECK(lwo2);
    KESTRANO_FUZZ_CHECK(frame->fluidCount == 1 && frame->identifier == kMeshBinMagic);
    KESTRANO_FUZZ_CHECK(frame->vertexCount == static_cast<std::int32_t>(frame->vertices.size()));
    // A point takes three 4-byte floats, so the input bounds the vertices held: 120 bytes give ten
    // at most.
    KESTRANO_FUZZ_CHECK(12 * frame->vertices.size() <= size);
    // Dropped faces count as well, at no less than two bytes of input apiece.
    KESTRANO_FUZZ_CHECK(frame->faces.size() + static_cast<std::size_t>(frame->droppedFaces) <= size / 2);
    for (const MeshFace &f : frame->faces)
        for (const std::int32_t c : f.corner)
            KESTRANO_FUZZ_CHECK(c >= 0 && static_cast<std::size_t>(c) < frame->vertices.size());
    for (const MeshVertex &v : frame->vertices) {
        if (!frame->hasTexture())
            KESTRANO_FUZZ_CHECK(v.texture[0] == 0 && v.texture[1] == 0 && v.texture[2] == 0);
        if (!frame->hasVelocity())
            KESTRANO_FUZZ_CHECK(v.velocity[0] == 0 && v.velocity[1] == 0 && v.velocity[2] == 0);
    }
    static kestrano::fuzz::InputFile file("lwo");
    const auto fromFile = readLwoFrame(file.write(data, size));
    // ok() is tested before the frame is reached into. Only the counts are compared here, not the
    // values.
    KESTRANO_FUZZ_CHECK(fromFile.ok() && fromFile->faces.size() == frame->faces.size() &&
                        fromFile->vertices.size() == frame->vertices.size());
    return 0;
}
