#pragma once
// A test's working folder, moved for the test's scope: artists run the host
// with its working folder anywhere, seldom in the content folder.

#include <filesystem>

namespace kestrano::testing {

/// Moves the working folder to `to`; restores the one the test started in.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path &to) : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(to);
    }
    ~WorkingDirectory() { std::filesystem::current_path(before_); }
    WorkingDirectory(const WorkingDirectory &) = delete;
    WorkingDirectory &operator=(const WorkingDirectory &) = delete;

private:
    std::filesystem::path before_;
};

}  // namespace kestrano::testing
