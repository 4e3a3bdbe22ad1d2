#pragma once
// Folders for tests to write into, one per test, under KESTRANO_TEST_TMP when
// set (each CTest tree sets its own) and the system's temporary folder else.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace kestrano::testing {

/// The folder that holds every test's own folder.
inline std::filesystem::path testFolderRoot() {
    const char *root = std::getenv("KESTRANO_TEST_TMP");
    return root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path() / "kestrano-tests";
}

/// "Suite.Name" of the running test, safe as one path component.
inline std::string currentTestLeaf() {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = info ? std::string(info->test_suite_name()) + "." + info->name() : "kestrano";
    for (char &c : leaf)
        if (c == '/' || c == '\\')
            c = '_';
    return leaf;
}

/// An empty folder named after the running test. It stays after the test, so
/// that what a failed integration run wrote can be looked at; the next run
/// empties it first.
inline std::filesystem::path freshTestFolder() {
    const std::filesystem::path dir = testFolderRoot() / currentTestLeaf();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir);
    return dir;
}

/// An empty folder of its own for each instance, removed with it.
class TempFolder {
public:
    TempFolder() {
        static int serial = 0;
        path_ = testFolderRoot() / (currentTestLeaf() + "." + std::to_string(++serial));
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }
    /// The folder with a trailing '/', as a sequence Dir holds it.
    std::string dir() const { return path_.generic_string() + "/"; }
    std::string file(std::string_view name) const { return (path_ / name).generic_string(); }

    /// Creates `name` with `content` and returns its path.
    std::string write(std::string_view name, std::string_view content = "x") const {
        const std::string p = file(name);
        std::ofstream(p, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
        return p;
    }

private:
    std::filesystem::path path_;
};

}  // namespace kestrano::testing
