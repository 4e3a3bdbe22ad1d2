#pragma once
// A setting written once, as a row: its key in the saved block, its label and
// range on a panel, where it lives in the settings, its create-time value and
// its place in an older positional block. The block's writer and reader, the
// panel and the positional reader all read the same row.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/string_setting.h"
#include "host/saved_block.h"
#include "hostapi/item_id.h"

namespace kestrano::host {

using SettingVector = float[3];

/// Where a setting lives in its `Owner`; the field's type is its saved form.
template <typename Owner>
using SettingField =
    std::variant<std::int32_t &(*)(Owner &), float &(*)(Owner &), double &(*)(Owner &), SettingVector &(*)(Owner &),
                 core::StringSetting &(*)(Owner &), KhItemId &(*)(Owner &)>;

template <typename>
struct MemberClass;
template <typename Class, typename Type>
struct MemberClass<Type Class::*> {
    using type = Class;
};

template <auto First, auto... Rest>
constexpr auto &reachField(auto &owner) {
    if constexpr (sizeof...(Rest) == 0)
        return owner.*First;
    else
        return reachField<Rest...>(owner.*First);
}

/// The field `owner.*First.*Rest...`: a setting may sit in a part of its owner.
template <auto First, auto... Rest>
inline constexpr auto member = +[](typename MemberClass<decltype(First)>::type &owner) -> auto & {
    return reachField<First, Rest...>(owner);
};

/// What an empty text value does to a text setting.
enum class EmptyText {
    Keeps,   ///< the string-setting rule: a saved empty never wipes a name
    Clears,  ///< the value may be empty on purpose
};

/// A panel slider's range.
struct SettingRange {
    int minimum = 0;
    int maximum = 0;
    int step = 1;
};

inline constexpr int kNotPositional = -1;

template <typename Owner>
struct SettingRow {
    /// The key in the saved block; null for a value only older blocks hold.
    const char *key;
    SettingField<Owner> field;
    /// The control's label on a panel; null where no panel shows it.
    const char *label = nullptr;
    SettingRange range{};
    /// The create-time value of a number; none where the owner sets it.
    std::optional<double> initial{};
    /// Its place in the older positional block, counted from 0.
    int position = kNotPositional;
    EmptyText emptyText = EmptyText::Keeps;
};

template <typename Owner>
using SettingRows = std::span<const SettingRow<Owner>>;

/// How an older positional block's line without its number is taken.
enum class MissingNumber {
    KeepsAndReadsOn,  ///< the handlers' blocks: the value stays, the next one is read
    EndsTheList,      ///< the tabs' lists: nothing after it is read
};

/// The row whose key is `key`, or null.
template <typename Owner>
const SettingRow<Owner> *findSetting(SettingRows<Owner> rows, std::string_view key) {
    for (const SettingRow<Owner> &row : rows)
        if (row.key != nullptr && key == row.key)
            return &row;
    return nullptr;
}

/// Gives every number with a create-time value that value.
template <typename Owner>
void applyInitialValues(SettingRows<Owner> rows, Owner &owner) {
    for (const SettingRow<Owner> &row : rows) {
        if (!row.initial)
            continue;
        std::visit(
            [&](auto at) {
                auto &value = at(owner);
                using Value = std::remove_reference_t<decltype(value)>;
                if constexpr (std::is_arithmetic_v<Value>)
                    value = static_cast<Value>(*row.initial);
            },
            row.field);
    }
}

/// One setting line, in the form its field's type gives.
template <typename Owner>
void writeSetting(BlockWriter &writer, const SettingRow<Owner> &row, const Owner &owner) {
    // The rows reach fields through writable references; writing only reads them.
    Owner &fields = const_cast<Owner &>(owner);
    std::visit(
        [&](auto at) {
            const auto &value = at(fields);
            using Value = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, std::int32_t>)
                writer.integer(row.key, value);
            else if constexpr (std::is_same_v<Value, float> || std::is_same_v<Value, double>)
                writer.real(row.key, value);
            else if constexpr (std::is_same_v<Value, SettingVector>)
                writer.vector(row.key, value);
            else if constexpr (std::is_same_v<Value, core::StringSetting>)
                writer.string(row.key, value);
            else
                writer.hex(row.key, value);
        },
        row.field);
}

/// Every keyed row's line, in row order.
template <typename Owner>
void writeSettings(BlockWriter &writer, SettingRows<Owner> rows, const Owner &owner) {
    for (const SettingRow<Owner> &row : rows)
        if (row.key != nullptr)
            writeSetting(writer, row, owner);
}

/// Parses `value` into the row's field; false, and the field as it was, when
/// the value does not parse.
template <typename Owner>
bool parseSetting(const SettingRow<Owner> &row, Owner &owner, std::string_view value) {
    return std::visit(
        [&](auto at) {
            auto &field = at(owner);
            using Value = std::remove_reference_t<decltype(field)>;
            if constexpr (std::is_same_v<Value, std::int32_t>)
                return parseInteger(value, field);
            else if constexpr (std::is_same_v<Value, float> || std::is_same_v<Value, double>)
                return parseReal(value, field);
            else if constexpr (std::is_same_v<Value, SettingVector>)
                return parseVector(value, field);
            else if constexpr (std::is_same_v<Value, core::StringSetting>) {
                if (value.empty() && row.emptyText == EmptyText::Clears)
                    field.clear();
                else
                    parseString(value, field);
                return true;
            } else
                return parseHex(value, field);
        },
        row.field);
}

/// Reads a setting line into the row its key names; the row that took the
/// value, or null (a key the rows do not hold, a value that does not parse).
template <typename Owner>
const SettingRow<Owner> *readSetting(SettingRows<Owner> rows, Owner &owner, std::string_view key,
                                     std::string_view value) {
    const SettingRow<Owner> *row = findSetting(rows, key);
    return row != nullptr && parseSetting(*row, owner, value) ? row : nullptr;
}

/// One value of an older positional block into the row's field: a text is
/// one line, a number one typed read.
template <typename Owner>
TypedRead readPositionalSetting(BlockReader &reader, const SettingRow<Owner> &row, Owner &owner) {
    return std::visit(
        [&](auto at) {
            auto &field = at(owner);
            using Value = std::remove_reference_t<decltype(field)>;
            if constexpr (std::is_same_v<Value, std::int32_t>)
                return reader.readIntegers(&field, 1);
            else if constexpr (std::is_same_v<Value, float>)
                return reader.readFloats(&field, 1);
            else if constexpr (std::is_same_v<Value, double>)
                return reader.readDoubles(&field, 1);
            else if constexpr (std::is_same_v<Value, SettingVector>)
                return reader.readFloats(field, 3);
            else {
                const std::optional<std::string> line = reader.readLine();
                if (!line)
                    return TypedRead::End;
                if constexpr (std::is_same_v<Value, core::StringSetting>)
                    field.assign(*line);
                else
                    parseHex(*line, field);
                return TypedRead::Read;
            }
        },
        row.field);
}

/// Reads the places `first` to `last` of an older positional block, in order;
/// false once reading must stop (the host has nothing more, or by `rule` a
/// line lacks its number). A place no row holds is an integer older scenes
/// wrote and nothing reads now: it is read and dropped.
template <typename Owner>
bool readPositional(BlockReader &reader, SettingRows<Owner> rows, Owner &owner, MissingNumber rule, int first,
                    int last) {
    for (int place = first; place <= last; ++place) {
        const SettingRow<Owner> *held = nullptr;
        for (const SettingRow<Owner> &row : rows)
            if (row.position == place)
                held = &row;
        const TypedRead read =
            held != nullptr ? readPositionalSetting(reader, *held, owner) : reader.readIntegers(nullptr, 1);
        if (read == TypedRead::End || (read == TypedRead::Missing && rule == MissingNumber::EndsTheList))
            return false;
    }
    return true;
}

}  // namespace kestrano::host
