#pragma once
// A setting's control on a form panel, drawn and read through its row: the
// label, range and field come from the one place the setting is written.

#include <cstdint>
#include <type_traits>
#include <variant>

#include "host/form_panel.h"
#include "host/setting_rows.h"

namespace kestrano::host {

/// The control description for `row`, of the host's control type `type`.
template <typename Owner>
constexpr FormControlDesc settingControl(unsigned int id, const SettingRow<Owner> &row, const char *type) {
    return {id, row.label, type};
}

/// Gives the control the row's range.
template <typename Owner>
void settingRange(FormPanel &form, unsigned int id, const SettingRow<Owner> &row) {
    form.intRange(id, row.range.minimum, row.range.maximum, row.range.step);
}

/// Shows the setting's value in its control (whole numbers and texts).
template <typename Owner>
void showSetting(FormPanel &form, unsigned int id, const SettingRow<Owner> &row, const Owner &owner) {
    Owner &fields = const_cast<Owner &>(owner);  // showing only reads the field
    std::visit(
        [&](auto at) {
            const auto &value = at(fields);
            using Value = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, std::int32_t>)
                form.setInt(id, value);
            else if constexpr (std::is_same_v<Value, core::StringSetting>)
                form.setString(id, value.view());
        },
        row.field);
}

/// Takes a whole number from its control into the setting.
template <typename Owner>
void takeSetting(const FormPanel &form, unsigned int id, const SettingRow<Owner> &row, Owner &owner) {
    if (auto *at = std::get_if<std::int32_t &(*)(Owner &)>(&row.field))
        (*at)(owner) = form.getInt(id);
}

}  // namespace kestrano::host
