// read_sd: an SD animation file's objects and camera with their frames as
// numpy arrays. The file is read as `inspect` reads it: the object table
// first, then each record at the position the record sizes give.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/input_file.h"
#include "python/format_error.h"
#include "python/module_parts.h"
#include "python/path_argument.h"
#include "sd_format/sd_file.h"
#include "sd_format/sd_object_table.h"
#include "sd_format/sd_sizes.h"

namespace kestrano::python {

namespace py = pybind11;

namespace {

using core::ReadFault;
using core::ReadStatus;

py::tuple triple(const sd::SdTriple &t) { return py::make_tuple(t.x, t.y, t.z); }

// Writes three consecutive floats from `at`, with no bounds check of its own; callers pass the
// start of a row whose last axis is 3.
void put(float *at, const sd::SdTriple &t) {
    at[0] = t.x;
    at[1] = t.y;
    at[2] = t.z;
}

// numpy memory made from a shape alone is uninitialised, so it is cleared here and no element can
// show stale bytes. All-zero bytes are 0 for both the int32 and float arrays made with it. An
// array with an empty axis has nothing to clear.
template <typename T>
py::array_t<T> zeros(std::vector<py::ssize_t> shape) {
    py::array_t<T> array(shape);
    if (array.size())
        std::memset(array.mutable_data(), 0, static_cast<std::size_t>(array.nbytes()));
    return array;
}

// Builds the result dict in two passes: the object and camera headers first, which also allocate
// the per-frame arrays, then one pass per requested frame that fills row k of each array. The
// dicts and the reader hold references to the same numpy arrays, so rows written later show up in
// dicts already built. It keeps references to the file and the table, which must outlive it, and
// is meant for a single read().
class SdReader {
public:
    SdReader(std::string path, sd::SdFile &file, const sd::SdObjectTable &table, std::size_t frames)
        : path_(std::move(path)), file_(file), table_(table), frames_(frames) {}

    // `numbers` holds frame numbers as the file counts them, and its size must equal the `frames`
    // given to the constructor, since that sized the arrays.
    py::dict read(const std::vector<std::int64_t> &numbers) {
        const sd::SdHeader &h = table_.header;
        const float version = h.version;
        py::dict header;
        header["sceneName"] = storedText(h.sceneNameText());
        header["version"] = version;
        // Versions without the frame layout fields give None here, which keeps an absent field
        // apart from a stored 0.
        header["dataOffset"] = sd::sdHasFrameLayoutFields(version) ? py::object(py::int_(h.dataOffset)) : py::none();
        header["frameSize"] = sd::sdHasFrameLayoutFields(version) ? py::object(py::int_(h.frameSize)) : py::none();
        header["hasCamera"] = h.hasCamera != 0;
        header["layoutCode"] = h.layoutCode;
        header["objectCount"] = h.objectCount;
        header["firstFrame"] = h.firstFrame;
        header["lastFrame"] = h.lastFrame;

        // Has to run before the frame loop: it creates the objectArrays_ entries that frame()
        // indexes, as cameraHeader() creates cameraArrays_.
        py::list objects = restGeometry();
        py::list cameras;
        if (table_.camera)
            cameras.append(cameraHeader());
        // Holds the numbers stored in the frame records, not the ones asked for, so a caller can
        // compare the two.
        auto frames = zeros<std::int32_t>({static_cast<py::ssize_t>(numbers.size())});
        for (std::size_t k = 0; k < numbers.size(); ++k)
            frames.mutable_at(static_cast<py::ssize_t>(k)) = frame(numbers[k], k);

        py::dict animation;
        animation["path"] = pathText(path_);
        animation["header"] = header;
        animation["frames"] = frames;
        animation["objects"] = objects;
        animation["cameras"] = cameras;
        return animation;
    }

private:
    void check(const ReadFault &fault) const {
        if (!fault.ok())
            raiseReadFault(path_, fault);
    }
    // A failed seek is reported as a file cut short, with `field` naming what was expected at that
    // position.
    void seek(std::uint64_t position, const char *field) const {
        if (!file_.seek(position))
            raiseReadFault(path_, ReadFault{ReadStatus::CutShort, file_.position(), field});
    }

    // Walks the object headers and rest geometry in file order, leaving one dict and one
    // objectArrays_ entry per object.
    py::list restGeometry() {
        const float version = table_.header.version;
        seek(sd::sdHeaderSize(version), "object header");
        py::list objects;
        for (std::size_t i = 0; i < table_.objects.size(); ++i) {
            // The offsets below count from this object's own start, so it is taken before the
            // header is read.
            const std::uint64_t start = file_.position();
            check(file_.readObjectHeader());
            // This refers to the file's single header buffer, which the next readObjectHeader()
            // fills again; the values are copied into Python objects within this pass.
            const sd::SdObjectHeader &h = file_.objectHeader;
            const sd::SdObjectInfo &info = table_.objects[i];
            const auto vertices = static_cast<std::size_t>(info.vertexCount);
            const auto faces = static_cast<std::size_t>(info.faceCount);
            // readObjectHeader has checked both counts against the bytes left.

            py::dict object;
            object["name"] = storedText(h.name.view());
            object["mode"] = h.mode;
            object["color"] = triple(h.color);
            object["texture"] = sd::sdHasTextures(version) ? py::object(storedText(h.texture.view())) : py::none();
            object["vertexCount"] = h.vertexCount;
            object["faceCount"] = h.faceCount;
            auto rest = zeros<float>({static_cast<py::ssize_t>(vertices), 3});
            for (std::size_t v = 0; v < vertices; ++v) {
                check(file_.readVertex());
                put(rest.mutable_data(static_cast<py::ssize_t>(v), 0), file_.vertex);
            }
            // A vertex takes 12 bytes, three 4-byte floats, so with 100 vertices the faces start
            // 1200 bytes after the object header.
            seek(start + info.headerSize + 12 * std::uint64_t{vertices}, "faces");
            auto corners = zeros<std::int32_t>({static_cast<py::ssize_t>(faces), 3});
            const bool textured = sd::sdHasTextures(version);
            // Without textures the array gets zero rows and is never written; the dict then
            // carries None instead of it.
            auto uvw = zeros<float>({static_cast<py::ssize_t>(textured ? faces : 0), 3, 3});
            for (std::size_t q = 0; q < faces; ++q) {
                check(file_.readFace());
                const auto row = static_cast<py::ssize_t>(q);
                std::memcpy(corners.mutable_data(row, 0), file_.face.corners, sizeof file_.face.corners);
                if (textured)
                    for (int c = 0; c < 3; ++c)
                        put(uvw.mutable_data(row, c, 0), file_.face.uvw[c]);
            }
            // Moves to the end of this object's geometry as the table sizes it, which is where the
            // next pass takes its `start`.
            seek(start + info.headerSize + info.geometrySize, "rest geometry");
            object["vertices"] = rest;
            object["faces"] = corners;
            object["uvw"] = textured ? py::object(uvw) : py::none();
            // Called once per object in table order, so that objectArrays_[i] belongs to
            // table_.objects[i].
            makeFrameArrays(object, info);
            objects.append(object);
        }
        return objects;
    }

    // The header values come from the table, so nothing is read from the file here. Creating
    // cameraArrays_ is also what makes frame() read camera records.
    py::dict cameraHeader() {
        const sd::SdCameraHeader &c = *table_.camera;
        const bool extras = sd::sdHasCameraExtras(table_.header.version);
        const auto k = static_cast<py::ssize_t>(frames_);
        CameraArrays &a = cameraArrays_.emplace();
        a.matrices = zeros<float>({k, 4, 4});
        a.eyes = zeros<float>({k, 3});
        a.targets = zeros<float>({k, 3});
        a.ups = zeros<float>({k, 3});
        // Left empty for versions without the camera extras; frame() tests for it before storing a
        // bank.
        if (extras)
            a.banks = zeros<float>({k});
        py::dict camera;
        camera["fovVertical"] = c.fovVertical;
        camera["camValue1"] = c.camValue1;
        camera["camValue2"] = c.camValue2;
        camera["upVector"] = extras ? py::object(triple(c.upVector)) : py::none();
        camera["matrices"] = a.matrices;
        camera["eyes"] = a.eyes;
        camera["targets"] = a.targets;
        camera["ups"] = a.ups;
        camera["banks"] = a.banks ? py::object(*a.banks) : py::none();
        return camera;
    }

    // The per-frame arrays of one object, made once and filled frame by frame.
    struct ObjectArrays {
        // The list is shared with the object's dict, so names appended during the frame pass
        // appear there.
        py::object frameNames;  // a list, or None before names were stored
        py::array_t<float> matrices, origins, rotations, scales, pivots;
        std::optional<py::array_t<float>> points;
    };
    struct CameraArrays {
        py::array_t<float> matrices, eyes, targets, ups;
        std::optional<py::array_t<float>> banks;
    };

    void makeFrameArrays(py::dict &object, const sd::SdObjectInfo &info) {
        const auto k = static_cast<py::ssize_t>(frames_);
        // The reference holds only until the next emplace_back, which may move the vector's
        // elements.
        ObjectArrays &a = objectArrays_.emplace_back();
        a.frameNames = sd::sdHasFrameNames(table_.header.version) ? py::object(py::list()) : py::none();
        a.matrices = zeros<float>({k, 4, 3});
        a.origins = zeros<float>({k, 3});
        a.rotations = zeros<float>({k, 3});
        a.scales = zeros<float>({k, 3});
        a.pivots = zeros<float>({k, 3});
        object["frameNames"] = a.frameNames;
        object["matrices"] = a.matrices;
        object["origins"] = a.origins;
        object["rotations"] = a.rotations;
        object["scales"] = a.scales;
        object["pivots"] = a.pivots;
        // Only vertex-mode objects get a points array; its presence, not the mode, is what later
        // tells frame() to read points. Three frames of 100 vertices give the shape (3, 100, 3).
        if (info.mode == static_cast<std::int32_t>(sd::SdMode::Vertex)) {
            a.points = zeros<float>({k, static_cast<py::ssize_t>(info.vertexCount), 3});
            object["points"] = *a.points;
        } else {
            object["points"] = py::none();
        }
    }

    // Reads frame `number` into row `k` of each array and returns the number stored in its record.
    // The two differ in general: reading only frame 12 fills row 0.
    std::int32_t frame(std::int64_t number, std::size_t k) {
        const float version = table_.header.version;
        const auto row = static_cast<py::ssize_t>(k);
        // An empty position means the file does not hold the frame, which is raised as a cut at
        // the file's end.
        const std::optional<std::uint64_t> start = table_.framePosition(number);
        if (!start)
            raiseReadFault(path_, ReadFault{ReadStatus::CutShort, table_.fileSize, "frame record"});
        seek(*start, "frame record");
        check(file_.readFrameNumber());
        // Copied out now, before further reads go through the same file object.
        const std::int32_t stored = file_.frameNumber;
        for (std::size_t i = 0; i < table_.objects.size(); ++i) {
            ObjectArrays &a = objectArrays_[i];
            // Each record is found from the table rather than from where the previous read
            // stopped, so one object's read length cannot shift the next one's start.
            const std::optional<std::uint64_t> position = table_.recordPosition(i, number);
            if (!position)
                raiseReadFault(path_, ReadFault{ReadStatus::CutShort, table_.fileSize, "object frame record"});
            seek(*position, "object frame record");
            sd::SdObjectFrame record;
            check(file_.readObjectFrame(record));
            // The cast yields another handle to the same Python list, so the append is seen
            // through the dict. It would throw on None, hence the version test.
            if (sd::sdHasFrameNames(version))
                a.frameNames.cast<py::list>().append(storedText(record.name.view()));
            // Row k of a (K, 4, 3) array is 12 consecutive floats, so the matrix is copied in one
            // block; row 2 starts at float 24.
            std::memcpy(a.matrices.mutable_data(row, 0, 0), record.matrix, sizeof record.matrix);
            put(a.origins.mutable_data(row, 0), record.origin);
            put(a.rotations.mutable_data(row, 0), record.rotation);
            put(a.scales.mutable_data(row, 0), record.scale);
            put(a.pivots.mutable_data(row, 0), record.pivot);
            if (a.points) {
                const sd::SdObjectInfo &info = table_.objects[i];
                check(file_.readPoints(info.vertexCount, points_));
                // The smaller count bounds the copy, so it neither reads past the points delivered
                // nor writes past this object's row.
                const std::size_t n = std::min(points_.size(), static_cast<std::size_t>(info.vertexCount));
                // mutable_data checks its indices and throws when an axis has length 0, so the
                // pointer is taken only when there is a point to write.
                float *at = n ? a.points->mutable_data(row, 0, 0) : nullptr;
                for (std::size_t p = 0; p < n; ++p)
                    put(at + 3 * p, points_[p]);
            }
        }
        // The camera offset counts from the start of the frame record, not from the start of the
        // file.
        if (cameraArrays_) {
            seek(*start + table_.layout.cameraOffset, "camera frame record");
            check(file_.readCameraFrame());
            const sd::SdCameraFrame &c = file_.cameraFrame;
            CameraArrays &a = *cameraArrays_;
            std::memcpy(a.matrices.mutable_data(row, 0, 0), c.matrix, sizeof c.matrix);
            put(a.eyes.mutable_data(row, 0), c.eye);
            put(a.targets.mutable_data(row, 0), c.target);
            put(a.ups.mutable_data(row, 0), c.up);
            if (a.banks)
                a.banks->mutable_at(row) = c.bank;
        }
        return stored;
    }

    std::string path_;
    sd::SdFile &file_;
    const sd::SdObjectTable &table_;
    std::size_t frames_;
    // One entry per object, in the order of table_.objects.
    std::vector<ObjectArrays> objectArrays_;
    // Empty when the file has no camera.
    std::optional<CameraArrays> cameraArrays_;
    // Scratch buffer reused across objects and frames, which saves an allocation per record.
    std::vector<sd::SdTriple> points_;
};

py::dict readSd(const py::object &pathArg, std::optional<std::int64_t> frame) {
    const std::string path = pathArgument(pathArg);
    // SdFile::open refuses what is not a regular file without a reason; this
    // open tells a missing file from a folder or a FIFO named like one.
    if (core::ReadResult<core::InputFile> given = core::InputFile::open(path); !given)
        raiseReadFault(path, given.fault());
    std::unique_ptr<sd::SdFile> file = sd::SdFile::open(path, false);
    if (!file)
        raiseReadFault(path, ReadFault{ReadStatus::DidNotOpen, 0, {}});
    const core::ReadResult<sd::SdObjectTable> table = sd::readSdObjectTable(*file);
    if (!table)
        raiseReadFault(path, table.fault());

    // Asking for one frame skips the shortOfFrames() test below, so a frame that a shortened file
    // still holds can be read.
    std::vector<std::int64_t> numbers;
    if (frame) {
        // The range in the message comes from the frames actually present: with firstFrame 10 and
        // 4 frames in the file it says 10 to 13, whatever the header promises.
        if (!table->framePosition(*frame))
            throw py::index_error(std::string(py::str(pathText(path))) + " holds no frame " + std::to_string(*frame) +
                                  " (frames " + std::to_string(table->header.firstFrame) + " to " +
                                  std::to_string(table->header.firstFrame + table->framesInFile - 1) + ")");
        numbers.push_back(*frame);
    } else {
        // A file shorter than its header promises is damaged: reading only
        // the frames it holds would pass the loss over in silence.
        if (table->shortOfFrames())
            raiseReadFault(path, ReadFault{ReadStatus::CutShort, table->fileSize, "frame record"});
        // Frame numbers start at the header's first frame, not at 0: firstFrame 5 with 3 frames
        // gives 5, 6 and 7.
        for (std::int64_t k = 0; k < table->header.frameCount(); ++k)
            numbers.push_back(table->header.firstFrame + k);
    }
    // The reader borrows *file and *table; both are locals that live until this full expression
    // has produced its dict.
    return SdReader(path, *file, *table, numbers.size()).read(numbers);
}

constexpr const char *kReadSdDoc = R"(Reads an SD animation file: "header", "frames" (the stored frame number of
each frame record read), "objects" and "cameras" (none or one). Each object
has its rest geometry ("vertices" (V, 3), "faces" (F, 3), "uvw" (F, 3, 3))
and, per frame read, "matrices" (K, 4, 3: right, up and forward axes, then
the origin), "origins", "rotations" (heading, pitch, bank in radians),
"scales", "pivots" (K, 3) and, for a point-animated object, "points"
(K, V, 3). The camera has "matrices" (K, 4, 4), "eyes", "targets", "ups"
(K, 3) and "banks" (K,).

frame=K reads only the file's frame K, at the position the record sizes
give; IndexError when the file holds no such frame. Raises
FileNotFoundError for a missing file and kestrano.FormatError for a damaged
one, a file shorter than its header promises too.)";

}  // namespace

void registerSdReader(py::module_ &module) {
    // kw_only makes read_sd(path, 3) a TypeError, so a frame has to be written as frame=3. None
    // arrives as an empty optional and means all frames.
    module.def("read_sd", &readSd, py::arg("path"), py::kw_only(), py::arg("frame") = py::none(), kReadSdDoc);
}

}  // namespace kestrano::python
