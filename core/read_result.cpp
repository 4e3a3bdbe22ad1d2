/*
 * Turns the outcome of a read into one line for the artist: the words for the status, then the
 * offset and field when the fault has a place in the file, with the file's name in front for a
 * damaged frame.
 */
#include "core/read_result.h"

namespace kestrano::core {

std::string_view readStatusText(ReadStatus status) {
    switch (status) {
    case ReadStatus::Ok: return "read";
    case ReadStatus::DidNotOpen: return "did not open";
    case ReadStatus::NotRegularFile: return "not a regular file";
    case ReadStatus::WrongIdentifier: return "wrong identifier";
    case ReadStatus::OldVersion: return "unsupported version";
    case ReadStatus::CutShort: return "cut short";
    case ReadStatus::ImpossibleCount: return "impossible count";
    case ReadStatus::DamagedBlock: return "damaged block";
    case ReadStatus::Unsupported: return "unsupported content";
    case ReadStatus::OutOfMemory: return "out of memory";
    case ReadStatus::WriteFailed: return "could not be written";
    case ReadStatus::OverBudget: return "too large for the memory budget";
    case ReadStatus::ExtraBytes: return "extra bytes";
    }
    // The switch has no default, so compilers can warn when a new status lacks its words; only a
    // value outside the enumeration gets here.
    return "unknown fault";
}

std::string ReadFault::describe() const {
    std::string text(readStatusText(status));
    // These statuses concern no place inside the file, so offset and field are left out even when
    // set.
    if (status == ReadStatus::Ok || status == ReadStatus::DidNotOpen || status == ReadStatus::NotRegularFile)
        return text;
    text += " at byte " + std::to_string(offset);
    if (!field.empty()) {
        text += " (";
        text += field;
        text += ')';
    }
    return text;
}

std::string damagedFrameText(std::string_view path, const ReadFault &fault) {
    // Both separators count on every platform.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(file) + ": " + fault.describe();
}

}  // namespace kestrano::core
