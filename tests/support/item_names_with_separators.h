#pragma once
// Item names that would lead out of a folder if they named a file as they
// stand, and the base name an export makes of each.

namespace kestrano::testing {

struct ItemNameCase {
    const char *item;
    const char *base;
};

inline constexpr ItemNameCase kItemNamesWithSeparators[] = {
    {"../../escaped", ".._.._escaped"},
    {"..\\..\\back", ".._.._back"},
    {"C:\\escaped", "C__escaped"},
    {"drops:main/../up", "drops_main_.._up"},
};

}  // namespace kestrano::testing
