#pragma once
// Particle sequences laid down on disk frame by frame for the sequence check's
// tests: good frames, frames a reader refuses, and FIFOs and folders named
// like frames.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "headless/fifo.h"
#include "tests/support/particle_bin_fixture.h"
#include "tests/support/particle_cache_fixture.h"
#include "tests/support/particle_proxy_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano::testing {

/// What lies on disk under a frame's name.
enum class Content { Good, Damaged, Fifo, Folder };

/// A readable frame holds frame + 1 particles; .bin frames carry their number
/// and time in the header as a writer at 25 frames per second would.
inline std::vector<unsigned char> goodFrame(const std::string &extension, int frame) {
    const int particles = frame + 1;
    if (extension == "bin") {
        BinFixtureHeader h;
        h.frame = frame;
        h.time = static_cast<float>(frame) / 25.0f;
        h.count = particles;
        return fixtureFile(h, particles);
    }
    if (extension == "pxy")
        return proxyFixtureFile(3.0f, particles, proxyFixtureParticles(particles));
    return cacheFixtureFile(standardCacheFixture(sequentialIds(particles)));
}

/// A frame its reader refuses, and the reason it gives.
struct DamagedFrame {
    std::vector<unsigned char> bytes;
    std::string reason;
};

inline DamagedFrame damagedFrame(const std::string &extension) {
    if (extension == "bin") {
        BinFixtureHeader old;
        old.version = 8;
        return {fixtureFile(old, 1), "unsupported version at byte 254 (version)"};
    }
    // A 40-byte cache frame that claims 20,000,000 particles and holds none.
    CacheFixture bomb;
    bomb.count = 20000000;
    return {cacheFixtureFile(bomb), "impossible count at byte 8 (particle count)"};
}

inline void writeBytes(const std::string &path, const std::vector<unsigned char> &bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string frameName(const std::string &base, int frame, const std::string &extension, int digits = 4) {
    std::string number = std::to_string(frame);
    if (static_cast<int>(number.size()) < digits)
        number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
    return base + number + "." + extension;
}

/// Lays the frames down; false when the platform cannot make what a case needs.
inline bool layDown(const TempFolder &folder, const std::string &extension, const std::map<int, Content> &frames) {
    for (const auto &[frame, content] : frames) {
        const std::string path = folder.file(frameName("fluid", frame, extension));
        switch (content) {
        case Content::Good: writeBytes(path, goodFrame(extension, frame)); break;
        case Content::Damaged: writeBytes(path, damagedFrame(extension).bytes); break;
        case Content::Fifo:
            if (!headless::fifosSupported() || !headless::makeFifo(path))
                return false;
            break;
        case Content::Folder: std::filesystem::create_directory(path); break;
        }
    }
    return true;
}

inline std::map<int, Content> goodFrames(std::initializer_list<int> frames) {
    std::map<int, Content> out;
    for (int f : frames)
        out[f] = Content::Good;
    return out;
}

inline std::map<int, Content> with(std::map<int, Content> frames, int frame, Content content) {
    frames[frame] = content;
    return frames;
}

}  // namespace kestrano::testing
