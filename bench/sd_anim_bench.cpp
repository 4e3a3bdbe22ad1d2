// The new time of an SD-animated object on the last of 1,000 objects (Matrix
// and Vertex objects of 1,000 vertices, alternating) at a random one of 1,000
// frames, against one pread() of that record's bytes. The frame band argument
// shows that the lookup does not grow with the frame number.
//
// Only the header, the object table, the rest geometry and the last object's
// records are written; the other records are a hole in a sparse file, which
// the lookup never reads.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/message_sink.h"
#include "sd/sd_animation.h"
#include "sd_format/sd_file.h"
#include "sd_format/sd_object_table.h"
#include "sd_format/sd_sizes.h"

namespace {

using namespace kestrano;

constexpr int kObjects = 1000;
constexpr int kVertices = 1000;
constexpr int kFrames = 1000;
constexpr double kFps = 24.0;

std::string objectName(int i) { return "object" + std::to_string(i); }

struct SdBenchFile {
    std::string path;
    sd::SdObjectTable table;
    bool ok = false;

    SdBenchFile() {
        path = (std::filesystem::temp_directory_path() / "kestrano_sd_anim_bench.sd").string();
        ok = write() && readTable();
    }
    ~SdBenchFile() { std::filesystem::remove(path); }

    bool write() {
        auto file = sd::SdFile::open(path, true);
        if (!file)
            return false;
        std::vector<sd::SdObjectHeader> headers(kObjects);
        std::vector<sd::SdObjectInfo> infos;
        for (int i = 0; i < kObjects; ++i) {
            headers[i].mode = i % 2;  // the last one, 999, moves point by point
            headers[i].setName(objectName(i));
            headers[i].vertexCount = kVertices;
            infos.push_back(sd::sdObjectInfo(6, headers[i]));
        }
        file->header.objectCount = kObjects;
        file->header.firstFrame = 1;
        file->header.lastFrame = kFrames;
        const auto layout = sd::sdFrameLayout(6, false, infos);
        if (!layout || !sd::setSdLayoutFields(file->header, *layout) || !file->writeHeader())
            return false;
        for (const sd::SdObjectHeader &h : headers) {
            file->objectHeader = h;
            if (!file->writeObjectHeader())
                return false;
            for (int v = 0; v < kVertices; ++v) {
                file->vertex = {static_cast<float>(v), 0, 0};
                if (!file->writeVertex())
                    return false;
            }
        }
        std::vector<sd::SdTriple> points(kVertices);
        for (int k = 0; k < kFrames; ++k) {
            const auto at = sd::sdRecordPosition(*layout, kObjects - 1, static_cast<std::uint64_t>(k));
            if (!at || !file->seek(*at))
                return false;
            sd::SdObjectFrame record;
            record.setName(objectName(kObjects - 1));
            record.matrix[9] = static_cast<float>(k);
            for (int v = 0; v < kVertices; ++v)
                points[v] = {static_cast<float>(k), static_cast<float>(v), 0};
            if (!file->writeObjectFrame(record) || !file->writePoints(points))
                return false;
        }
        file->close();
        return true;
    }

    bool readTable() {
        auto file = sd::SdFile::open(path, false);
        if (!file)
            return false;
        auto read = sd::readSdObjectTable(*file);
        if (!read || read->framesInFile != kFrames)
            return false;
        table = std::move(*read);
        return true;
    }
};

const SdBenchFile &benchFile() {
    static const SdBenchFile file;
    return file;
}

// Frames drawn from the band [band * 100, band * 100 + 99], never the same twice running.
std::vector<std::int32_t> randomFrames(std::int64_t band) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<std::int32_t> frames;
    int last = -1;
    while (frames.size() < 4096) {
        const int f = pick(random);
        if (f == last)
            continue;
        last = f;
        frames.push_back(static_cast<std::int32_t>(1 + band * 100 + f));
    }
    return frames;
}

void sdAnimNewTime(benchmark::State &state) {
    const SdBenchFile &file = benchFile();
    if (!file.ok) {
        state.SkipWithError("could not write the file");
        return;
    }
    sd::SdAnimation anim;
    anim.settings.File.assign(file.path);
    core::RecordingMessageSink messages;
    if (!anim.openFile(objectName(kObjects - 1), messages) || anim.objectIndex() != kObjects - 1) {
        state.SkipWithError("could not open the file");
        return;
    }
    const std::vector<std::int32_t> frames = randomFrames(state.range(0));
    std::size_t next = 0;
    for (auto _ : state) {
        const std::int32_t frame = frames[next++ % frames.size()];
        anim.newTime(frame, frame / kFps, kFps, messages);
        benchmark::DoNotOptimize(anim.currentPoints().data());
    }
    if (anim.outOfRange() || !messages.messages.empty())
        state.SkipWithError("a frame was not read");
    state.SetLabel("frames " + std::to_string(1 + state.range(0) * 100) + "..");
}
BENCHMARK(sdAnimNewTime)->Arg(0)->Arg(9)->Unit(benchmark::kMicrosecond);

// The floor: the record's bytes by one pread() on a file kept open.
void preadRecord(benchmark::State &state) {
    const SdBenchFile &file = benchFile();
    const int fd = file.ok ? ::open(file.path.c_str(), O_RDONLY) : -1;
    if (fd < 0) {
        state.SkipWithError("could not open the file");
        return;
    }
    const std::uint64_t size = file.table.objects[kObjects - 1].frameRecordSize;
    std::vector<unsigned char> buffer(size);
    const std::vector<std::int32_t> frames = randomFrames(state.range(0));
    std::size_t next = 0;
    for (auto _ : state) {
        const std::int32_t frame = frames[next++ % frames.size()];
        const auto at = file.table.recordPosition(kObjects - 1, frame);
        const ssize_t got = ::pread(fd, buffer.data(), size, static_cast<off_t>(*at));
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(buffer.data());
    }
    ::close(fd);
}
BENCHMARK(preadRecord)->Arg(0)->Arg(9)->Unit(benchmark::kMicrosecond);

// The same pread() with the open and close that every frame read does, since
// no file handle stays open between frames.
void openPreadClose(benchmark::State &state) {
    const SdBenchFile &file = benchFile();
    if (!file.ok) {
        state.SkipWithError("could not write the file");
        return;
    }
    const std::uint64_t size = file.table.objects[kObjects - 1].frameRecordSize;
    std::vector<unsigned char> buffer(size);
    const std::vector<std::int32_t> frames = randomFrames(state.range(0));
    std::size_t next = 0;
    for (auto _ : state) {
        const std::int32_t frame = frames[next++ % frames.size()];
        const int fd = ::open(file.path.c_str(), O_RDONLY);
        const ssize_t got =
            ::pread(fd, buffer.data(), size, static_cast<off_t>(*file.table.recordPosition(kObjects - 1, frame)));
        ::close(fd);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(openPreadClose)->Arg(0)->Arg(9)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
