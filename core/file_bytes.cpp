#include "core/file_bytes.h"

#include <cstdio>
#include <exception>

#include "core/file_stream.h"

namespace kestrano::core {

std::optional<std::vector<unsigned char>> readWholeFile(const std::string &path) {
    FileStream file = openFileStream(path, "rb");
    if (!file)
        return std::nullopt;
    try {
        std::vector<unsigned char> bytes;
        // The size is only a hint: reading goes on until the stream ends.
        if (const auto size = fileStreamSize(file.get()); size && *size <= bytes.max_size() / 2) {
            bytes.resize(static_cast<std::size_t>(*size));
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
        }
        unsigned char chunk[1 << 14];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        if (std::ferror(file.get()))
            return std::nullopt;
        return bytes;
    } catch (const std::exception &) {  // out of memory
        return std::nullopt;
    }
}

bool fileOpensForReading(const std::string &path) {
    return openFileStream(path, "r") != nullptr;
}

bool writeWholeFile(const std::string &path, std::span<const unsigned char> bytes) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace kestrano::core
