/*
 * Writes the same values through ByteWriter into memory and through BlockWriter into a file, and
 * compares the two byte for byte. Each test makes a PendingFile for a path in a TempFolder, writes
 * through a block writer, calls finish() and then commit(), and only after that reads the path
 * back. A further test runs out of room part-way in a child process and checks that the earlier
 * file is still there.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/block_writer.h"
#include "core/byte_writer.h"
#include "tests/support/temp_folder.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

namespace kestrano::core {
namespace {

namespace fs = std::filesystem;

// A path that cannot be opened reads as an empty vector, so the "nothing" case relies on the
// asserted commit() to know that a file was made.
std::vector<unsigned char> contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same calls on both writers, so that the file must hold the bytes the
// in-memory writer makes, whatever block edge a value straddles.
struct Encoding {
    const char *what;
    std::function<void(ByteWriter &)> little;
    std::function<void(BlockWriter &)> block;
};

// A template, so that one body drives both writers. A round writes 1 + 4 + 8 + 2 + 8 = 23 bytes,
// and `lead` shifts the offset of every value after it.
template <typename Out>
void valuesAcrossEdges(Out &out, std::size_t lead) {
    out.zeros(lead);
    for (std::uint32_t i = 0; i < 100000; ++i) {
        out.u8(static_cast<std::uint8_t>(i));
        out.f32(static_cast<float>(i) * 0.5f);
        // The cast comes before the minus: negating the unsigned `i` itself would wrap, and 1
        // would become 4294967295 instead of -1.
        out.i64(-static_cast<std::int64_t>(i));
        out.u16(static_cast<std::uint16_t>(i * 3));
        out.f64(static_cast<double>(i) / 7.0);
    }
}

template <typename Out>
void bytesAcrossEdges(Out &out) {
    // After the single byte the run starts at offset 1 and ends at 3 * kSize + 12, so it begins
    // and ends inside a block and covers whole blocks between.
    std::vector<unsigned char> run(3 * WriteBlock::kSize + 11);
    for (std::size_t i = 0; i < run.size(); ++i)
        run[i] = static_cast<unsigned char>(i * 31);
    out.u8(1);
    out.bytes(run.data(), run.size());
    out.zeros(WriteBlock::kSize + 5);
    out.u32(0xA1B2C3D4u);
}

TEST(BlockWriter, TheFileHoldsWhatTheInMemoryWriterMakes) {
    const Encoding cases[] = {
        {"nothing", [](ByteWriter &) {}, [](BlockWriter &) {}},
        {"values, block-aligned start", [](ByteWriter &o) { valuesAcrossEdges(o, 0); },
         [](BlockWriter &o) { valuesAcrossEdges(o, 0); }},
        {"values straddling every edge", [](ByteWriter &o) { valuesAcrossEdges(o, 3); },
         [](BlockWriter &o) { valuesAcrossEdges(o, 3); }},
        {"runs longer than a block", [](ByteWriter &o) { bytesAcrossEdges(o); },
         [](BlockWriter &o) { bytesAcrossEdges(o); }},
    };
    // The cases share one folder and one name, so from the second case on the commit replaces the
    // file of the case before.
    const testing::TempFolder folder;
    for (const Encoding &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> expected;
        ByteWriter memory(expected);
        c.little(memory);
        const std::string path = folder.file("out.bin");
        std::optional<PendingFile> file = PendingFile::create(path);
        ASSERT_TRUE(file.has_value());
        {
            BlockWriter out(*file);
            c.block(out);
            EXPECT_TRUE(out.finish());
        }
        ASSERT_TRUE(file->commit());
        EXPECT_EQ(contents(path), expected);
    }
}

TEST(BlockWriter, BigEndianValuesKeepTheirOrder) {
    const testing::TempFolder folder;
    const std::string path = folder.file("big.bin");
    std::optional<PendingFile> file = PendingFile::create(path);
    ASSERT_TRUE(file.has_value());
    BigEndianBlockWriter out(*file);
    out.u32(0x464F524Du);
    out.u16(0x0102);
    out.f32(1.0f);
    ASSERT_TRUE(out.finish());
    ASSERT_TRUE(file->commit());
    // Most significant byte first: 0x464F524D spells FORM, 0x0102 gives 1, 2 and 1.0f, which is
    // 0x3F800000, gives 3F 80 00 00.
    EXPECT_EQ(contents(path), (std::vector<unsigned char>{'F', 'O', 'R', 'M', 1, 2, 0x3F, 0x80, 0, 0}));
}

#if !defined(_WIN32)
// A disk that fills after the first block: finish() says so, the commit is
// refused and the last good file stays.
TEST(BlockWriter, ABlockTheDiskRefusesFailsTheWholeFile) {
    const testing::TempFolder folder;
    const std::string path = folder.write("frame.bin", "last good");
    // The size limit holds for the process that sets it, so a child takes it and the test runner
    // can go on writing.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{WriteBlock::kSize + 100, WriteBlock::kSize + 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::optional<PendingFile> file = PendingFile::create(path);
        if (!file)
            ::_exit(2);
        BlockWriter out(*file);
        out.zeros(3 * WriteBlock::kSize);
        // commit() is called although finish() has failed, to show that the file itself remembers
        // the cut write.
        const bool finished = out.finish();
        const bool committed = file->commit();
        ::_exit(!finished && !committed && file->status() == WriteStatus::CutShort ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contents(path), (std::vector<unsigned char>{'l', 'a', 's', 't', ' ', 'g', 'o', 'o', 'd'}));
    // The child leaves by _exit, which runs no destructors, so the temporary file must have been
    // removed before that, not by PendingFile going out of scope.
    EXPECT_FALSE(fs::exists(temporaryNameFor(path)));
}
#endif

}  // namespace
}  // namespace kestrano::core
