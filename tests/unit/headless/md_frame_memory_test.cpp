// The peak memory of kestrano-host reading .md frames, measured in the
// program as a child process against the bytes of the files it reads: a
// frame holds only the channels its file has, and check lets each frame go
// before it reads the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/byte_writer.h"
#include "mesh_format/md_frame.h"
#include "tests/support/sequence_check_fixture.h"
#include "tests/support/temp_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kestrano {
namespace {

using testing::TempFolder;

struct Channel {
    std::string name;
    std::uint32_t valueType;  // 4: one float a vertex, 6: three
};

#ifndef _WIN32
// Writes a .md frame of `vertices` vertices with `channels` and `faces`
// faces to `path` a piece at a time, so that this process never holds it
// whole (a child starts from this process's resident memory); its size.
std::uint64_t writeMdFile(const std::string &path, const std::vector<Channel> &channels, std::int32_t vertices,
                          std::int32_t faces) {
    std::ofstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes;
    std::uint64_t written = 0;
    const auto pass = [&](bool last) {
        if (bytes.size() < (1u << 20) && !last)
            return;
        file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        written += bytes.size();
        bytes.clear();
    };
    core::ByteWriter out(bytes);
    out.u32(mesh::kMdMagic);
    out.u16(1);
    out.u32(0);
    out.i32(static_cast<std::int32_t>(channels.size()));
    out.i32(vertices);
    out.i32(faces);
    std::uint32_t perVertex = 0;
    for (const Channel &c : channels) {
        out.u32(0);
        out.u32(static_cast<std::uint32_t>(c.name.size()));
        out.bytes(c.name.data(), c.name.size());
        out.u32(0);
        out.u32(c.valueType);
        perVertex += c.valueType == 6 ? 3 : 1;
    }
    for (std::int64_t i = 0; i < std::int64_t{vertices} * perVertex; ++i) {
        out.f32(static_cast<float>(i % 1000));
        pass(false);
    }
    for (std::int32_t f = 0; f < faces; ++f) {
        for (std::int32_t k = 0; k < 3; ++k)
            out.i32((f + k) % vertices);
        pass(false);
    }
    pass(true);
    return file ? written : 0;
}

// The peak resident bytes of kestrano-host run with `arguments`, its outputs
// discarded; 0 when it did not run to an exit.
std::uint64_t hostPeakBytes(const std::vector<std::string> &arguments) {
    std::vector<std::string> words = {KESTRANO_HOST_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    // fork, not a spawn that shares this process's memory: the child's peak
    // then starts from this process's resident memory, not from its peak.
    const pid_t child = fork();
    if (child < 0)
        return 0;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 127)
        return 0;
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}
#endif

TEST(MdFrameMemory, InspectAndCheckHoldLittleMoreThanTheFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "peak memory of a child process is measured on POSIX systems";
#else
    TempFolder folder;
    const std::string tiny = folder.file("tiny0001.md");
    ASSERT_GT(writeMdFile(tiny, {{"position", 6}}, 3, 1), 0u);
    const std::string positions = folder.file("positions0001.md");
    const std::uint64_t positionBytes = writeMdFile(positions, {{"position", 6}}, 2'500'000, 200'000);
    const std::string ages = folder.file("ages0001.md");
    const std::uint64_t ageBytes = writeMdFile(ages, {{"age", 4}}, 3'000'000, 0);
    std::uint64_t sequenceBytes = 0;
    for (int frame = 1; frame <= 4; ++frame)
        sequenceBytes +=
            writeMdFile(folder.file(testing::frameName("wave", frame, "md")), {{"position", 6}}, 600'000, 50'000);
    ASSERT_TRUE(positionBytes > 0 && ageBytes > 0 && sequenceBytes > 0);
    const std::uint64_t base = hostPeakBytes({"inspect", tiny});
    ASSERT_GT(base, 0u) << "kestrano-host did not run";

    struct Case {
        const char *label;
        std::vector<std::string> arguments;
        std::uint64_t fileBytes;  // of all the files read
    };
    const Case cases[] = {
        {"inspect, a position channel", {"inspect", positions}, positionBytes},
        {"inspect, one 4-byte channel", {"inspect", ages}, ageBytes},
        {"check, four frames", {"check", folder.file("wave0001.md")}, sequenceBytes},
    };
    for (const Case &c : cases) {
        const std::uint64_t peak = hostPeakBytes(c.arguments);
        ASSERT_GT(peak, 0u) << c.label;
        const std::uint64_t grown = peak > base ? peak - base : 0;
        std::printf("%s: %.1f MB of files, peak %.1f MB above the program's own (%.2fx)\n", c.label,
                    static_cast<double>(c.fileBytes) / 1e6, static_cast<double>(grown) / 1e6,
                    static_cast<double>(grown) / static_cast<double>(c.fileBytes));
        // The file's bytes and a frame of the same size, with room to spare.
        EXPECT_LT(grown, 3 * c.fileBytes) << c.label;
    }
#endif
}

}  // namespace
}  // namespace kestrano
