#include "headless/sd_file_dump.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/path_text.h"
#include "headless/inspect_options.h"
#include "headless/json_text.h"
#include "sd/sd_file.h"
#include "sd/sd_object_table.h"
#include "sd/sd_sizes.h"

namespace kestrano::headless {

namespace {

using sd::SdTriple;

std::uint64_t shown(std::int64_t available, const InspectOptions &options) {
    const auto have = static_cast<std::uint64_t>(std::max<std::int64_t>(available, 0));
    if (options.records < 0)
        return have;
    return std::min(have, static_cast<std::uint64_t>(options.records));
}

class Json {
public:
    std::string text;

    void key(std::string_view name) {
        appendJsonString(text, name);
        text += ": ";
    }
    void number(float value) { appendJsonFloat(text, value); }
    void integer(std::int64_t value) { text += std::to_string(value); }
    void string(std::string_view value) { appendJsonString(text, value); }
    void null() { text += "null"; }
    void floats(const float *values, int count) {
        text += '[';
        for (int i = 0; i < count; ++i) {
            if (i)
                text += ", ";
            number(values[i]);
        }
        text += ']';
    }
    void triple(const SdTriple &t) {
        const float values[3] = {t.x, t.y, t.z};
        floats(values, 3);
    }
    void integers(const std::int32_t *values, int count) {
        text += '[';
        for (int i = 0; i < count; ++i) {
            if (i)
                text += ", ";
            integer(values[i]);
        }
        text += ']';
    }
};

class SdDump {
public:
    SdDump(sd::SdFile &file, const sd::SdObjectTable &table, const InspectOptions &options)
        : file_(file), table_(table), options_(options) {}

    // The JSON text, or the fault that stopped it.
    core::ReadFault run(std::string &out) {
        const sd::SdHeader &h = table_.header;
        const float version = h.version;
        json_.text = "{\n  \"type\": \"sd\",\n  \"header\": {";
        json_.key("version");
        json_.number(version);
        json_.text += ", ";
        json_.key("dataOffset");
        sd::sdHasFrameLayoutFields(version) ? json_.integer(h.dataOffset) : json_.null();
        json_.text += ", ";
        json_.key("frameSize");
        sd::sdHasFrameLayoutFields(version) ? json_.integer(h.frameSize) : json_.null();
        json_.text += ", ";
        json_.key("hasCamera");
        json_.text += h.hasCamera ? "true" : "false";
        json_.text += ", ";
        json_.key("layoutCode");
        json_.integer(h.layoutCode);
        json_.text += ", ";
        json_.key("objectCount");
        json_.integer(h.objectCount);
        json_.text += ", ";
        json_.key("firstFrame");
        json_.integer(h.firstFrame);
        json_.text += ", ";
        json_.key("lastFrame");
        json_.integer(h.lastFrame);
        json_.text += "},\n  \"objects\": [";
        if (core::ReadFault f = objects(); !f.ok())
            return f;
        json_.text += table_.objects.empty() ? "],\n  " : "\n  ],\n  ";
        json_.key("camera");
        camera();
        json_.text += ",\n  \"frames\": [";
        if (core::ReadFault f = frames(); !f.ok())
            return f;
        json_.text += "]\n}\n";
        out = std::move(json_.text);
        return {};
    }

private:
    core::ReadFault objects() {
        const float version = table_.header.version;
        if (!file_.seek(sd::sdHeaderSize(version)))
            return core::ReadFault{core::ReadStatus::CutShort, 0, "object header"};
        for (std::size_t i = 0; i < table_.objects.size(); ++i) {
            const std::uint64_t start = file_.position();
            if (core::ReadFault f = file_.readObjectHeader(); !f.ok())
                return f;
            const sd::SdObjectHeader &h = file_.objectHeader;
            const sd::SdObjectInfo &info = table_.objects[i];
            json_.text += i ? ",\n    {" : "\n    {";
            json_.key("name");
            json_.string(h.name.view());
            json_.text += ", ";
            json_.key("mode");
            json_.integer(h.mode);
            json_.text += ", ";
            json_.key("color");
            json_.triple(h.color);
            json_.text += ", ";
            json_.key("texture");
            sd::sdHasTextures(version) ? json_.string(h.texture.view()) : json_.null();
            json_.text += ", ";
            json_.key("vertexCount");
            json_.integer(h.vertexCount);
            json_.text += ", ";
            json_.key("faceCount");
            json_.integer(h.faceCount);
            json_.text += ", ";
            json_.key("headerSize");
            json_.integer(static_cast<std::int64_t>(info.headerSize));
            json_.text += ", ";
            json_.key("geometrySize");
            json_.integer(static_cast<std::int64_t>(info.geometrySize));
            json_.text += ", ";
            json_.key("frameRecordSize");
            json_.integer(static_cast<std::int64_t>(info.frameRecordSize));
            json_.text += ",\n     ";
            json_.key("vertices");
            json_.text += '[';
            const std::uint64_t vertices = shown(h.vertexCount, options_);
            for (std::uint64_t v = 0; v < vertices; ++v) {
                if (core::ReadFault f = file_.readVertex(); !f.ok())
                    return f;
                if (v)
                    json_.text += ", ";
                json_.triple(file_.vertex);
            }
            json_.text += "],\n     ";
            json_.key("faces");
            json_.text += '[';
            const std::uint64_t faces = shown(h.faceCount, options_);
            if (!file_.seek(start + info.headerSize + 12 * static_cast<std::uint64_t>(h.vertexCount)))
                return core::ReadFault{core::ReadStatus::CutShort, file_.position(), "faces"};
            for (std::uint64_t q = 0; q < faces; ++q) {
                if (core::ReadFault f = file_.readFace(); !f.ok())
                    return f;
                const sd::SdFace &face = file_.face;
                json_.text += q ? ", {" : "{";
                json_.key("corners");
                json_.integers(face.corners, 3);
                json_.text += ", ";
                json_.key("uvw");
                if (sd::sdHasTextures(version)) {
                    json_.text += '[';
                    for (int c = 0; c < 3; ++c) {
                        if (c)
                            json_.text += ", ";
                        json_.triple(face.uvw[c]);
                    }
                    json_.text += ']';
                } else {
                    json_.null();
                }
                json_.text += '}';
            }
            json_.text += "]}";
            if (!file_.seek(start + info.headerSize + info.geometrySize))
                return core::ReadFault{core::ReadStatus::CutShort, file_.position(), "rest geometry"};
        }
        return {};
    }

    void camera() {
        if (!table_.camera) {
            json_.null();
            return;
        }
        const sd::SdCameraHeader &c = *table_.camera;
        json_.text += '{';
        json_.key("fovVertical");
        json_.number(c.fovVertical);
        json_.text += ", ";
        json_.key("camValue1");
        json_.number(c.camValue1);
        json_.text += ", ";
        json_.key("camValue2");
        json_.number(c.camValue2);
        json_.text += ", ";
        json_.key("upVector");
        sd::sdHasCameraExtras(table_.header.version) ? json_.triple(c.upVector) : json_.null();
        json_.text += '}';
    }

    core::ReadFault frames() {
        std::vector<std::int64_t> numbers;
        const sd::SdHeader &h = table_.header;
        if (options_.frame) {
            numbers.push_back(*options_.frame);
        } else {
            const std::uint64_t count = shown(h.frameCount(), options_);
            for (std::uint64_t k = 0; k < count; ++k)
                numbers.push_back(h.firstFrame + static_cast<std::int64_t>(k));
        }
        for (std::size_t n = 0; n < numbers.size(); ++n) {
            json_.text += n ? ",\n    {" : "\n    {";
            if (core::ReadFault f = frame(numbers[n]); !f.ok())
                return f;
            json_.text += '}';
        }
        if (!numbers.empty())
            json_.text += "\n  ";
        return {};
    }

    core::ReadFault frame(std::int64_t number) {
        const float version = table_.header.version;
        const std::optional<std::uint64_t> start = table_.framePosition(number);
        if (!start || !file_.seek(*start))
            return core::ReadFault{core::ReadStatus::CutShort, table_.fileSize, "frame record"};
        if (core::ReadFault f = file_.readFrameNumber(); !f.ok())
            return f;
        json_.key("frame");
        json_.integer(file_.frameNumber);
        json_.text += ", ";
        json_.key("objects");
        json_.text += '[';
        for (std::size_t i = 0; i < table_.objects.size(); ++i) {
            const std::optional<std::uint64_t> position = table_.recordPosition(i, number);
            if (!position || !file_.seek(*position))
                return core::ReadFault{core::ReadStatus::CutShort, table_.fileSize, "object frame record"};
            sd::SdObjectFrame record;
            if (core::ReadFault f = file_.readObjectFrame(record); !f.ok())
                return f;
            json_.text += i ? ",\n      {" : "\n      {";
            json_.key("name");
            sd::sdHasFrameNames(version) ? json_.string(record.name.view()) : json_.null();
            json_.text += ", ";
            json_.key("matrix");
            json_.floats(record.matrix, 12);
            json_.text += ", ";
            json_.key("origin");
            json_.triple(record.origin);
            json_.text += ", ";
            json_.key("rotation");
            json_.triple(record.rotation);
            json_.text += ", ";
            json_.key("scale");
            json_.triple(record.scale);
            json_.text += ", ";
            json_.key("pivot");
            json_.triple(record.pivot);
            json_.text += ", ";
            json_.key("points");
            const sd::SdObjectInfo &info = table_.objects[i];
            if (info.mode == static_cast<std::int32_t>(sd::SdMode::Vertex)) {
                std::vector<SdTriple> points;
                const auto count = static_cast<std::int32_t>(shown(info.vertexCount, options_));
                if (core::ReadFault f = file_.readPoints(count, points); !f.ok())
                    return f;
                json_.text += '[';
                for (std::size_t p = 0; p < points.size(); ++p) {
                    if (p)
                        json_.text += ", ";
                    json_.triple(points[p]);
                }
                json_.text += ']';
            } else {
                json_.null();
            }
            json_.text += '}';
        }
        json_.text += table_.objects.empty() ? "], " : "\n     ], ";
        json_.key("camera");
        if (!table_.header.hasCamera) {
            json_.null();
            return {};
        }
        if (!file_.seek(*start + table_.layout.cameraOffset))
            return core::ReadFault{core::ReadStatus::CutShort, table_.fileSize, "camera frame record"};
        if (core::ReadFault f = file_.readCameraFrame(); !f.ok())
            return f;
        const sd::SdCameraFrame &c = file_.cameraFrame;
        json_.text += '{';
        json_.key("matrix");
        json_.floats(c.matrix, 16);
        json_.text += ", ";
        json_.key("eye");
        json_.triple(c.eye);
        json_.text += ", ";
        json_.key("target");
        json_.triple(c.target);
        json_.text += ", ";
        json_.key("up");
        json_.triple(c.up);
        json_.text += ", ";
        json_.key("bank");
        sd::sdHasCameraExtras(version) ? json_.number(c.bank) : json_.null();
        json_.text += '}';
        return {};
    }

    sd::SdFile &file_;
    const sd::SdObjectTable &table_;
    const InspectOptions &options_;
    Json json_;
};

}  // namespace

bool inspectsSdFile(int argc, char **argv) {
    for (int i = 0; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--")) {
            ++i;  // its value
            continue;
        }
        return core::endsWithIgnoreCase(arg, ".sd");
    }
    return false;
}

int inspectSdCommand(int argc, char **argv, std::ostream &out, std::ostream &err) {
    InspectOptions options;
    if (!parseInspectOptions(argc, argv, InspectedKind::SdFile, options, err) || options.path.empty()) {
        err << "usage: kestrano-host inspect FILE.sd [--records N|all] [--frame K]\n";
        return 1;
    }
    std::unique_ptr<sd::SdFile> file = sd::SdFile::open(options.path, false);
    if (!file) {
        err << "kestrano-host inspect: cannot open " << options.path << "\n";
        return 1;
    }
    core::ReadResult<sd::SdObjectTable> table = sd::readSdObjectTable(*file);
    if (!table) {
        err << "kestrano-host inspect: " << options.path << " is a damaged SD file: " << table.fault().describe()
            << "\n";
        return 1;
    }
    if (options.frame && !table->framePosition(*options.frame)) {
        err << "kestrano-host inspect: " << options.path << " holds no frame " << *options.frame << " (frames "
            << table->header.firstFrame << " to " << table->header.firstFrame + table->framesInFile - 1 << ")\n";
        return 1;
    }
    if (!options.frame && table->framesInFile < static_cast<std::int64_t>(shown(table->header.frameCount(), options))) {
        err << "kestrano-host inspect: " << options.path << " is shorter than its header promises: it holds "
            << table->framesInFile << " of " << table->header.frameCount() << " frame records\n";
        return 1;
    }
    std::string text;
    if (core::ReadFault f = SdDump(*file, *table, options).run(text); !f.ok()) {
        err << "kestrano-host inspect: " << options.path << " is a damaged SD file: " << f.describe() << "\n";
        return 1;
    }
    out << text;
    return out.good() ? 0 : 1;
}

}  // namespace kestrano::headless
