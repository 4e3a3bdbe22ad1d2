#pragma once
// What a reader answers: the value it read, or why it could not, naming the
// fault, the byte offset where it showed and the field it was reading.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kestrano::core {

enum class ReadStatus : std::uint8_t {
    Ok,
    DidNotOpen,       ///< the file does not exist or cannot be opened
    NotRegularFile,   ///< a FIFO, device, socket or folder named like a file
    WrongIdentifier,  ///< the file's magic or form type is not this format's
    OldVersion,       ///< a version this reader does not accept
    CutShort,         ///< the file ends before what its header promises
    ImpossibleCount,  ///< a count or length that the file cannot back
    DamagedBlock,     ///< a compressed or nested block that does not decode
    Unsupported,      ///< a type code or kind of content this reader does not know
    OutOfMemory,      ///< the frame does not fit in memory
    WriteFailed,      ///< a writer could not create or fill its file
    OverBudget,       ///< more particles than the memory set aside for frames can hold
    ExtraBytes,       ///< bytes after everything the header accounts for
};

/// Words for `status`, as the artist reads them ("cut short").
std::string_view readStatusText(ReadStatus status);

/// Why a read failed. `field` names what was being read, a static text.
struct ReadFault {
    ReadStatus status = ReadStatus::Ok;
    std::uint64_t offset = 0;
    std::string_view field;

    bool ok() const { return status == ReadStatus::Ok; }
    /// One line: "cut short at byte 40 (particle count)".
    std::string describe() const;
};

/// A damaged frame as the importers name it: "fluid0003.bin: cut short at
/// byte 16 (vertex positions)", the file without its folder.
std::string damagedFrameText(std::string_view path, const ReadFault &fault);

/// A read's answer: a value, or the fault that stopped it.
template <typename T>
class ReadResult {
public:
    ReadResult(T value) : value_(std::move(value)) {}
    ReadResult(ReadFault fault) : fault_(fault) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T &value() & { return *value_; }
    const T &value() const & { return *value_; }
    T &&value() && { return std::move(*value_); }
    T *operator->() { return &*value_; }
    const T *operator->() const { return &*value_; }
    T &operator*() { return *value_; }
    const T &operator*() const { return *value_; }
    /// The fault; status Ok when the read succeeded.
    const ReadFault &fault() const { return fault_; }

private:
    std::optional<T> value_;
    ReadFault fault_;
};

}  // namespace kestrano::core
