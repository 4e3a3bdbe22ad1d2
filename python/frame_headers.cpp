// The header fields of each frame type as a dict, under the names `inspect`
// prints them by. Counts "as stored" are the file's; the arrays give what
// was kept.
#include <pybind11/stl.h>

#include "python/frame_object.h"
#include "python/path_argument.h"

namespace kestrano::python {

namespace py = pybind11;

namespace {

// Copies the three floats into a new tuple, so the dict holds nothing that points into the frame.
// Taking the array by reference keeps its length in the type: a field of another length does not
// compile.
py::tuple triple(const float (&v)[3]) { return py::make_tuple(v[0], v[1], v[2]); }

// std::visit calls the overload for the type the frame holds, so a frame type added to FrameValue
// needs an overload here before this compiles. The dict is held by reference, which lets the const
// operators fill the caller's dict.
struct Header {
    py::dict &h;

    void operator()(const sequence::ParticleBinFrame &f) const {
        const sequence::ParticleBinHeader &b = f.header;
        // write_particle_bin takes a dict with these keys and raises KeyError for others. A key
        // added here must also join the known names in fillParticleHeader, or a header read from
        // one file can no longer be passed on.
        h["identifier"] = b.identifier;
        h["fluidName"] = storedText(sequence::fluidNameText(b));
        h["version"] = b.version;
        h["scale"] = b.scale;
        h["fluidType"] = b.fluidType;
        h["time"] = b.time;
        h["frame"] = b.frame;
        h["fps"] = b.fps;
        h["count"] = b.count;
        h["radius"] = b.radius;
        h["pressure"] = triple(b.pressure);
        h["speed"] = triple(b.speed);
        h["temperature"] = triple(b.temperature);
        h["emitterPosition"] = triple(b.emitterPosition);
        h["emitterRotation"] = triple(b.emitterRotation);
        h["emitterScale"] = triple(b.emitterScale);
    }
    void operator()(const sequence::ParticleProxyFrame &f) const {
        h["version"] = f.version;
        h["count"] = f.count;
    }
    void operator()(const sequence::ParticleCacheFrame &f) const {
        h["identifier"] = f.identifier;
        h["version"] = f.version;
        h["count"] = f.count;
        h["channelCount"] = f.channelCount;
        h["firstTriple"] = triple(f.firstTriple);
        h["secondTriple"] = triple(f.secondTriple);
        py::list channels;
        // Lists each channel the frame holds, including those frameArrays leaves out because their
        // name is a repeat or their element type has no numpy type.
        for (const sequence::CacheChannel &c : f.channels) {
            py::dict channel;
            channel["name"] = storedText(c.name);
            channel["elementType"] = c.elementType;
            channel["elementSize"] = c.elementSize;
            channel["compressedSize"] = c.compressedSize;
            channel["dataSize"] = c.dataSize;
            channels.append(channel);
        }
        h["channels"] = channels;
    }
    void operator()(const mesh::MeshFrame &f) const {
        // fillMeshHeader knows these same keys and must be kept in step with them.
        h["identifier"] = f.identifier;
        h["version"] = f.version;
        h["reserved"] = f.reserved;
        h["vertexCount"] = f.vertexCount;
        h["faceCount"] = f.faceCount;
        h["fluidCount"] = f.fluidCount;
        h["textureMarker"] = f.textureMarker;
        h["velocityMarker"] = f.velocityMarker;
        h["droppedFaces"] = f.droppedFaces;
    }
    void operator()(const mesh::MdFrame &f) const {
        h["identifier"] = f.identifier;
        h["formatWord"] = f.formatWord;
        h["headerText"] = storedText(f.headerText);
        h["channelCount"] = f.channelCount;
        h["vertexCount"] = f.vertexCount;
        h["faceCount"] = f.faceCount;
        h["droppedFaces"] = f.droppedFaces;
        py::list channels;
        for (const mesh::MdChannel &c : f.channels) {
            py::dict channel;
            channel["id"] = c.id;
            channel["name"] = storedText(c.name);
            channel["text"] = storedText(c.text);
            channel["valueType"] = c.valueType;
            channels.append(channel);
        }
        h["channels"] = channels;
    }
};

}  // namespace

// Builds a new dict at each call, so a change made to it in Python does not reach the frame.
py::dict frameHeader(const Frame &frame) {
    py::dict header;
    std::visit(Header{header}, frame.value);
    return header;
}

}  // namespace kestrano::python
