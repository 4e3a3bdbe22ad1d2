#pragma once
// SD files built byte by byte from a small description, independently of the
// writer, so that the reader and the writer are each checked against the
// layout rather than against each other. Every frame value is a function of
// (object, frame, slot), so that a record read from the wrong place shows.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kestrano::testing {

struct SdFixtureObject {
    std::uint8_t mode = 0;  // 1 Vertex
    std::string name;
    std::string texture;
    int vertexCount = 0;
    int faceCount = 0;
};

struct SdFixture {
    float version = 6.0f;
    std::int32_t layoutCode = 1;
    bool camera = false;
    std::int32_t firstFrame = 1;
    std::int32_t frames = 3;
    std::vector<SdFixtureObject> objects;
};

/// The camera's values use this object number.
inline constexpr int kSdFixtureCamera = 99;

/// The value of `slot` of object `object`'s record in frame record `frameIndex`
/// (slots 0-11 matrix, 12-23 origin, rotation, scale, pivot, 24-32 reserved
/// triples, 100 on the points; all in memory order, x first).
inline float sdFixtureValue(int object, int frameIndex, int slot) {
    return static_cast<float>(object * 100000 + frameIndex * 1000 + slot) * 0.25f;
}
/// Rest vertex `v`, component `c`, of object `object`.
inline float sdFixtureVertex(int object, int v, int c) { return static_cast<float>(object * 1000 + v * 3 + c) + 0.5f; }
inline std::int32_t sdFixtureCorner(int object, int f, int c) { return (f + c + object) % 7; }
inline float sdFixtureUvw(int f, int corner, int c) {
    return c == 2 ? 0.0f : static_cast<float>(f * 10 + corner * 2 + c) / 64.0f;
}

class SdBytes {
public:
    template <typename T>
    void put(T value) {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof raw);  // the test machines are little-endian, like the format
        bytes.insert(bytes.end(), raw, raw + sizeof raw);
    }
    void text(const std::string &s) {
        put<std::int32_t>(static_cast<std::int32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    std::vector<unsigned char> bytes;
};

inline bool sdFixtureReversed(std::int32_t layoutCode) { return layoutCode == 1 || layoutCode == 6; }

/// The whole file the description stands for.
inline std::vector<unsigned char> sdFixtureBytes(const SdFixture &description) {
    SdFixture d = description;
    const float v = d.version;
    d.camera = d.camera && v >= 2;  // older files cannot say they have one
    // dataOffset and frameSize, by the formulas for this version.
    std::int64_t dataOffset = v >= 5 ? 83 : v >= 2 ? 75 : 74;
    std::int64_t frameSize = 4;
    for (const SdFixtureObject &o : d.objects) {
        const std::int64_t L = static_cast<std::int64_t>(o.name.size());
        const std::int64_t T = v >= 3 ? static_cast<std::int64_t>(o.texture.size()) : 0;
        dataOffset += (v >= 3 ? 29 + L + T : 25 + L) + 12 * o.vertexCount + (v >= 3 ? 64 : 28) * o.faceCount;
        frameSize += (v >= 5 ? 172 + L : v >= 4 ? 168 : 96) + (o.mode == 1 ? 12 * o.vertexCount : 0);
    }
    if (d.camera) {
        dataOffset += v >= 6 ? 24 : 12;
        frameSize += v >= 6 ? 104 : 100;
    }

    SdBytes out;
    const char scene[30] = "fixture scene";
    out.bytes.insert(out.bytes.end(), scene, scene + 30);
    out.put(v);
    if (v >= 5) {
        out.put(static_cast<std::int32_t>(dataOffset));
        out.put(static_cast<std::int32_t>(frameSize));
    }
    if (v >= 2)
        out.put<std::uint8_t>(d.camera ? 1 : 0);
    out.put(d.layoutCode);
    out.bytes.insert(out.bytes.end(), 24, 0);
    out.put(static_cast<std::int32_t>(d.objects.size()));
    out.put(d.firstFrame);
    out.put(d.firstFrame + d.frames - 1);

    for (std::size_t i = 0; i < d.objects.size(); ++i) {
        const SdFixtureObject &o = d.objects[i];
        const int n = static_cast<int>(i);
        out.put(o.mode);
        out.put(0.25f * static_cast<float>(n + 1));
        out.put(0.5f);
        out.put(0.75f);
        out.text(o.name);
        if (v >= 3)
            out.text(o.texture);
        out.put<std::int32_t>(o.vertexCount);
        out.put<std::int32_t>(o.faceCount);
        for (int p = 0; p < o.vertexCount; ++p)
            for (int c = 0; c < 3; ++c)
                out.put(sdFixtureVertex(n, p, c));
        for (int f = 0; f < o.faceCount; ++f) {
            for (int c = 0; c < 3; ++c)
                out.put(sdFixtureCorner(n, f, c));
            if (v >= 3)
                for (int corner = 0; corner < 3; ++corner)
                    for (int c = 0; c < 3; ++c)
                        out.put(sdFixtureUvw(f, corner, c));
            for (int c = 0; c < 3; ++c)
                out.put<std::int32_t>(1);
            out.put<std::int32_t>(1);
        }
    }
    if (d.camera) {
        out.put(0.8f);
        out.put(1.0f);
        out.put(1000.0f);
        if (v >= 6) {
            out.put(0.0f);
            out.put(1.0f);
            out.put(0.0f);
        }
    }

    const bool reversed = sdFixtureReversed(d.layoutCode);
    for (int k = 0; k < d.frames; ++k) {
        out.put<std::int32_t>(d.firstFrame + k);
        for (std::size_t i = 0; i < d.objects.size(); ++i) {
            const SdFixtureObject &o = d.objects[i];
            const int n = static_cast<int>(i);
            if (v >= 5)
                out.text(o.name);
            for (int s = 0; s < 12; ++s)
                out.put(sdFixtureValue(n, k, s));
            for (int t = 0; t < 4; ++t)
                for (int c = 0; c < 3; ++c)
                    out.put(sdFixtureValue(n, k, 12 + 3 * t + (reversed ? 2 - c : c)));
            if (v >= 4)
                for (int t = 0; t < 3; ++t)
                    for (int c = 0; c < 3; ++c)
                        out.put(static_cast<double>(sdFixtureValue(n, k, 24 + 3 * t + (reversed ? 2 - c : c))));
            if (o.mode == 1)
                for (int p = 0; p < o.vertexCount; ++p)
                    for (int c = 0; c < 3; ++c)
                        out.put(sdFixtureValue(n, k, 100 + 3 * p + c));
        }
        if (d.camera) {
            for (int s = 0; s < 16 + 9; ++s)
                out.put(sdFixtureValue(kSdFixtureCamera, k, s));
            if (v >= 6)
                out.put(sdFixtureValue(kSdFixtureCamera, k, 25));
        }
    }
    return out.bytes;
}

}  // namespace kestrano::testing
