/*
 * Gives a test a scratch directory tied to the lifetime of one object: the constructor picks a
 * name and creates the folder, the accessors build paths inside it, and the destructor deletes the
 * whole tree. Whatever uses the files has to finish before the object goes out of scope.
 */
#pragma once
// A fresh folder per test, under KESTRANO_TEST_TMP when set, removed afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace kestrano::testing {

class TempFolder {
public:
    TempFolder() {
        const char *root = std::getenv("KESTRANO_TEST_TMP");
        std::filesystem::path base = root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = info ? std::string(info->test_suite_name()) + "." + info->name() : "kestrano";
        // Parameterized tests have '/' in their names, as in "Sizes/Fit.Works/0", which would
        // otherwise nest folders.
        for (char &c : leaf)
            if (c == '/' || c == '\\')
                c = '_';
        // Counts through the whole process, so two folders in one test differ: "Suite.Test.1",
        // then "Suite.Test.2".
        static int serial = 0;
        path_ = base / (leaf + "." + std::to_string(++serial));
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        std::filesystem::create_directories(path_);
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor.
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
        // The unnamed stream closes when this statement ends, so a caller can read the file at
        // once.
        std::ofstream(p, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
        return p;
    }

private:
    std::filesystem::path path_;
};

}  // namespace kestrano::testing
