#pragma once
// kestrano.Frame: one frame read through the format table, held as the
// reader made it. Its arrays are numpy views of the frame's own memory, each
// holding a reference to the frame object, so a view never outlives what it
// shows; the frame never changes after the read, so a view never sees its
// memory move.

#include <pybind11/pybind11.h>

#include <string>

#include "sequence/frame_format.h"
#include "sequence/frame_value.h"

namespace kestrano::python {

struct Frame {
    Frame() = default;
    Frame(Frame &&) = default;
    Frame &operator=(Frame &&) = default;
    // Cache channels own their data: a frame moves into its Python object, never copies.
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;

    std::string path;
    const sequence::FrameFormat *format = nullptr;
    sequence::FrameValue value;
};

/// The header fields of `frame`, as a dict (the names `inspect` uses).
pybind11::dict frameHeader(const Frame &frame);

/// Every per-element array of `frame` as a read-only view; `owner` is the
/// Python object holding the frame, which each view keeps alive.
pybind11::dict frameArrays(const Frame &frame, pybind11::handle owner);

/// Kept particles, or vertices of a mesh frame.
std::size_t frameLength(const Frame &frame);

}  // namespace kestrano::python
