/*
 * Derives a directory from the running test's suite and name, deletes what an earlier run left,
 * and recreates it empty.
 */
#pragma once
// A fresh folder per test, removed afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestrano::testing {

inline std::filesystem::path freshTestFolder() {
    namespace fs = std::filesystem;
    const char *base = std::getenv("KESTRANO_TEST_TMP");
    // This is null outside a running test, so call only from a test or its fixture.
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = (base && *base ? fs::path(base) : fs::temp_directory_path() / "kestrano-tests") /
                   (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace kestrano::testing
