/*
 * Prints an SD file as one JSON report, or says on the error stream why it cannot. The command
 * opens the file, reads its object table and checks that the wanted frames are present. It then
 * runs the same dump twice, first without an output stream to find read faults, then with the real
 * one. Both runs share the file object, whose position and last-read records change with the
 * reads, so the dump seeks to absolute positions taken from the table. A small writer collects the
 * text and passes it on in pieces.
 */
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
#include "headless/dump_options.h"
#include "headless/json_schemas.h"
#include "headless/json_text.h"
#include "headless/open_failure.h"
#include "sd_format/sd_file.h"
#include "sd_format/sd_object_table.h"
#include "sd_format/sd_sizes.h"

namespace kestrano::headless {

namespace {

using sd::SdTriple;

// How many of the available records the report shows. With 8 available, a limit of 3 gives 3, a
// limit of 0 gives none and a negative limit gives all 8. A negative count is raised to 0 before
// the cast, since as an unsigned number it would become huge.
std::uint64_t shown(std::int64_t available, const InspectOptions &options) {
    const auto have = static_cast<std::uint64_t>(std::max<std::int64_t>(available, 0));
    if (options.records < 0)
        return have;
    return std::min(have, static_cast<std::uint64_t>(options.records));
}

// The report's text, passed on to its stream in pieces; a dry run makes no
// text at all, so that a file can be read through once for its faults before
// anything is printed.
class Json {
public:
    explicit Json(std::ostream *out) : out_(out) {}

    void raw(std::string_view part) {
        if (out_)
            text_ += part;
    }
    void raw(char c) {
        if (out_)
            text_ += c;
    }
    // Writes the name and the colon only. Commas and brackets are up to the caller, through raw().
    void key(std::string_view name) {
        if (!out_)
            return;
        appendJsonString(text_, name);
        text_ += ": ";
    }
    void number(float value) {
        if (out_)
            appendJsonFloat(text_, value);
    }
    void integer(std::int64_t value) {
        if (out_)
            text_ += std::to_string(value);
    }
    void string(std::string_view value) {
        if (out_)
            appendJsonString(text_, value);
    }
    void null() { raw("null"); }
    // Reads exactly `count` floats from `values`; a count of 0 gives `[]`. A dry run does not
    // touch the array.
    void floats(const float *values, int count) {
        if (!out_)
            return;
        text_ += '[';
        for (int i = 0; i < count; ++i) {
            if (i)
                text_ += ", ";
            appendJsonFloat(text_, values[i]);
        }
        text_ += ']';
    }
    void triple(const SdTriple &t) {
        const float values[3] = {t.x, t.y, t.z};
        floats(values, 3);
    }
    void integers(const std::int32_t *values, int count) {
        if (!out_)
            return;
        text_ += '[';
        for (int i = 0; i < count; ++i) {
            if (i)
                text_ += ", ";
            text_ += std::to_string(values[i]);
        }
        text_ += ']';
    }
    /// Passes a piece on once it is large enough (`atLeast` 0: all of it).
    void passOn(std::size_t atLeast = kJsonPieceBytes) {
        if (out_)
            passJsonOn(text_, *out_, atLeast);
    }

private:
    // Null in a dry run. Each writer tests it, directly or through another writer, before it adds
    // text.
    std::ostream *out_;
    // Grows until passOn() is called, so the loops over records call it after each item. Without
    // that, the whole report of a large file would pile up in memory.
    std::string text_;
};

// One instance makes one report: its output is fixed at construction, and run() goes through
// header, objects, camera and frames in that order. The punctuation is written along with the
// values, so a fault returned midway leaves unfinished JSON behind.
class SdDump {
public:
    /// With `out` null, reads everything the report shows without making it.
    SdDump(sd::SdFile &file, const sd::SdObjectTable &table, const InspectOptions &options, std::ostream *out)
        : file_(file), table_(table), options_(options), json_(out) {}

    // Writes the JSON text; the fault that stopped it.
    core::ReadFault run() {
        const sd::SdHeader &h = table_.header;
        const float version = h.version;
        json_.raw(std::string("{\n  \"schema\": \"") + kInspectSchema + "\",\n  \"type\": \"sd\",\n  \"header\": {");
        json_.key("version");
        json_.number(version);
        json_.raw(", ");
        json_.key("dataOffset");
        // A field that this version of the format lacks is written as null instead of being left
        // out, so a reader of the report finds the same keys for every version. The same holds for
        // the other version tests below.
        sd::sdHasFrameLayoutFields(version) ? json_.integer(h.dataOffset) : json_.null();
        json_.raw(", ");
        json_.key("frameSize");
        sd::sdHasFrameLayoutFields(version) ? json_.integer(h.frameSize) : json_.null();
        json_.raw(", ");
        json_.key("hasCamera");
        json_.raw(h.hasCamera ? "true" : "false");
        json_.raw(", ");
        json_.key("layoutCode");
        json_.integer(h.layoutCode);
        json_.raw(", ");
        json_.key("objectCount");
        json_.integer(h.objectCount);
        json_.raw(", ");
        json_.key("firstFrame");
        json_.integer(h.firstFrame);
        json_.raw(", ");
        json_.key("lastFrame");
        json_.integer(h.lastFrame);
        json_.raw("},\n  \"objects\": [");
        if (core::ReadFault f = objects(); !f.ok())
            return f;
        // The line break before the bracket is written only after at least one object, so an empty
        // list comes out as `[]`.
        json_.raw(table_.objects.empty() ? "],\n  " : "\n  ],\n  ");
        json_.key("camera");
        camera();
        json_.raw(",\n  \"frames\": [");
        if (core::ReadFault f = frames(); !f.ok())
            return f;
        json_.raw("]\n}\n");
        // Passes on whatever is left. The calls inside the loops hold back a piece that is still
        // too small, so without this one the end of the report would be lost.
        json_.passOn(0);
        return {};
    }

private:
    core::ReadFault objects() {
        const float version = table_.header.version;
        // The position is set explicitly because earlier reads have moved it: the table was read
        // before the first run, and the second run begins where the first one stopped.
        if (!file_.seek(sd::sdHeaderSize(version)))
            return core::ReadFault{core::ReadStatus::CutShort, 0, "object header"};
        for (std::size_t i = 0; i < table_.objects.size(); ++i) {
            // The start of this object's header. The seeks to its faces and to its end are counted
            // from here, so it has to be taken before the header is read.
            const std::uint64_t start = file_.position();
            if (core::ReadFault f = file_.readObjectHeader(); !f.ok())
                return f;
            // Refers to the record inside the file object, so it describes this object only until
            // the next readObjectHeader().
            const sd::SdObjectHeader &h = file_.objectHeader;
            const sd::SdObjectInfo &info = table_.objects[i];
            json_.raw(i ? ",\n    {" : "\n    {");
            json_.key("name");
            json_.string(h.name.view());
            json_.raw(", ");
            json_.key("mode");
            json_.integer(h.mode);
            json_.raw(", ");
            json_.key("color");
            json_.triple(h.color);
            json_.raw(", ");
            json_.key("texture");
            sd::sdHasTextures(version) ? json_.string(h.texture.view()) : json_.null();
            json_.raw(", ");
            json_.key("vertexCount");
            json_.integer(h.vertexCount);
            json_.raw(", ");
            json_.key("faceCount");
            json_.integer(h.faceCount);
            json_.raw(", ");
            json_.key("headerSize");
            json_.integer(static_cast<std::int64_t>(info.headerSize));
            json_.raw(", ");
            json_.key("geometrySize");
            json_.integer(static_cast<std::int64_t>(info.geometrySize));
            json_.raw(", ");
            json_.key("frameRecordSize");
            json_.integer(static_cast<std::int64_t>(info.frameRecordSize));
            json_.raw(",\n     ");
            json_.key("vertices");
            json_.raw('[');
            const std::uint64_t vertices = shown(h.vertexCount, options_);
            for (std::uint64_t v = 0; v < vertices; ++v) {
                if (core::ReadFault f = file_.readVertex(); !f.ok())
                    return f;
                if (v)
                    json_.raw(", ");
                json_.triple(file_.vertex);
                json_.passOn();
            }
            json_.raw("],\n     ");
            json_.key("faces");
            json_.raw('[');
            const std::uint64_t faces = shown(h.faceCount, options_);
            // Skips the vertices that were not shown. A vertex takes 12 bytes: with 8 vertices and
            // a limit of 3, reading stopped 36 bytes into the geometry, while the faces start at
            // byte 96. The cast comes before the multiplication to keep the product in 64 bits.
            if (!file_.seek(start + info.headerSize + 12 * static_cast<std::uint64_t>(h.vertexCount)))
                return core::ReadFault{core::ReadStatus::CutShort, file_.position(), "faces"};
            for (std::uint64_t q = 0; q < faces; ++q) {
                if (core::ReadFault f = file_.readFace(); !f.ok())
                    return f;
                const sd::SdFace &face = file_.face;
                json_.raw(q ? ", {" : "{");
                json_.key("corners");
                json_.integers(face.corners, 3);
                json_.raw(", ");
                json_.key("uvw");
                if (sd::sdHasTextures(version)) {
                    json_.raw('[');
                    for (int c = 0; c < 3; ++c) {
                        if (c)
                            json_.raw(", ");
                        json_.triple(face.uvw[c]);
                    }
                    json_.raw(']');
                } else {
                    json_.null();
                }
                json_.raw('}');
                json_.passOn();
            }
            json_.raw("]}");
            // Moves to the end of the geometry however many faces were read. The next round takes
            // its start from the current position, so without this seek it would read leftover
            // faces as an object header.
            if (!file_.seek(start + info.headerSize + info.geometrySize))
                return core::ReadFault{core::ReadStatus::CutShort, file_.position(), "rest geometry"};
        }
        return {};
    }

    void camera() {
        // Works from the table alone and reads nothing, so it does not move the file position and
        // has no fault to return.
        if (!table_.camera) {
            json_.null();
            return;
        }
        const sd::SdCameraHeader &c = *table_.camera;
        json_.raw('{');
        json_.key("fovVertical");
        json_.number(c.fovVertical);
        json_.raw(", ");
        json_.key("camValue1");
        json_.number(c.camValue1);
        json_.raw(", ");
        json_.key("camValue2");
        json_.number(c.camValue2);
        json_.raw(", ");
        json_.key("upVector");
        sd::sdHasCameraExtras(table_.header.version) ? json_.triple(c.upVector) : json_.null();
        json_.raw('}');
    }

    core::ReadFault frames() {
        // Holds frame numbers, not indexes. A single requested frame replaces the range, and the
        // record limit then no longer affects which frames are shown. Otherwise the list starts at
        // the first frame: first frame 10, five frames and a limit of 2 give 10 and 11.
        std::vector<std::int64_t> numbers;
        const sd::SdHeader &h = table_.header;
        if (options_.frame) {
            numbers.push_back(*options_.frame);
        } else {
            const std::uint64_t count = shown(h.frameCount(), options_);
            // The sum is made in 64 bits, so a first frame near the 32-bit limit does not wrap.
            for (std::uint64_t k = 0; k < count; ++k)
                numbers.push_back(h.firstFrame + static_cast<std::int64_t>(k));
        }
        for (std::size_t n = 0; n < numbers.size(); ++n) {
            json_.raw(n ? ",\n    {" : "\n    {");
            if (core::ReadFault f = frame(numbers[n]); !f.ok())
                return f;
            json_.raw('}');
            json_.passOn();
        }
        if (!numbers.empty())
            json_.raw("\n  ");
        return {};
    }

    // Writes the members of one frame; frames() puts the braces round them. The position is empty
    // for a frame the table cannot place, which is reported as a file cut short.
    core::ReadFault frame(std::int64_t number) {
        const float version = table_.header.version;
        const std::optional<std::uint64_t> start = table_.framePosition(number);
        if (!start || !file_.seek(*start))
            return core::ReadFault{core::ReadStatus::CutShort, table_.fileSize, "frame record"};
        if (core::ReadFault f = file_.readFrameNumber(); !f.ok())
            return f;
        json_.key("frame");
        // This is the number stored in the record, not the one asked for, so a file whose
        // numbering disagrees with its header shows it here.
        json_.integer(file_.frameNumber);
        json_.raw(", ");
        json_.key("objects");
        json_.raw('[');
        for (std::size_t i = 0; i < table_.objects.size(); ++i) {
            // Each object's record is sought afresh, because a point limit may have stopped the
            // previous read in the middle of its record.
            const std::optional<std::uint64_t> position = table_.recordPosition(i, number);
            if (!position || !file_.seek(*position))
                return core::ReadFault{core::ReadStatus::CutShort, table_.fileSize, "object frame record"};
            // This record is filled in as a local, unlike the headers, vertices and faces, which
            // are read into the file object.
            sd::SdObjectFrame record;
            if (core::ReadFault f = file_.readObjectFrame(record); !f.ok())
                return f;
            json_.raw(i ? ",\n      {" : "\n      {");
            json_.key("name");
            sd::sdHasFrameNames(version) ? json_.string(record.name.view()) : json_.null();
            json_.raw(", ");
            json_.key("matrix");
            json_.floats(record.matrix, 12);
            json_.raw(", ");
            json_.key("origin");
            json_.triple(record.origin);
            json_.raw(", ");
            json_.key("rotation");
            json_.triple(record.rotation);
            json_.raw(", ");
            json_.key("scale");
            json_.triple(record.scale);
            json_.raw(", ");
            json_.key("pivot");
            json_.triple(record.pivot);
            json_.raw(", ");
            json_.key("points");
            const sd::SdObjectInfo &info = table_.objects[i];
            // The mode comes from the table because file_.objectHeader still holds the last object
            // that objects() read. In other modes the points are null, which differs from the
            // empty list a vertex object gives under a limit of 0.
            if (info.mode == static_cast<std::int32_t>(sd::SdMode::Vertex)) {
                std::vector<SdTriple> points;
                // The limit applies to the reading as well: 500 vertices with a limit of 4 read 4
                // points. They are read from where readObjectFrame() stopped, so no seek may come
                // between the two calls.
                const auto count = static_cast<std::int32_t>(shown(info.vertexCount, options_));
                if (core::ReadFault f = file_.readPoints(count, points); !f.ok())
                    return f;
                json_.raw('[');
                for (std::size_t p = 0; p < points.size(); ++p) {
                    if (p)
                        json_.raw(", ");
                    json_.triple(points[p]);
                    json_.passOn();
                }
                json_.raw(']');
            } else {
                json_.null();
            }
            json_.raw('}');
        }
        json_.raw(table_.objects.empty() ? "], " : "\n     ], ");
        json_.key("camera");
        if (!table_.header.hasCamera) {
            json_.null();
            return {};
        }
        // Counted from the start of the frame, so it does not matter how many points of the last
        // object were read. The start was checked at the top of this method.
        if (!file_.seek(*start + table_.layout.cameraOffset))
            return core::ReadFault{core::ReadStatus::CutShort, table_.fileSize, "camera frame record"};
        if (core::ReadFault f = file_.readCameraFrame(); !f.ok())
            return f;
        const sd::SdCameraFrame &c = file_.cameraFrame;
        json_.raw('{');
        json_.key("matrix");
        json_.floats(c.matrix, 16);
        json_.raw(", ");
        json_.key("eye");
        json_.triple(c.eye);
        json_.raw(", ");
        json_.key("target");
        json_.triple(c.target);
        json_.raw(", ");
        json_.key("up");
        json_.triple(c.up);
        json_.raw(", ");
        json_.key("bank");
        sd::sdHasCameraExtras(version) ? json_.number(c.bank) : json_.null();
        json_.raw('}');
        return {};
    }

    // The file, the table and the options are borrowed and must outlive the dump. The file is not
    // const, as every seek and read changes it.
    sd::SdFile &file_;
    const sd::SdObjectTable &table_;
    const InspectOptions &options_;
    Json json_;
};

}  // namespace

// Returns 0 once the report is written and 1 otherwise. Messages go to `err`, and `out` stays
// untouched until the checks and the dry run have passed.
int inspectSdCommand(const InspectOptions &options, std::ostream &out, std::ostream &err) {
    std::unique_ptr<sd::SdFile> file = sd::SdFile::open(options.path, false);
    if (!file) {
        // The reason can be empty, and the colon before it is then left out too.
        const std::string reason = openFailureReason(options.path);
        err << "kestrano-host inspect: " << options.path << ": did not open" << (reason.empty() ? "" : ": ") << reason
            << "\n";
        return 1;
    }
    core::ReadResult<sd::SdObjectTable> table = sd::readSdObjectTable(*file);
    if (!table) {
        err << "kestrano-host inspect: " << options.path << " is a damaged SD file: " << table.fault().describe()
            << "\n";
        return 1;
    }
    // Checked before the dump so that the message can name the frames that do exist: a first frame
    // of 1 and 24 frames in the file give "1 to 24".
    if (options.frame && !table->framePosition(*options.frame)) {
        err << "kestrano-host inspect: " << options.path << " holds no frame " << *options.frame << " (frames "
            << table->header.firstFrame << " to " << table->header.firstFrame + table->framesInFile - 1 << ")\n";
        return 1;
    }
    // Only the frames to be shown have to be there. If the header promises 100 and the file holds
    // 40, a limit of 10 passes, but a limit of 41 or no limit fails.
    if (!options.frame && table->framesInFile < static_cast<std::int64_t>(shown(table->header.frameCount(), options))) {
        err << "kestrano-host inspect: " << options.path << " is shorter than its header promises: it holds "
            << table->framesInFile << " of " << table->header.frameCount() << " frame records\n";
        return 1;
    }
    // Read through once before printing: a fault found halfway would
    // otherwise leave half a report on the output.
    if (core::ReadFault f = SdDump(*file, *table, options, nullptr).run(); !f.ok()) {
        err << "kestrano-host inspect: " << options.path << " is a damaged SD file: " << f.describe() << "\n";
        return 1;
    }
    // Repeats the reads of the dry run with the same table, so a fault that appears only now means
    // that the file has changed since. Part of the report may already have been passed on by then.
    if (core::ReadFault f = SdDump(*file, *table, options, &out).run(); !f.ok()) {
        err << "kestrano-host inspect: " << options.path << " changed while it was read: " << f.describe() << "\n";
        return 1;
    }
    // The dump does not check its writes. The stream remembers a failure, so one test at the end
    // covers them, and a failed write gives 1 without a message.
    return out.good() ? 0 : 1;
}

}  // namespace kestrano::headless
