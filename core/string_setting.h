#pragma once
// Names and paths held by settings records: a fixed 512-byte buffer that may
// not exist yet, so "never set" and "set to empty" stay distinguishable.

#include <cstddef>
#include <memory>
#include <string_view>

namespace kestrano::core {

/// A 512-byte text buffer owned by its record; holds at most 511 characters
/// and is always zero-terminated. Copies are deep.
class StringSetting {
public:
    static constexpr std::size_t kCapacity = 512;
    static constexpr std::size_t kMaxLength = kCapacity - 1;

    StringSetting() = default;
    StringSetting(const StringSetting &other);
    StringSetting &operator=(const StringSetting &other);
    StringSetting(StringSetting &&) noexcept = default;
    StringSetting &operator=(StringSetting &&) noexcept = default;
    ~StringSetting() = default;

    /// True when the buffer exists (it may still hold the empty string).
    bool isSet() const { return buffer_ != nullptr; }
    /// True when set and holding at least one character.
    bool nonEmpty() const { return buffer_ && buffer_[0] != '\0'; }
    /// Creates a zero-filled buffer when there is none; keeps existing text.
    void createEmpty();
    /// Empty text leaves the setting unchanged (a cleared field never wipes a
    /// stored value). Otherwise creates the buffer when missing and copies the
    /// text; text longer than 511 characters is cut at 511, deliberately.
    void assign(std::string_view text);
    /// Makes the setting the empty string, creating the buffer when missing.
    void clear();
    /// The text up to its zero; "" when unset.
    std::string_view view() const;
    /// Zero-terminated text; "" when unset.
    const char *c_str() const { return buffer_ ? buffer_.get() : ""; }

private:
    std::unique_ptr<char[]> buffer_;
};

}  // namespace kestrano::core
