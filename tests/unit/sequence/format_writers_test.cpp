// Every format writer goes through a pending file: a write that fails part
// of the way (a full disk) or cannot start (a folder that refuses) keeps
// the last good file byte for byte and leaves nothing else behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "mesh_format/lwo_writer.h"
#include "mesh_format/mesh_bin.h"
#include "particle_tools/attribute_report.h"
#include "sd_format/sd_file.h"
#include "sequence/particle_bin.h"
#include "tests/support/temp_folder.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

namespace kestrano {
namespace {

namespace fs = std::filesystem;

std::vector<char> bytesOf(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The header count has to equal the number of particles, or the writer refuses the frame before
// touching the disk. Fifty version 11 records give 356 + 50 * 110 + 6 = 5862 bytes.
sequence::ParticleBinFrame particles(int count) {
    sequence::ParticleBinFrame frame;
    frame.header.identifier = 0xFABADA;
    frame.header.version = 11;
    frame.header.count = count;
    frame.particles.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        frame.particles[static_cast<std::size_t>(i)].position[0] = static_cast<float>(i);
    return frame;
}

// Each vertex from the third on closes one triangle with the two before it, so 200 vertices give
// 198 faces and fewer than three give none.
mesh::MeshFrame strip(int vertices) {
    mesh::MeshFrame frame;
    frame.vertices.resize(static_cast<std::size_t>(vertices));
    for (int i = 0; i + 2 < vertices; ++i)
        frame.faces.push_back(mesh::MeshFace{{i, i + 1, i + 2}});
    return frame;
}

// Brings the different signatures down to a path in and success out, so the tests below can run
// the same steps over each format.
struct Writer {
    const char *what;
    std::function<bool(const std::string &)> write;
};

// Each writes well over a kilobyte, more than the limit the full disk sets.
const std::vector<Writer> &writers() {
    static const std::vector<Writer> all = {
        {"particle .bin", [](const std::string &p) { return sequence::writeParticleBin(p, particles(50)).ok(); }},
        {"mesh .bin", [](const std::string &p) { return mesh::writeMeshBin(strip(200), p); }},
        {"object file",
         [](const std::string &p) {
             const std::vector<float> points(600, 0.5f);
             const std::vector<mesh::MeshFace> triangles(100, mesh::MeshFace{{0, 1, 2}});
             return mesh::writeObjectFile(p, points, std::nullopt, {}, triangles);
         }},
        {"SD file",
         [](const std::string &p) {
             // The pending file replaces the target only at commit, so a return before that leaves
             // the old file in place.
             std::unique_ptr<sd::SdFile> file = sd::SdFile::create(p);
             if (!file)
                 return false;
             bool ok = file->writeHeader();
             for (int k = 0; k < 100 && ok; ++k)
                 ok = file->writeVertex();
             // Flushing comes before the commit because a write that was only buffered may fail
             // here for the first time. The commit is reached only if the flush and the earlier
             // writes succeeded.
             return file->flush() && ok && file->commit();
         }},
        {"attribute report",
         [](const std::string &p) { return particle_tools::writeAttributeReport(p, std::string(3000, 'r') + "\n"); }},
        {"whole file (a surface copy)",
         [](const std::string &p) { return core::writeWholeFile(p, std::vector<unsigned char>(5000, 'S')); }},
    };
    return all;
}

TEST(FormatWriters, EachWritesAWholeFileOverTheLastOne) {
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.what);
        const testing::TempFolder folder;
        const std::string path = folder.write("frame.out", "last good");
        ASSERT_TRUE(w.write(path));
        // This also supports the full disk test: a writer that stayed within 1024 bytes would not
        // hit the limit there.
        EXPECT_GT(fs::file_size(path), 1024u);
        // The folder must hold the one finished file, so a pending file left behind fails the
        // comparison.
        EXPECT_EQ(std::vector<fs::path>{fs::path(path)},
                  std::vector<fs::path>(fs::directory_iterator(folder.path()), fs::directory_iterator()));
    }
}

TEST(FormatWriters, AFolderThatRefusesWritesNothing) {
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.what);
        const testing::TempFolder folder;
        // A path under a regular file refuses every user, root included.
        const std::string plain = folder.write("plain.txt", "a file");
        EXPECT_FALSE(w.write(plain + "/frame.out"));
        EXPECT_EQ(bytesOf(plain), (std::vector<char>{'a', ' ', 'f', 'i', 'l', 'e'}));
#if !defined(_WIN32)
        // Permission bits do not stop root, so for root the write would succeed and the check
        // would mean nothing.
        if (::geteuid() != 0) {
            // A folder without write permission keeps the file it holds.
            const std::string kept = folder.write("frame.out", "last good");
            ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
            // A failed expectation lets the test go on, so the permissions are given back below
            // and the folder can be removed.
            EXPECT_FALSE(w.write(kept));
            ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
            EXPECT_EQ(bytesOf(kept), (std::vector<char>{'l', 'a', 's', 't', ' ', 'g', 'o', 'o', 'd'}));
        }
#endif
    }
}

#if !defined(_WIN32)
// Stands a file size limit in for the full disk. The writer starts normally and fails partway,
// after its pending file has been made.
TEST(FormatWriters, AFullDiskKeepsTheLastGoodFile) {
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.what);
        const testing::TempFolder folder;
        const std::string path = folder.write("frame.out", "last good");
        // The limit cannot be raised again by an ordinary process, so it is set in a child and the
        // test process stays free of it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            // Going past the limit raises SIGXFSZ, which would kill the child. With the signal
            // ignored the write returns an error instead, which is what a writer sees on a full
            // disk. The child leaves through _exit so that it runs no destructors and does not
            // remove the folder the parent still inspects. Its exit code is 0 when the writer
            // reports failure.
            const rlimit limit{1024, 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::_exit(w.write(path) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A crash in the writer ends the child by a signal and is told apart here from a reported
        // failure.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the writer said it failed";
        EXPECT_EQ(bytesOf(path), (std::vector<char>{'l', 'a', 's', 't', ' ', 'g', 'o', 'o', 'd'}));
        EXPECT_EQ(std::vector<fs::path>{fs::path(path)},
                  std::vector<fs::path>(fs::directory_iterator(folder.path()), fs::directory_iterator()));
    }
}
#endif

}  // namespace
}  // namespace kestrano
