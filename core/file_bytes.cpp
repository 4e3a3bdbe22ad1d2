#include "core/file_bytes.h"

#include <cstdio>
#include <exception>

#include "core/input_file.h"
#include "core/whole_file_commit.h"

namespace kestrano::core {

ReadResult<std::vector<unsigned char>> readWholeFile(const std::string &path) {
    ReadResult<InputFile> file = InputFile::open(path);
    if (!file)
        return file.fault();
    try {
        std::vector<unsigned char> bytes;
        // The size is only a hint: reading goes on until the stream ends.
        if (file->size() <= bytes.max_size() / 2) {
            bytes.resize(static_cast<std::size_t>(file->size()));
            // Shrinks to what was really read: if the size said 100 but 60 bytes came, 60 remain.
            bytes.resize(file->read(0, bytes.data(), bytes.size()));
        }
        std::FILE *stream = file->stream();
        unsigned char chunk[1 << 14];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        // fread returns 0 both at the end and on an error; only the stream's error flag tells them
        // apart.
        if (std::ferror(stream))
            return ReadFault{ReadStatus::CutShort, bytes.size(), {}};
        return bytes;
    } catch (const std::exception &) {  // out of memory
        return ReadFault{ReadStatus::OutOfMemory, 0, {}};
    }
}

bool fileOpensForReading(const std::string &path) { return InputFile::open(path).ok(); }

bool writeWholeFile(const std::string &path, std::span<const unsigned char> bytes, WriteStatus *why) {
    return commitWholeFile(path, bytes, why);
}

}  // namespace kestrano::core
