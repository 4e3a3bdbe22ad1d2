#include "sequence/sequence_type.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/message_sink.h"
#include "sequence/frame_file_type.h"
#include "sequence/particle_bin.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::sequence;
using kestrano::core::MessageKind;
using kestrano::core::RecordingMessageSink;
using kestrano::testing::TempFolder;

namespace {

// Emits the lowest byte first, whatever the byte order of the machine: 0x04030201 becomes 01 02 03
// 04. The text after it makes the file longer than the number alone.
std::string magicBytes(std::uint32_t magic) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((magic >> (8 * i)) & 0xFF);
    return bytes + "rest of the frame";
}

// A second line; one starting with '@' names the picked file before its reason.
std::string expectedSecond(const TempFolder &tmp, const char *file, const char *second) {
    return second[0] == '@' ? tmp.file(file) + ": " + (second + 1) : std::string(second);
}

}  // namespace

TEST(SequenceType, MagicNumbersDecideWhatABinHolds) {
    TempFolder tmp;
    const std::string particle = tmp.write("p.bin", magicBytes(kParticleBinMagic));
    const std::string mesh = tmp.write("m.bin", magicBytes(kMeshBinMagic));
    // Three bytes are enough here, because the absent fourth counts as the zero top byte of the
    // particle number.
    const std::string shortFile = tmp.write("s.bin", std::string("\xDA\xBA\xFA", 3));  // missing byte reads 0
    // The same four bytes in reverse order must not match. The explicit length is needed, as the
    // first byte is zero and would otherwise end the string at once.
    const std::string bigEndian = tmp.write("b.bin", std::string("\x00\xFA\xBA\xDA", 4));
    EXPECT_TRUE(isParticleBinFile(particle));
    EXPECT_FALSE(isMeshBinFile(particle));
    EXPECT_TRUE(isMeshBinFile(mesh));
    EXPECT_FALSE(isParticleBinFile(mesh));
    EXPECT_TRUE(isParticleBinFile(shortFile));
    EXPECT_FALSE(isParticleBinFile(bigEndian));
    // A file that does not exist answers false to both questions, so false alone does not prove
    // that the content is of the other kind.
    EXPECT_FALSE(isParticleBinFile(tmp.file("absent.bin")));
    EXPECT_FALSE(isMeshBinFile(tmp.file("absent.bin")));
}

TEST(SequenceType, DetectParticleSequenceType) {
    TempFolder tmp;
    tmp.write("fluid0001.bin", magicBytes(kParticleBinMagic));
    tmp.write("FLUID0001.BIN", magicBytes(kParticleBinMagic));
    tmp.write("mesh0001.bin", magicBytes(kMeshBinMagic));
    tmp.write("junk0001.bin", "junk");
    std::filesystem::create_directory(tmp.file("folder0001.bin"));
    struct Case {
        const char *file;
        bool accepted;
        std::int32_t type;  // 77: unchanged
        const char *first;
        const char *second;  // after the path and ": " when it starts with '@'
    };
    const Case cases[] = {
        {"fluid0001.bin", true, ParticleBin, nullptr, nullptr},
        {"FLUID0001.BIN", true, ParticleBin, nullptr, nullptr},
        {"mesh0001.bin", false, 77, "The selected .bin file belongs to a mesh sequence.",
         "Please select a particle .bin sequence!"},
        {"junk0001.bin", true, 77, "Invalid particle file.", "@its first bytes are not those of a particle frame"},
        {"absent0001.bin", true, 77, "Invalid particle file.", "@no such file or folder"},
        {"folder0001.bin", true, 77, "Invalid particle file.", "@it is a folder"},
        {"fluid0001.pxy", true, ParticleProxy, nullptr, nullptr},  // content not examined
        {"fluid0001.VPC", true, ParticleCache, nullptr, nullptr},
        {"fluid0001.md", false, 77, "Only .bin, .pxy or .vpc extension is accepted as particle file.", ""},
        {"fluid0001", false, 77, "Only .bin, .pxy or .vpc extension is accepted as particle file.", ""},
    };
    for (const Case &c : cases) {
        SequenceDescriptor d;
        d.Type = 77;
        RecordingMessageSink sink;
        EXPECT_EQ(detectParticleSequenceType(tmp.file(c.file), d, sink), c.accepted) << c.file;
        EXPECT_EQ(d.Type, c.type) << c.file;
        if (!c.first) {
            EXPECT_TRUE(sink.messages.empty()) << c.file;
            continue;
        }
        ASSERT_EQ(sink.messages.size(), 1u) << c.file;
        EXPECT_EQ(sink.messages[0].kind, MessageKind::Error);
        EXPECT_EQ(sink.messages[0].first, c.first);
        EXPECT_EQ(sink.messages[0].second, expectedSecond(tmp, c.file, c.second)) << c.file;
    }
}

TEST(SequenceType, DetectMeshSequenceType) {
    TempFolder tmp;
    tmp.write("mesh0001.bin", magicBytes(kMeshBinMagic));
    tmp.write("fluid0001.bin", magicBytes(kParticleBinMagic));
    tmp.write("junk0001.bin", "junk");
    struct Case {
        const char *file;
        bool accepted;
        std::int32_t type;
        const char *first;
        const char *second;
    };
    const Case cases[] = {
        {"mesh0001.bin", true, MeshBin, nullptr, nullptr},
        {"fluid0001.bin", false, 77, "The selected .bin file belongs to a particle sequence.",
         "Please select a mesh .bin sequence!"},
        {"junk0001.bin", true, 77, "Invalid mesh file.", "@its first bytes are not those of a mesh frame"},
        {"absent0001.bin", true, 77, "Invalid mesh file.", "@no such file or folder"},
        {"mesh0001.LWO", true, MeshLwo, nullptr, nullptr},
        {"mesh0001.md", true, MeshMd, nullptr, nullptr},
        {"mesh0001.pxy", false, 77, "Only .bin, .md or .lwo extension is accepted as mesh file.", ""},
    };
    for (const Case &c : cases) {
        SequenceDescriptor d;
        d.Type = 77;
        RecordingMessageSink sink;
        EXPECT_EQ(detectMeshSequenceType(tmp.file(c.file), d, sink), c.accepted) << c.file;
        EXPECT_EQ(d.Type, c.type) << c.file;
        if (!c.first) {
            EXPECT_TRUE(sink.messages.empty()) << c.file;
            continue;
        }
        ASSERT_EQ(sink.messages.size(), 1u) << c.file;
        EXPECT_EQ(sink.messages[0].first, c.first);
        EXPECT_EQ(sink.messages[0].second, expectedSecond(tmp, c.file, c.second)) << c.file;
    }
}

TEST(SequenceType, MeshTypeOfPath) {
    TempFolder tmp;
    tmp.write("mesh0001.bin", magicBytes(kMeshBinMagic));
    tmp.write("fluid0001.bin", magicBytes(kParticleBinMagic));
    struct Case {
        const char *file;
        int type;
    };
    // This lookup has no sink and no descriptor, so -1 covers a particle file, an absent .bin, a
    // foreign extension and an empty name alike.
    for (const Case c : {Case{"mesh0001.bin", MeshBin}, Case{"fluid0001.bin", -1}, Case{"absent.bin", -1},
                         Case{"x.lwo", MeshLwo}, Case{"x.MD", MeshMd}, Case{"x.pxy", -1}, Case{"", -1}})
        EXPECT_EQ(meshTypeOfPath(tmp.file(c.file)), c.type) << c.file;
}

TEST(SequenceType, FrameFileExtensions) {
    struct Case {
        std::int32_t type;
        const char *extension;
    };
    // Plain numbers instead of the enum names make this fail if the enum is renumbered. 0 and 2
    // share an extension, so it cannot be mapped back to one type. Unknown types must give an
    // empty string, as a null pointer would not compare equal to it.
    for (const Case c : {Case{0, "bin"}, Case{1, "pxy"}, Case{2, "bin"}, Case{3, "lwo"}, Case{4, "md"}, Case{5, "vpc"},
                         Case{6, ""}, Case{-1, ""}})
        EXPECT_STREQ(frameFileExtension(c.type), c.extension) << c.type;
}
