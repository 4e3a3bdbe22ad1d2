#pragma once
// Paths of an exact length for the tests of commands near the host's 511
// characters: nested folders under a base, each name short enough for any
// file system.

#include <algorithm>
#include <filesystem>
#include <string>

namespace kestrano::testing {

/// "BASE/ddd.../ddd.../LEAF", exactly `length` characters in generic form,
/// with its folders made. The base, the leaf and one separator must leave
/// room for at least one folder of its own ("/d").
inline std::string pathOfLength(const std::filesystem::path &base, std::size_t length, const std::string &leaf) {
    std::string path = base.generic_string();
    std::size_t left = length - path.size() - 1 - leaf.size();
    while (left > 0) {
        std::size_t name = std::min<std::size_t>(left - 1, 200);
        // A single character left over could not make a folder of its own.
        if (left - (name + 1) == 1)
            --name;
        path += "/" + std::string(name, 'd');
        left -= name + 1;
    }
    std::filesystem::create_directories(path);
    return path + "/" + leaf;
}

}  // namespace kestrano::testing
