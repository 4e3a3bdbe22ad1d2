// Scene files as lines, and the saved blocks of the servers in them, for the
// suites that save a scene through the headless host and look inside it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrano::testing {

inline std::vector<std::string> readLines(const std::filesystem::path &path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline void writeLines(const std::filesystem::path &path, const std::vector<std::string> &lines) {
    std::ofstream out(path);
    for (const std::string &line : lines)
        out << line << '\n';
}

/// The saved lines of the first server that `header` opens ("Server CLASS
/// NAME"), without their "| " prefix.
inline std::vector<std::string> serverBlock(const std::vector<std::string> &scene, const std::string &header) {
    std::vector<std::string> block;
    bool inside = false;
    for (const std::string &line : scene) {
        if (line == header)
            inside = true;
        else if (inside && line == "EndServer")
            break;
        else if (inside && line.rfind("| ", 0) == 0)
            block.push_back(line.substr(2));
    }
    return block;
}

}  // namespace kestrano::testing
