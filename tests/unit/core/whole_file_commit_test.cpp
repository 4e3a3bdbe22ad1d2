/*
 * Checks that a file written through PendingFile, commitWholeFile() or writeWholeFile() appears
 * under its name whole or not at all. The bytes go first to a temporary name beside the target,
 * and a commit moves them to the real one; a dropped or refused write must leave the old file and
 * no temporary. The tests plant files, links, FIFOs and folders at both names, use up the
 * temporary names and limit the file size in a child process. Failures are told apart by the
 * WriteStatus that is handed back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "core/whole_file_commit.h"
#include "headless/fifo.h"
#include "tests/support/temp_folder.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

namespace kestrano::core {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so a check against a non-empty text also proves that
// the file exists.
std::string contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> bytesOf(const std::string &text) { return {text.begin(), text.end()}; }

TEST(WholeFileCommit, TheNameShowsTheOldFileOrTheWholeNewOneOnly) {
    const testing::TempFolder folder;
    const std::string path = folder.file("frame.bin");
    const std::string temporary = temporaryNameFor(path);
    folder.write("frame.bin", "old");
    // The order of the cases matters: both expect "old" before the commit, so the one that
    // replaces the file has to come last.
    struct Case {
        const char *what;
        bool commit;
        std::string after;
    } cases[] = {
        {"dropped before its commit", false, "old"},
        {"committed", true, "new bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner scope ends the life of `file`, and in the first case that alone must
            // remove the temporary file.
            std::optional<PendingFile> file = PendingFile::create(path);
            ASSERT_TRUE(file.has_value());
            EXPECT_TRUE(fs::exists(temporary));
            // Until the commit the name keeps what it held.
            EXPECT_EQ(contents(path), "old");
            if (c.commit) {
                EXPECT_TRUE(file->commit(bytesOf("new bytes")));
            }
        }
        EXPECT_EQ(contents(path), c.after);
        EXPECT_FALSE(fs::exists(temporary));
    }
}

TEST(WholeFileCommit, FailuresLeaveNoFileBehind) {
    const testing::TempFolder folder;
    // No folder to create the file in.
    EXPECT_FALSE(PendingFile::create(folder.file("missing/frame.bin")).has_value());
    EXPECT_FALSE(commitWholeFile(folder.file("missing/frame.bin"), bytesOf("x")));
    // A folder where the file should go: the rename is refused.
    fs::create_directories(folder.file("taken.bin"));
    EXPECT_FALSE(commitWholeFile(folder.file("taken.bin"), bytesOf("x")));
    EXPECT_TRUE(fs::is_directory(folder.file("taken.bin")));
    EXPECT_FALSE(fs::exists(temporaryNameFor(folder.file("taken.bin"))));
    // A commit is made once.
    std::optional<PendingFile> file = PendingFile::create(folder.file("once.bin"));
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(file->commit(bytesOf("first")));
    // The second commit must be refused without touching the name, which still holds "first"
    // below.
    EXPECT_FALSE(file->commit(bytesOf("second")));
    EXPECT_EQ(contents(folder.file("once.bin")), "first");
}

// What the artist's folder may hold at the file's name or at its first
// pending name: nothing is ever followed, waited on or removed, and the file
// takes its name whole or not at all.
TEST(WholeFileCommit, PlantedNamesAreNeverFollowedOrWaitedOn) {
    // LinkOut is a symbolic link to a file in another folder, so that a write which followed it
    // would show up outside the target's folder.
    enum class Plant { None, OldFile, LinkOut, Fifo, Folder };
    struct Case {
        const char *what;
        Plant atTarget;
        Plant atPending;
        WriteStatus status;
        // Added to the target path: with Obj.lwo.part already taken, the bytes go to
        // Obj.lwo.1.part and from there to Obj.lwo.
        std::string pendingUsed;  // the name the bytes went under, "" for none
    } cases[] = {
        {"a fresh name", Plant::None, Plant::None, WriteStatus::Written, ".part"},
        {"an earlier file", Plant::OldFile, Plant::None, WriteStatus::Written, ".part"},
        {"a link to a library file", Plant::LinkOut, Plant::None, WriteStatus::Written, ".part"},
        {"a FIFO at the name", Plant::Fifo, Plant::None, WriteStatus::NotRegularFile, ""},
        {"a folder at the name", Plant::Folder, Plant::None, WriteStatus::NotRegularFile, ""},
        {"a leftover pending file", Plant::OldFile, Plant::OldFile, WriteStatus::Written, ".1.part"},
        {"a link at the pending name", Plant::OldFile, Plant::LinkOut, WriteStatus::Written, ".1.part"},
        {"a FIFO at the pending name", Plant::None, Plant::Fifo, WriteStatus::Written, ".1.part"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.atTarget == Plant::Fifo || c.atPending == Plant::Fifo) && !headless::fifosSupported())
            continue;
#if defined(_WIN32)
        if (c.atTarget == Plant::LinkOut || c.atPending == Plant::LinkOut)
            continue;  // links need rights a test cannot count on here
#endif
        // Both folders are made anew for each case, so nothing planted earlier is left at either
        // name. They differ because TempFolder numbers its instances.
        const testing::TempFolder folder;
        const testing::TempFolder library;
        const std::string outside = library.write("library.lwo", "library bytes");
        const std::string path = folder.file("Obj.lwo");
        // The ASSERT inside returns from the lambda only: a FIFO that cannot be made fails the
        // test, but the rest of the case still runs.
        auto plant = [&](Plant what, const std::string &at) {
            switch (what) {
            case Plant::None: break;
            // write() takes a name inside the folder, so the full path is cut back to its last
            // component.
            case Plant::OldFile: folder.write(fs::path(at).filename().string(), "last good"); break;
            case Plant::LinkOut: fs::create_symlink(outside, at); break;
            case Plant::Fifo: ASSERT_TRUE(headless::makeFifo(at)); break;
            case Plant::Folder: fs::create_directories(at); break;
            }
        };
        plant(c.atTarget, path);
        plant(c.atPending, temporaryNameFor(path));
        // Starts with a status that no case expects, so a refusal that leaves `why` unset fails
        // the comparison below.
        WriteStatus why = WriteStatus::CutShort;
        std::optional<PendingFile> file = PendingFile::create(path, &why);
        EXPECT_EQ(file.has_value(), c.status == WriteStatus::Written);
        if (file) {
            // Shows which name was picked, and so that a planted first name was passed over and
            // not reused.
            EXPECT_EQ(file->pendingPath(), path + c.pendingUsed);
            EXPECT_TRUE(file->commit(bytesOf("new object")));
            EXPECT_EQ(file->status(), WriteStatus::Written);
            // The link itself must have given way to a regular file; contents() alone would follow
            // a link and could not tell.
            EXPECT_FALSE(fs::is_symlink(path));
            EXPECT_EQ(contents(path), "new object");
            EXPECT_FALSE(fs::exists(path + c.pendingUsed));
        } else {
            EXPECT_EQ(why, c.status);
        }
        // What was planted stays as it was, and nothing was written through a link.
        EXPECT_EQ(contents(outside), "library bytes");
        if (c.atPending == Plant::OldFile) {
            EXPECT_EQ(contents(temporaryNameFor(path)), "last good");
        }
        if (c.atPending == Plant::LinkOut) {
            EXPECT_TRUE(fs::is_symlink(temporaryNameFor(path)));
        }
        if (c.atPending == Plant::Fifo) {
            // The type is asked for and the contents are not read, because opening a FIFO for
            // reading waits until a writer opens it.
            EXPECT_EQ(fs::status(temporaryNameFor(path)).type(), fs::file_type::fifo);
        }
        if (c.atTarget == Plant::Fifo) {
            EXPECT_EQ(fs::status(path).type(), fs::file_type::fifo);
        }
        if (c.atTarget == Plant::Folder) {
            EXPECT_TRUE(fs::is_directory(path));
        }
    }
}

TEST(WholeFileCommit, EveryPendingNameTakenIsRefusedWithItsReason) {
    const testing::TempFolder folder;
    const std::string path = folder.file("frame.bin");
    folder.write("frame.bin", "last good");
    folder.write("frame.bin.part");
    // Makes .1.part to .99.part, which with the plain .part are 100 taken names. If the writer
    // tried one name more, it would find it free and this test would fail, so the bound here must
    // follow the writer's.
    for (int k = 1; k < 100; ++k)
        folder.write("frame.bin." + std::to_string(k) + ".part");
    WriteStatus why = WriteStatus::Written;
    EXPECT_FALSE(commitWholeFile(path, bytesOf("new"), &why));
    EXPECT_EQ(why, WriteStatus::NameTaken);
    EXPECT_EQ(contents(path), "last good");
}

TEST(WholeFileCommit, AFolderThatRefusesOrNoPathGivesTheReason) {
    const testing::TempFolder folder;
    // Under a regular file: refused to every user, root included.
    const std::string blocked = folder.write("plain.txt", "a file");
    // Starts as Written, the one value that would be wrong after a refusal, so a reason that was
    // not filled in is noticed.
    WriteStatus why = WriteStatus::Written;
    EXPECT_FALSE(writeWholeFile(blocked + "/frame.bin", bytesOf("x"), &why));
    EXPECT_EQ(why, WriteStatus::DidNotCreate);
    EXPECT_EQ(contents(blocked), "a file");
    why = WriteStatus::Written;
    EXPECT_FALSE(PendingFile::create("", &why).has_value());
    EXPECT_EQ(why, WriteStatus::DidNotCreate);
    EXPECT_FALSE(fs::exists(".part"));
}

#if !defined(_WIN32)
// The new bytes arrive in a file of their own that takes over the name, so the old file's mode
// survives only if it is carried across.
TEST(WholeFileCommit, AReplacedFileKeepsItsPermissions) {
    const testing::TempFolder folder;
    const std::string path = folder.write("frame.bin", "old");
    // chmod is not subject to the umask, so the mode to compare with is the same on every machine.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    EXPECT_TRUE(writeWholeFile(path, bytesOf("new")));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A full disk, as a file size limit in a child: the write fails part-way and
// the last good file keeps every byte.
TEST(WholeFileCommit, AFullDiskKeepsTheLastGoodFile) {
    const testing::TempFolder folder;
    const std::string path = folder.write("frame.bin", "last good bytes");
    // Only the child gets the limit. It leaves by _exit, so its copy of `folder` is not destroyed
    // and the parent still finds the files.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // The 100000 bytes pass the 4096 limit part-way. With SIGXFSZ ignored, the write fails
        // with an error instead of the signal ending the child.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        WriteStatus why = WriteStatus::Written;
        const bool written = writeWholeFile(path, std::vector<unsigned char>(100000, 7), &why);
        ::_exit(!written && why == WriteStatus::CutShort ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended by itself and not by a signal, so this
    // is asserted first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "refused, as a cut write";
    EXPECT_EQ(contents(path), "last good bytes");
    EXPECT_FALSE(fs::exists(temporaryNameFor(path)));
}
#endif

}  // namespace
}  // namespace kestrano::core
